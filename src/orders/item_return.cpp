// RTNODR: a guest sends back some or all of one ordered item.
#include <QDateTime>
#include "core/numeric_text.h"
#include "db/connection.h"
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

const QString kProcedure = QStringLiteral("fmTCPSrv_MsgReturnOrder");

// The return row: a copy of the ordered item with the returned quantity and amount.
OrderItem returnRow(const OrderItemRow& ordered, double qty, const QString& user, const QString& remark,
                    const QString& time) {
    // The fields that place the item (code, table, kitchen port, order number, list number, date)
    // come from the ordered row; quantity, amount, time, user and delete mark describe the return.
    OrderItem r;
    r.ItemCode = ordered.ItemCode;
    r.ItemName = ordered.ItemName;
    r.ItemType = ordered.ItemType;
    r.KPort = ordered.KPort;
    r.ListNo = ordered.ListNo;
    r.OrderPID = ordered.OrderPID;
    r.Price = ordered.Price;
    r.PriceCap = ordered.PriceCap;
    r.PriceType = ordered.PriceType;
    r.RefCheckNo = ordered.RefCheckNo;
    r.RefKPType = ordered.RefKPType;
    r.ServType = ordered.ServType;
    r.TblName = ordered.TblName;
    r.TblSeq = ordered.TblSeq;
    r.TypeNo = ordered.TypeNo;
    r.OrderDate = ordered.OrderDate;
    r.Qty = -qty;
    // An item with a price but an amount of 0 counts as complimentary, and its return is worth 0;
    // otherwise, for price 120 and quantity 2, Amt is -240.
    const bool complimentary = ordered.Amt == 0 && ordered.Price != 0;
    r.Amt = complimentary ? 0.0 : -(ordered.Price * qty);
    r.DelMark = QStringLiteral("D");
    r.OrderTime = time;
    r.OrderUserID = user;
    r.POSID = user;
    r.Remark = remark.isEmpty() ? ordered.Remark : remark;
    return r;
}

}  // namespace

bool MsgReturnOrder(RequestContext& ctx, const QString& body, QString& result) {
    OrderRequest request(ctx, kProcedure);
    if (!request.open(QStringLiteral("RTNODR"), QStringLiteral("RTNODR"), body, result)) return false;
    request.lockAll();
    DbConnection* db = &request.db();
    Failure failure;

    const ItemReturnBody returnBody = parseItemReturn(body);
    if (!returnBody.ok) return request.fail(result, returnBody.reason);
    const QString rno = plainNumber(returnBody.rno);
    const double qty = returnBody.qty;
    const QString& user = returnBody.user;
    const QString& remark = returnBody.remark;

    std::vector<OrderItemRow> rows;
    if (!readOrderItems(*db, QStringLiteral("Select * from OrderI Where Rno = ") + rno, &rows, &failure))
        return request.fail(result, failure);
    // If no row matches rno, the request ends with a status line and false, without going through
    // request.fail.
    if (rows.empty()) {
        logStatus(ctx.state(), QStringLiteral("查不到原點單項目:") + rno);
        return false;
    }
    const OrderItemRow& ordered = rows.front();
    // DelMark of the ordered row holds the quantity returned so far: a DelMark of "1" and a return
    // of 2 store "3".
    const double delMark = Val(ordered.DelMark) + qty;
    const QString time = request.now().time().toString(QStringLiteral("HH:mm:ss"));
    OrderItem returned = returnRow(ordered, qty, user, remark, time);

    TransactionGuard transaction(*db);
    if (!request.begin(transaction, &failure)) return request.fail(result, failure);
    QString update = QStringLiteral("update Orderi set DelMark =  ") + QuotStr(plainNumber(delMark));
    // UPDDate is set, using the database's own now function, only when this return's quantity
    // reaches the ordered quantity.
    if (qty >= ordered.Qty) update += QStringLiteral(" , UPDDate = ") + request.kind().DbNowFunc;
    update += QStringLiteral(" Where RNo = ") + rno;
    if (!db->execute(update, nullptr, &failure)) return request.fail(result, failure);
    if (!addOrderItem(returned, *db, request.kind(), false)) return request.fail(result, QStringLiteral("ORDERI return row not written"));

    const QString pid = QuotStr(ordered.OrderPID);
    double orderAmt = 0;
    {
        // The new negative row is already inside the transaction, so the sum includes it; only
        // rows with OPDate NULL count, and an empty or NULL sum gives 0.
        auto sum = db->query(QStringLiteral("Select Sum(Amt) as OrderAmt From OrderI  WHERE OPDate is NULL    AND OrderPID = ") + pid,
                             &failure);
        if (!sum) return request.fail(result, failure);
        if (sum->next() && !sum->isNull(0)) orderAmt = sum->value(0).toDouble();
        finishResult(*sum);
        if (sum->failure().isSet()) return request.fail(result, sum->failure());
    }
    // The header's OrderAmt is overwritten with that sum, not adjusted by the returned amount.
    if (!db->execute(QStringLiteral("Update OrderH Set OrderAmt = ") + plainNumber(orderAmt) +
                         QStringLiteral(" WHERE OPDate is NULL    AND OrderPID = ") + pid,
                     nullptr, &failure))
        return request.fail(result, failure);
    // The lambda calls printReturnBatch with the order number and time that commit also receives;
    // reprintEntry calls it with ORDERREQ's pair.
    const BatchTickets tickets = [&](PrintContext& print) { printReturnBatch(print, ordered.OrderPID, time); };
    if (!request.commit(transaction, ordered.OrderPID, time, tickets, &failure)) return request.fail(result, failure);
    // Tickets are printed only after the commit has succeeded.
    request.print();
    return true;
}

}  // namespace tcpsrv
