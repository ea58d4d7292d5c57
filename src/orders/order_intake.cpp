// ORDERB: a batch of ordered items for one table, stored in one transaction, then printed.
#include <QDateTime>
#include <QStringList>
#include <vector>
#include "core/numeric_text.h"
#include "db/connection.h"
#include "db/numbering.h"
#include "db/quoting.h"
#include "db/transaction_guard.h"
#include "net/envelope.h"
#include "orders/order_handlers.h"
#include "orders/order_records.h"
#include "orders/order_request.h"
#include "printing/print_notice.h"
#include "printing/print_routes.h"
#include "printing/print_values.h"
#include "printing/ticket_rows.h"

namespace tcpsrv {

namespace {

const QString kProcedure = QStringLiteral("fmTCPSrv_MsgOrdreB");
constexpr int kHeaderFields = 7;
constexpr int kItemFields = 15;
// Sequence numbers drawn before giving up on finding a free order number.
constexpr int kMaxNumberAttempts = 1000;

QString twoDigits(double value) {
    return QString::number(static_cast<qint64>(value)).rightJustified(2, QLatin1Char('0'));
}

struct OpenOrder {
    qint64 rno = 0;
    QString orderPID;
    qint64 tblSeq = 0;
};

// The table's open order on the business date, the one with the highest sequence number.
bool findOpenOrder(DbConnection& db, const DbKind& kind, const QString& tblName, const QDate& day, OpenOrder* order,
                   bool* found, Failure* failure) {
    const QString dayLiteral = QuotDate(QDateTime(day, QTime(0, 0)), kind);
    auto result = db.query(QStringLiteral("Select Rno , OrderPID ,TblSeq  From OrderH  WHERE (OPDate Is Null OR OPDate = ") +
                               dayLiteral + QStringLiteral(")   AND BillTime = ''   AND TblName = ") + QuotStr(tblName) +
                               QStringLiteral("   AND OrderDate = ") + dayLiteral + QStringLiteral(" ORDER BY TblSeq DESC"),
                           failure);
    if (!result) return false;
    *found = result->next();
    if (result->failure().isSet()) {
        *failure = result->failure();
        return false;
    }
    if (!*found) return true;
    order->rno = result->value(0).toLongLong();
    order->orderPID = result->text(1);
    order->tblSeq = static_cast<qint64>(Val(result->text(2)));
    finishResult(*result);
    return true;
}

bool orderPidTaken(DbConnection& db, const DbKind& kind, const QString& orderPID, const QDate& day, bool* taken,
                   Failure* failure) {
    auto result = db.query(QStringLiteral("SELECT RNo FROM ORDERH WHERE OrderDate = ") +
                               QuotDate(QDateTime(day, QTime(0, 0)), kind) + QStringLiteral("   AND OrderPID = ") +
                               QuotStr(orderPID),
                           failure);
    if (!result) return false;
    *taken = result->next();
    if (*taken) finishResult(*result);
    if (result->failure().isSet()) {
        *failure = result->failure();
        return false;
    }
    return true;
}

}  // namespace

bool MsgOrdreB(RequestContext& ctx, const QString& body, QString& result) {
    OrderRequest request(ctx, kProcedure);
    if (!request.open(QStringLiteral("ORDERB"), QStringLiteral("SELECT"), body, result)) return false;
    DbConnection* db = &request.db();
    const DbKind& kind = request.kind();
    const QStringList lines = body.split(ctx.config->fieldDelim);
    const QDate day = request.businessDate();
    const QString& orderNoBy = request.orderNoBy();
    const QDateTime dayValue(day, QTime(0, 0));
    Failure failure;
    const QString& storeID = request.storeID();

    const QStringList head = lines.value(0).split(QLatin1Char('\t'));
    if (head.size() < kHeaderFields)
        return request.fail(result, QStringLiteral("ORDERB header line has %1 fields, %2 needed").arg(head.size()).arg(kHeaderFields));
    const double areaNo = Val(head[0]);
    const double tblNo = Val(head[1]);
    const QString& tblName = head[2];
    const QString& batchAmount = head[4];
    const QString& userID = head[5];
    const QString& posID = head[6];

    request.lockTable(tblName);
    TransactionGuard transaction(*db);
    if (!transaction.begin(&failure)) return request.fail(result, failure);

    OpenOrder order;
    bool found = false;
    if (!findOpenOrder(*db, kind, tblName, day, &order, &found, &failure)) return request.fail(result, failure);
    if (found) {
        if (!db->execute(QStringLiteral("Update OrderH set  OrderAmt = orderamt + ") + plainNumber(Val(batchAmount)) +
                             QStringLiteral(" Where rno = ") + QString::number(order.rno),
                         nullptr, &failure))
            return request.fail(result, failure);
    } else {
        const QString noCode = twoDigits(areaNo) + twoDigits(tblNo);
        bool taken = true;
        for (int attempt = 0; taken; ++attempt) {
            QString noStr;
            if (attempt == kMaxNumberAttempts || !getXXNo(*db, noCode, orderNoBy, &order.tblSeq, &noStr)) {
                showStatus(ctx.state(), QStringLiteral("自動編號程序錯誤"));
                return false;
            }
            order.orderPID = tblName + QLatin1Char('-') + QString::number(order.tblSeq);
            if (!orderPidTaken(*db, kind, order.orderPID, day, &taken, &failure))
                return request.fail(result, failure);
        }
        OrderHeader h;
        h.OrderPID = order.orderPID;
        h.OrderDate = dayValue;
        h.AreaNo = areaNo;
        h.TblNo = tblNo;
        h.TblName = tblName;
        h.TblSeq = order.tblSeq;
        h.OrderAmt = batchAmount;
        h.CustTotal = head[3];
        h.ServID = posID;
        h.UserID = userID;
        h.POSID = posID;
        h.StoreID = storeID;
        if (!addOrderHeader(h, *db, kind, false)) return request.fail(result, QStringLiteral("ORDERH row not written"));
        if (!db->execute(QStringLiteral("UPDATE TBLINFO SET SeqCount = SeqCount + 1 WHERE TblName = ") + QuotStr(tblName),
                         nullptr, &failure))
            return request.fail(result, failure);
    }

    const QString batchTime = request.now().time().toString(QStringLiteral("HH:mm:ss"));
    std::vector<OrderItem> items;
    items.reserve(size_t(lines.size()));
    for (int i = 1; i < lines.size(); ++i) {
        // Only blanks make a line empty: a line of TABs is an item line (with empty fields).
        if (trimSpaces(lines[i]).isEmpty()) continue;
        const QStringList f = lines[i].split(QLatin1Char('\t'));
        if (f.size() < kItemFields)
            return request.fail(result, QStringLiteral("ORDERB item line %1 has %2 fields, %3 needed").arg(i).arg(f.size()).arg(kItemFields));
        OrderItem item;
        item.OrderPID = order.orderPID;
        item.OrderDate = dayValue;
        item.OrderTime = batchTime;
        item.TblName = f[0];
        item.TblSeq = order.tblSeq;
        item.TypeNo = f[1];
        item.ListNo = i;
        item.ItemName = f[2];
        item.ItemType = f[3];
        item.Price = f[4];
        item.Qty = f[5];
        item.Amt = f[6];
        item.PriceType = f[7];
        item.PriceCap = f[8];
        item.KPort = f[9];
        item.POSID = f[10];
        item.DelMark = f[11];
        item.Remark = f[12];
        item.ItemCode = f[13];
        item.RefKPType = f[14];
        item.OrderUserID = userID;
        items.push_back(std::move(item));
    }
    if (!addOrderItems(items, *db, kind)) return request.fail(result, QStringLiteral("ORDERI rows not written"));
    if (!request.commit(transaction, &failure)) return request.fail(result, failure);

    // Stored: from here on a problem is reported on the console and in the logs only, so the
    // terminal does not send the batch again. The tickets are built from the committed rows
    // while the next writer may already store its batch.
    request.print([&](PrintContext& print) { printOrderBatch(print, order.orderPID, batchTime); });
    return true;
}

}  // namespace tcpsrv
