/*
 * Builds INSERT statements for ORDERH and ORDERI rows from records of loosely typed values, and
 * runs them. Each field is converted by its column's kind: text as is, numbers as whole-number or
 * literal values, and dates as literals from QuotDate; FileDate is always the database's
 * current-time function. Column lists and value rows are kept in the same order, index by index.
 * addOrderItems sends up to 200 item rows per statement where the connection takes several rows,
 * else one statement per item.
 */
#include "orders/order_records.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include "core/logs.h"
#include "db/connection.h"
#include "db/db_kind.h"
#include "db/quoting.h"
#include "db/record_insert.h"
#include "core/numeric_text.h"
#include "printing/print_values.h"

namespace tcpsrv {

namespace {

// A null value becomes empty text.
SqlValue text(const QVariant& v) { return SqlValue::fromText(v.isNull() ? QString() : v.toString()); }
SqlValue number(const QVariant& v) {
    if (v.isNull()) return SqlValue::fromInteger(0);
    bool ok = false;
    // Forcing `ok` false for strings routes every string through Val.
    const double d = v.metaType().id() == QMetaType::QString ? 0 : v.toDouble(&ok);
    const double value = ok ? d : Val(v.toString());
    // Most are whole (quantities, list and type numbers): plainNumber writes them as integers.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return SqlValue::fromInteger(qint64(value));
    return SqlValue::fromLiteral(plainNumber(value));
}

}  // namespace

BoundSql orderHeaderInsertSql(const OrderHeader& h, const DbKind& kind) {
    const auto date = [&kind](const QVariant& v) { return SqlValue::fromLiteral(QuotDate(v, kind)); };
    // Built once; 21 columns matching the 21 values below in order.
    static const QStringList columns{
        QStringLiteral("OPDate"),      QStringLiteral("OrderPID"),    QStringLiteral("OrderDate"),
        QStringLiteral("AreaNo"),      QStringLiteral("TblNo"),       QStringLiteral("TblName"),
        QStringLiteral("TblSeq"),      QStringLiteral("OrderAmt"),    QStringLiteral("CheckNo"),
        QStringLiteral("BillTime"),    QStringLiteral("CustTotal"),   QStringLiteral("CustCount01"),
        QStringLiteral("CustCount02"), QStringLiteral("CustCount03"), QStringLiteral("CustCount04"),
        QStringLiteral("ServID"),      QStringLiteral("UserID"),      QStringLiteral("Remark"),
        QStringLiteral("POSID"),       QStringLiteral("StoreID"),     QStringLiteral("FileDate")};
    const SqlRow values{date(h.OPDate),       text(h.OrderPID),    date(h.OrderDate),   number(h.AreaNo),
                             number(h.TblNo),      text(h.TblName),     number(h.TblSeq),    number(h.OrderAmt),
                             text(h.CheckNo),      text(h.BillTime),    number(h.CustTotal), text(h.CustCount01),
                             text(h.CustCount02),  text(h.CustCount03), text(h.CustCount04), text(h.ServID),
                             text(h.UserID),       text(h.Remark),      text(h.POSID),       text(h.StoreID),
                             SqlValue::fromLiteral(kind.DbNowFunc)};
    return insertRowsSql(QStringLiteral("ORDERH"), columns, {values});
}

namespace {

// Shared by the one-row and many-row inserts: 29 columns, in the order orderItemValues fills them.
const QStringList& orderItemColumns() {
    static const QStringList columns{
        QStringLiteral("OPDate"),     QStringLiteral("OrderPID"),    QStringLiteral("OrderDate"),
        QStringLiteral("OrderTime"),  QStringLiteral("TblName"),     QStringLiteral("TblSeq"),
        QStringLiteral("TypeNo"),     QStringLiteral("ListNo"),      QStringLiteral("ItemName"),
        QStringLiteral("ItemType"),   QStringLiteral("Price"),       QStringLiteral("Qty"),
        QStringLiteral("Amt"),        QStringLiteral("PriceType"),   QStringLiteral("PriceCap"),
        QStringLiteral("KPort"),      QStringLiteral("POSID"),       QStringLiteral("DelMark"),
        QStringLiteral("KPMark"),     QStringLiteral("Remark"),      QStringLiteral("ItemCode"),
        QStringLiteral("OrderUserID"), QStringLiteral("RefCheckNo"), QStringLiteral("RefKPType"),
        QStringLiteral("ServType"),   QStringLiteral("KSMark"),      QStringLiteral("StoreID"),
        QStringLiteral("UpdDate"),    QStringLiteral("FileDate")};
    return columns;
}

SqlRow orderItemValues(const OrderItem& i, const DbKind& kind) {
    const auto date = [&kind](const QVariant& v) { return SqlValue::fromLiteral(QuotDate(v, kind)); };
    // The default-constructed SqlValue sits in the UpdDate column's place.
    return SqlRow{date(i.OPDate),      text(i.OrderPID),    date(i.OrderDate),  text(i.OrderTime),
                       text(i.TblName),     number(i.TblSeq),    number(i.TypeNo),   number(i.ListNo),
                       text(i.ItemName),    text(i.ItemType),    number(i.Price),    number(i.Qty),
                       number(i.Amt),       text(i.PriceType),   text(i.PriceCap),   text(i.KPort),
                       text(i.POSID),       text(i.DelMark),     text(i.KPMark),     text(i.Remark),
                       text(i.ItemCode),    text(i.OrderUserID), text(i.RefCheckNo), text(i.RefKPType),
                       text(i.ServType),    text(i.KSMark),      text(i.StoreID),    SqlValue(),
                       SqlValue::fromLiteral(kind.DbNowFunc)};
}

}  // namespace

BoundSql orderItemInsertSql(const OrderItem& i, const DbKind& kind) {
    return insertRowsSql(QStringLiteral("ORDERI"), orderItemColumns(), {orderItemValues(i, kind)});
}

// All items become rows of one statement.
BoundSql orderItemsInsertSql(const std::vector<OrderItem>& items, const DbKind& kind) {
    std::vector<SqlRow> rows;
    rows.reserve(items.size());
    for (const OrderItem& i : items) rows.push_back(orderItemValues(i, kind));
    return insertRowsSql(QStringLiteral("ORDERI"), orderItemColumns(), rows);
}

bool addOrderHeader(OrderHeader& header, DbConnection& conn, const DbKind& kind, bool readRNo) {
    // With `readRNo`, executeInsert gets the address of the record's RNo to fill.
    return executeInsert(conn, orderHeaderInsertSql(header, kind), QStringLiteral("ADD_ORDERH"),
                         readRNo ? &header.RNo : nullptr);
}

bool addOrderItem(OrderItem& item, DbConnection& conn, const DbKind& kind, bool readRNo) {
    return executeInsert(conn, orderItemInsertSql(item, kind), QStringLiteral("ADD_ORDERI"),
                         readRNo ? &item.RNo : nullptr);
}

bool addOrderItems(const std::vector<OrderItem>& items, DbConnection& conn, const DbKind& kind) {
    // Bounded so that a very long batch still makes statements of a sensible size.
    constexpr size_t kRowsPerInsert = 200;
    // An empty list sends no statement and succeeds.
    if (items.empty()) return true;
    // Without multi-row inserts, one statement per item, stopping at the first failure.
    if (!conn.multiRowInsert()) {
        for (const OrderItem& item : items)
            if (!executeInsert(conn, orderItemInsertSql(item, kind), QStringLiteral("ADD_ORDERI"), nullptr)) return false;
        return true;
    }
    // 450 items make three statements: rows 0–199, 200–399 and 400–449.
    for (size_t from = 0; from < items.size(); from += kRowsPerInsert) {
        // The chunk is copied into a vector of its own, since orderItemsInsertSql takes a whole
        // vector.
        const std::vector<OrderItem> chunk(items.begin() + from, items.begin() + std::min(items.size(), from + kRowsPerInsert));
        if (!executeInsert(conn, orderItemsInsertSql(chunk, kind), QStringLiteral("ADD_ORDERI"), nullptr)) return false;
    }
    return true;
}

}  // namespace tcpsrv
