// ORDERB: a batch of ordered items for one table, stored in one transaction, then printed.
#include <QDateTime>
#include <vector>
#include "core/numeric_text.h"
#include "db/connection.h"
#include "db/numbering.h"
#include "db/quoting.h"
#include "db/transaction_guard.h"
#include "orders/order_bodies.h"
#include "orders/order_handlers.h"
#include "orders/order_records.h"
#include "orders/order_request.h"
#include "printing/print_notice.h"
#include "printing/print_routes.h"
#include "printing/print_values.h"
#include "printing/ticket_rows.h"

namespace tcpsrv {

namespace {

// The name under which OrderRequest reports this handler's failures.
const QString kProcedure = QStringLiteral("fmTCPSrv_MsgOrdreB");
// Sequence numbers drawn before giving up on finding a free order number.
constexpr int kMaxNumberAttempts = 1000;

// The order the batch goes into: its row id, its identifier (table name, dash, sequence) and its
// sequence within the table; zero or empty until it is found or numbered.
struct OpenOrder {
    qint64 rno = 0;
    QString orderPID;
    qint64 tblSeq = 0;
};

// The table's open order on the business date, the one with the highest sequence number.
bool findOpenOrder(DbConnection& db, const DbKind& kind, const QString& tblName, const QDate& day, OpenOrder* order,
                   bool* found, Failure* failure) {
    // One literal serves both date conditions: midnight of the business date, quoted for this kind
    // of database.
    const QString dayLiteral = QuotDate(QDateTime(day, QTime(0, 0)), kind);
    // Unbilled orders (empty BillTime) for the table on that date, whose OPDate is either unset or
    // that date; the highest TblSeq comes first, so the first row is the latest open order.
    auto result = db.queryBound(BoundSql(QStringLiteral("Select Rno , OrderPID ,TblSeq  From OrderH  WHERE (OPDate Is Null OR OPDate = "))
                                    .bind(dayLiteral)
                                    .append(u")   AND BillTime = ''   AND TblName = ")
                                    .bind(QuotStr(tblName))
                                    .append(u"   AND OrderDate = ")
                                    .bind(dayLiteral)
                                    .append(u" ORDER BY TblSeq DESC"),
                                failure);
    if (!result) return false;
    *found = result->next();
    // next() yields false both for no row and for an error, so the failure is checked before a
    // missing row is taken to mean "no open order".
    if (result->failure().isSet()) {
        *failure = result->failure();
        return false;
    }
    // With no row, `order` is left as it was and the caller numbers a new order.
    if (!*found) return true;
    order->rno = result->value(0).toLongLong();
    order->orderPID = result->text(1);
    // TblSeq is read as text and converted by Val.
    order->tblSeq = static_cast<qint64>(Val(result->text(2)));
    // Only the first row is used; the rest of the result is discarded.
    finishResult(*result);
    return true;
}

// Sets `taken` when any ORDERH row of that order date already carries `orderPID`.
bool orderPidTaken(DbConnection& db, const DbKind& kind, const QString& orderPID, const QDate& day, bool* taken,
                   Failure* failure) {
    auto result = db.queryBound(BoundSql(QStringLiteral("SELECT RNo FROM ORDERH WHERE OrderDate = "))
                                    .bind(QuotDate(QDateTime(day, QTime(0, 0)), kind))
                                    .append(u"   AND OrderPID = ")
                                    .bind(QuotStr(orderPID)),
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
    // On success the terminal has already been acknowledged, so a later failure is logged but the
    // reply carries no reason.
    if (!request.open(QStringLiteral("ORDERB"), QStringLiteral("SELECT"), body, result)) return false;
    DbConnection* db = &request.db();
    const DbKind& kind = request.kind();
    const QDate day = request.businessDate();
    // The business date as yyyyMMdd, handed to getXXNo when a new sequence number is drawn.
    const QString& orderNoBy = request.orderNoBy();
    const QDateTime dayValue(day, QTime(0, 0));
    Failure failure;
    const QString& storeID = request.storeID();

    // A malformed line fails the request before anything is written.
    const OrderBatchBody batch = parseOrderBatch(body, ctx.config->fieldDelim);
    if (!batch.ok) return request.fail(result, batch.reason);
    const double areaNo = batch.header.areaNo;
    const double tblNo = batch.header.tblNo;
    const QString& tblName = batch.header.tblName;
    const QString& batchAmount = batch.header.batchAmount;
    const QString& userID = batch.header.userID;
    const QString& posID = batch.header.posID;

    // Taken before the open order is looked up, so two batches for one table cannot both find none
    // and open two orders; print() releases it.
    request.lockTable(tblName);
    TransactionGuard transaction(*db);
    // For a journaled request the commit does not wait for the disk sync.
    if (!request.begin(transaction, &failure)) return request.fail(result, failure);

    OpenOrder order;
    bool found = false;
    if (!findOpenOrder(*db, kind, tblName, day, &order, &found, &failure)) return request.fail(result, failure);
    if (found) {
        // An open order keeps its identifier and sequence and only grows its total by the batch
        // amount.
        if (!db->executeBound(BoundSql(QStringLiteral("Update OrderH set  OrderAmt = orderamt + "))
                                  .bind(plainNumber(Val(batchAmount)))
                                  .append(u" Where rno = ")
                                  .bind(QString::number(order.rno)),
                              nullptr, &failure))
            return request.fail(result, failure);
    } else {
        // The numbering key comes from the area and table numbers; an empty key fails the request
        // with the reason given.
        const TableNumberingKey noCode = tableNumberingKey(areaNo, tblNo);
        if (noCode.key.isEmpty()) return request.fail(result, noCode.reason);
        bool taken = true;
        // Draws sequence numbers until the identifier is free for the day: table "A1" drawing 7
        // gives "A1-7"; if that is taken, the next draw is tried.
        for (int attempt = 0; taken; ++attempt) {
            QString noStr;
            // After 1000 draws, or when numbering fails, only a status message is shown;
            // request.fail is not called, so no error block is written.
            if (attempt == kMaxNumberAttempts || !getXXNo(*db, noCode.key, orderNoBy, &order.tblSeq, &noStr)) {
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
        h.CustTotal = batch.header.custTotal;
        h.ServID = posID;
        h.UserID = userID;
        h.POSID = posID;
        h.StoreID = storeID;
        // RNo is not read back, which saves a round trip.
        if (!addOrderHeader(h, *db, kind, false)) return request.fail(result, QStringLiteral("ORDERH row not written"));
        // The table's SeqCount grows once for each new order, never for a batch added to an open
        // order.
        if (!db->executeBound(
                BoundSql(QStringLiteral("UPDATE TBLINFO SET SeqCount = SeqCount + 1 WHERE TblName = ")).bind(QuotStr(tblName)),
                nullptr, &failure))
            return request.fail(result, failure);
    }

    // One time for every line of the batch; it is stored with the request id at commit and passed
    // to the ticket builder along with the order identifier.
    const QString batchTime = request.now().time().toString(QStringLiteral("HH:mm:ss"));
    std::vector<OrderItem> items;
    items.reserve(batch.items.size());
    // Each line keeps its own table name; OPDate and the other unset fields stay null.
    for (const OrderBatchItem& line : batch.items) {
        OrderItem item;
        item.OrderPID = order.orderPID;
        item.OrderDate = dayValue;
        item.OrderTime = batchTime;
        item.TblName = line.tblName;
        item.TblSeq = order.tblSeq;
        item.TypeNo = line.typeNo;
        item.ListNo = line.listNo;
        item.ItemName = line.itemName;
        item.ItemType = line.itemType;
        item.Price = line.price;
        item.Qty = line.qty;
        item.Amt = line.amt;
        item.PriceType = line.priceType;
        item.PriceCap = line.priceCap;
        item.KPort = line.kPort;
        item.POSID = line.posID;
        item.DelMark = line.delMark;
        item.Remark = line.remark;
        item.ItemCode = line.itemCode;
        item.RefKPType = line.refKPType;
        item.OrderUserID = userID;
        items.push_back(std::move(item));
    }
    // The lines go into the same transaction as the header insert or update.
    if (!addOrderItems(items, *db, kind)) return request.fail(result, QStringLiteral("ORDERI rows not written"));
    // Captures `order` and `batchTime` by reference; both live until request.print() below has
    // built the tickets.
    const BatchTickets tickets = [&](PrintContext& print) { printOrderBatch(print, order.orderPID, batchTime); };
    // When journaled, the request id is stored with the order identifier and batch time before the
    // commit.
    if (!request.commit(transaction, order.orderPID, batchTime, tickets, &failure)) return request.fail(result, failure);

    // Stored: from here on a problem is reported on the console and in the logs only, so the
    // terminal does not send the batch again. The tickets are built from the stored rows
    // while the next writer may already store its batch.
    request.print();
    // True once the batch is stored, whatever printing did.
    return true;
}

}  // namespace tcpsrv
