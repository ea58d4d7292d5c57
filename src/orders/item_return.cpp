// RTNODR: a guest sends back some or all of one ordered item.
#include <QDateTime>
#include <QStringList>
#include "core/logs.h"
#include "core/server_state.h"
#include "db/connection.h"
#include "db/db_kind.h"
#include "db/quoting.h"
#include "orders/business_date.h"
#include "orders/order_handlers.h"
#include "orders/order_lock.h"
#include "orders/order_records.h"
#include "orders/transaction_guard.h"
#include "printing/print_notice.h"
#include "printing/print_routes.h"
#include "core/numeric_text.h"
#include "printing/print_values.h"
#include "printing/ticket_rows.h"

namespace tcpsrv {

namespace {

const QString kProcedure = QStringLiteral("fmTCPSrv_MsgReturnOrder");
constexpr int kReturnFields = 4;

// The failure of a request goes to the error log; the failure reply carries no reason.
bool fail(QString& result, const QString& reason, long number = 1) {
    ErrLogBox(kProcedure, Failure{number, reason});
    result.clear();
    return false;
}

// The return row: a copy of the ordered item with the returned quantity and amount.
OrderItem returnRow(const OrderItemRow& ordered, double qty, const QString& user, const QString& remark,
                    const QString& time) {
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
    result.clear();
    ctx.sendSuccess(QStringLiteral("RTNODR"), QStringLiteral("000000"), QString());

    std::lock_guard serialised(orderWriteLock());
    Failure failure;
    DbConnection* db = ctx.db.main(&failure);
    if (!db) return fail(result, failure.description, failure.number);

    const QString orderNoBy = orderBusinessDate(*db).toString(QStringLiteral("yyyyMMdd"));
    ctx.server.setOrderNoBy(orderNoBy);

    const QStringList f = body.split(QLatin1Char('\t'));
    if (f.size() < kReturnFields)
        return fail(result, QStringLiteral("RTNODR has %1 fields, %2 needed").arg(f.size()).arg(kReturnFields));
    const QString rno = plainNumber(Val(f[0]));
    const double qty = Val(f[1]);
    const QString& user = f[2];
    const QString& remark = f[3];

    std::vector<OrderItemRow> rows;
    if (!readOrderItems(*db, QStringLiteral("Select * from OrderI Where Rno = ") + rno, &rows, &failure))
        return fail(result, failure.description, failure.number);
    if (rows.empty()) {
        const QString text = QStringLiteral("查不到原點單項目:") + rno;
        serverState().setStatusMsg(text);
        WriteLog(text);
        return false;
    }
    const OrderItemRow& ordered = rows.front();
    const double delMark = Val(ordered.DelMark) + qty;
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    OrderItem returned = returnRow(ordered, qty, user, remark, time);

    TransactionGuard transaction(*db);
    if (!transaction.begin(&failure)) return fail(result, failure.description, failure.number);
    QString update = QStringLiteral("update Orderi set DelMark =  ") + QuotStr(plainNumber(delMark));
    if (qty >= ordered.Qty) update += QStringLiteral(" , UPDDate = ") + currentKind().DbNowFunc;
    update += QStringLiteral(" Where RNo = ") + rno;
    if (!db->execute(update, nullptr, &failure)) return fail(result, failure.description, failure.number);
    if (!ADD_ORDERI(returned, *db)) return fail(result, QStringLiteral("ORDERI return row not written"));

    const QString pid = QuotStr(ordered.OrderPID);
    double orderAmt = 0;
    {
        auto sum = db->query(QStringLiteral("Select Sum(Amt) as OrderAmt From OrderI  WHERE OPDate is NULL    AND OrderPID = ") + pid,
                             &failure);
        if (!sum) return fail(result, failure.description, failure.number);
        if (sum->next() && !sum->isNull(0)) orderAmt = sum->value(0).toDouble();
        finishResult(*sum);
        if (sum->failure().isSet()) return fail(result, sum->failure().description, sum->failure().number);
    }
    if (!db->execute(QStringLiteral("Update OrderH Set OrderAmt = ") + plainNumber(orderAmt) +
                         QStringLiteral(" WHERE OPDate is NULL    AND OrderPID = ") + pid,
                     nullptr, &failure))
        return fail(result, failure.description, failure.number);
    if (!transaction.commit(&failure)) return fail(result, failure.description, failure.number);

    PrintContext print{*db, orderNoBy, ctx.server.curOpDate()};
    ItemReturn_Print(print, ordered.OrderPID, time);
    return true;
}

}  // namespace tcpsrv
