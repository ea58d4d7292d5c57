/*
 * Reads order headers and item rows from query results into row structs, and adds a few lookups
 * built on a header already read. The readers go through Columns, so a query that selects only
 * some columns leaves the rest as empty text, zero or an empty date. readOrderHeader uses only the
 * first row and drains the others. readOrderItems reads every row and reports a failure found at
 * the end.
 */
#include "printing/ticket_rows.h"

#include <QDateTime>
#include <QVariant>
#include "core/date_format.h"
#include "db/connection.h"
#include "db/quoting.h"
#include "core/numeric_text.h"
#include "printing/print_values.h"

namespace tcpsrv {

namespace {

// Column access by name for a result whose columns may be a subset. Every row asks for the
// same names in the same order, so each name's column is looked up once per result (by the
// name's address: the names are literals) and the next name asked is looked for first where
// the previous one left off.
class Columns {
public:
    explicit Columns(const DbResult& r) : r_(r) {}
    QString text(const char* name) const {
        const int i = index(name);
        // A column the result lacks reads as empty text, zero or an empty date, never as an error.
        return i < 0 ? QString() : r_.text(i);
    }
    double number(const char* name) const {
        const int i = index(name);
        if (i < 0 || r_.isNull(i)) return 0;
        const QVariant v = r_.value(i);
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A value that does not convert straight to a double, such as text, goes through Val.
        return ok ? d : Val(v.toString());
    }
    QString date(const char* name) const {
        const int i = index(name);
        return i < 0 || r_.isNull(i) ? QString() : dateText(r_.value(i));
    }

private:
    // Names match by pointer, so an equal string at another address counts as a new name and costs
    // a new lookup; callers pass literals.
    int index(const char* name) const {
        const size_t count = found_.size();
        for (size_t k = 0; k < count; ++k) {
            // The search starts where the last match left off and wraps around. Example: with A,
            // B, C cached, the search after A starts at B, so rows asking in the same order hit on
            // the first comparison.
            const size_t at = (next_ + k) % count;
            if (found_[at].first == name) {
                next_ = at + 1;
                return found_[at].second;
            }
        }
        // Cached whatever the index, so a missing column is searched for only once per result.
        const int column = r_.columnIndex(QLatin1StringView(name));
        found_.emplace_back(name, column);
        // next_ points past the new entry; the modulo wraps it to 0 at the next search.
        next_ = found_.size();
        return column;
    }

    const DbResult& r_;
    mutable std::vector<std::pair<const char*, int>> found_;
    mutable size_t next_ = 0;
};

}  // namespace

// Reads out the remaining rows, leaving the result fully consumed.
void finishResult(DbResult& result) {
    while (result.next()) {
    }
}

QString dateText(const QVariant& value) {
    if (value.isNull()) return QString();
    QDateTime dt;
    // Takes a DateTime as is, a Date at midnight, or text parsed by parseDateTime; only the date
    // part reaches storedDateText.
    if (value.metaType().id() == QMetaType::QDateTime) dt = value.toDateTime();
    else if (value.metaType().id() == QMetaType::QDate) dt = QDateTime(value.toDate(), QTime(0, 0));
    else dt = parseDateTime(value.toString().trimmed());
    return storedDateText(dt.date());
}

bool readOrderHeader(DbConnection& db, const BoundSql& sql, OrderHeaderRow* row, Failure* failure) {
    auto result = db.queryBound(sql, failure);
    if (!result) return false;
    // With no row, `failure` gets the result's own failure, which stays unset when the query
    // merely found nothing; readStationBatch tells these apart with isSet.
    if (!result->next()) {
        if (failure) *failure = result->failure();
        return false;
    }
    const Columns c(*result);
    // RNo comes through number() as a double and is truncated to an integer.
    row->RNo = static_cast<qint64>(c.number("RNo"));
    row->OrderPID = c.text("OrderPID");
    row->OPDate = c.date("OPDate");
    row->OrderDate = c.date("OrderDate");
    row->AreaNo = c.number("AreaNo");
    row->TblNo = c.number("TblNo");
    row->TblName = c.text("TblName");
    row->TblSeq = c.number("TblSeq");
    row->OrderAmt = c.number("OrderAmt");
    row->CheckNo = c.text("CheckNo");
    row->BillTime = c.text("BillTime");
    row->CustTotal = c.number("CustTotal");
    row->ServID = c.text("ServID");
    row->UserID = c.text("UserID");
    row->Remark = c.text("Remark");
    row->POSID = c.text("POSID");
    // Only the first row is used; the rest are drained.
    finishResult(*result);
    return true;
}

bool readOrderItems(DbConnection& db, const BoundSql& sql, std::vector<OrderItemRow>* rows, Failure* failure) {
    // Cleared first, so a failed query returns no rows; a failure found after reading keeps the
    // rows read until then.
    rows->clear();
    auto result = db.queryBound(sql, failure);
    if (!result) return false;
    const Columns c(*result);
    while (result->next()) {
        OrderItemRow r;
        r.RNo = static_cast<qint64>(c.number("RNo"));
        r.OrderPID = c.text("OrderPID");
        r.OrderDate = c.date("OrderDate");
        r.OrderTime = c.text("OrderTime");
        r.TblName = c.text("TblName");
        r.TblSeq = c.number("TblSeq");
        r.TypeNo = c.number("TypeNo");
        r.ListNo = c.number("ListNo");
        r.ItemName = c.text("ItemName");
        r.ItemType = c.text("ItemType");
        r.Price = c.number("Price");
        r.Qty = c.number("Qty");
        r.Amt = c.number("Amt");
        r.PriceType = c.text("PriceType");
        r.PriceCap = c.text("PriceCap");
        r.KPort = c.text("KPort");
        r.POSID = c.text("POSID");
        r.DelMark = c.text("DelMark");
        r.KPMark = c.text("KPMark");
        r.Remark = c.text("Remark");
        r.ItemCode = c.text("ItemCode");
        r.OrderUserID = c.text("OrderUserID");
        r.RefCheckNo = c.text("RefCheckNo");
        r.RefKPType = c.text("RefKPType");
        r.ServType = c.text("ServType");
        r.KSMark = c.text("KSMark");
        r.StoreID = c.text("StoreID");
        rows->push_back(std::move(r));
    }
    // Checked after the loop, because next() stopping early on an error looks the same as reaching
    // the end.
    const Failure f = result->failure();
    if (f.isSet()) {
        if (failure) *failure = f;
        return false;
    }
    return true;
}

BoundSql openOrderHeaderSql(const QString& orderPID) {
    // Only an open order (OPDate null) matches.
    return BoundSql(QStringLiteral(" SELECT * From ORDERH Where OrderPID = "))
        .bind(QuotStr(orderPID))
        .append(u"   AND OPDate Is Null");
}

QString combinedTablesRemark(DbConnection& db, const OrderHeaderRow& header, Failure* failure) {
    QString remark = header.Remark;
    // Only a main table's remark, which begins with "桌數:", has merged tables to add.
    if (!remark.startsWith(QStringLiteral("桌數:"))) return remark;
    auto result = db.query(QStringLiteral("SELECT TblName From ORDERH WHERE OPDate Is Null AND Remark = ") +
                               QuotStr(QStringLiteral("主:") + header.TblName) +
                               QStringLiteral(" ORDER BY AreaNo, TblNo"),
                           failure);
    if (!result) return remark;
    while (result->next()) remark += QStringLiteral(" /") + result->text(0);
    if (failure && result->failure().isSet()) *failure = result->failure();
    return remark;
}

bool isDeliveryOrder(const OrderHeaderRow& header) {
    // Area 91 and up, or a table name beginning with "外送"; area 90 alone is not delivery, though
    // isTakeAwayOrder counts it as take-away.
    return header.TblName.startsWith(QStringLiteral("外送")) || header.AreaNo >= 91;
}

bool lookupDeliveryCustomer(DbConnection& db, const OrderHeaderRow& header, CustomerInfo* customer,
                            Failure* failure) {
    // From area 91 the customer is found by table name; otherwise the header remark holds the
    // customer number.
    const bool byName = header.AreaNo >= 91;
    const QString sql = byName
        ? QStringLiteral("SELECT Tel1, BillAddr1, BillAddr2, Remark1, Mobile FROM Cust WHERE CustName = ") +
              QuotStr(header.TblName)
        : QStringLiteral("SELECT CustNo, CustName, Tel1, BillAddr1, BillAddr2, Remark1 FROM Cust WHERE CustNo = ") +
              QuotStr(header.Remark);
    auto result = db.query(sql, failure);
    if (!result) return false;
    // A missing customer is not an error: the result is true with `found` unchanged. False comes
    // only from a failed query.
    if (!result->next()) return result->failure().isSet() ? false : true;
    customer->found = true;
    if (byName) {
        customer->name = header.TblName;
        customer->phone = result->text(QStringLiteral("Tel1"));
        // An empty Tel1 falls back on Mobile.
        if (customer->phone.isEmpty()) customer->phone = result->text(QStringLiteral("Mobile"));
    } else {
        customer->name = result->text(QStringLiteral("CustName"));
        // Found by number, the phone shown is the customer number, not Tel1.
        customer->phone = result->text(QStringLiteral("CustNo"));
    }
    customer->addr1 = result->text(QStringLiteral("BillAddr1"));
    customer->addr2 = result->text(QStringLiteral("BillAddr2"));
    customer->remark = result->text(QStringLiteral("Remark1"));
    finishResult(*result);
    return true;
}

}  // namespace tcpsrv
