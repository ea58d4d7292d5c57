/*
 * Turns an UPDPOD upload into one purchase-order header and its numbered item rows, replacing any
 * earlier upload that has the same order number. The whole body is parsed before the database is
 * touched, so a malformed line stores nothing. Then, under the shared write lock and inside one
 * transaction, the old po_h and po_i rows are deleted and the new ones added. On success the reply
 * carries the item count. A parse or database failure is logged and leaves `result` untouched,
 * while a failed insert puts a message into `result`.
 */
#include <mutex>
#include <vector>
#include "core/date_format.h"
#include "core/logs.h"
#include "core/numeric_text.h"
#include "core/server_config.h"
#include "db/quoting.h"
#include "db/transaction_guard.h"
#include "db/write_lock.h"
#include "handlers/masterdata/handler_support.h"
#include "handlers/masterdata/masterdata_handlers.h"
#include "handlers/masterdata/purchase_order_records.h"

namespace tcpsrv {

namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgWriteOrderP");
constexpr int kHeaderFields = 3;
constexpr int kItemFields = 9;

// A request that cannot be read or stored: the reason goes to the error log, the failure
// reply carries no text.
bool fail(const QString& reason) {
    ErrLogBox(kProc, Failure{-1, reason});
    return false;
}

}  // namespace

// UPDPOD: a header line (store, order date, sequence) and one line per ordered item,
// separated by ";", fields by TAB.
bool MsgWriteOrderP(RequestContext& ctx, const QString& body, QString& result) {
    const QStringList lines = body.split(ctx.config->fieldDelim);
    QStringList head = lines.value(0).split(u'\t');
    if (head.size() < kHeaderFields)
        return fail(QStringLiteral("the header line has %1 fields, %2 needed").arg(head.size()).arg(kHeaderFields));
    for (QString& field : head) field = field.trimmed();
    const QString& storeID = head[0];
    const QDateTime shipDate = parseDateTime(head[1]);
    if (!shipDate.isValid()) return fail(QStringLiteral("the order date is not a date: ") + head[1]);
    // The order number is the order date as yyMMdd, "S", the store ID and the sequence; store
    // "A01" with sequence "7" gives "<yyMMdd>SA017". The same store, date and sequence always give
    // the same number, which is what lets the deletes below replace an earlier upload.
    const QString orderNo = shipDate.toString(QStringLiteral("yyMMdd")) + QLatin1Char('S') + storeID + head[2];
    // OrderDate is the upload day at midnight by the platform clock, while ShipDate keeps the date
    // the client sent.
    const QDateTime today(ctx.runtime.platform().clock->now().date(), QTime(0, 0));

    PurchaseOrderHeader header;
    header.SourceID = storeID;
    header.OrderType = QStringLiteral("1");
    header.OrderNo = orderNo;
    header.OrderDate = today;
    header.PayType = QStringLiteral("SO");
    header.ShipDate = shipDate;
    header.POSID = ctx.peerAddress;
    header.StoreID = storeID;

    std::vector<PurchaseOrderItem> items;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        // Blank item lines are skipped, so a trailing ";" does no harm and leaves no gap in
        // ListNo.
        if (lines[n].trimmed().isEmpty()) continue;
        const QStringList f = lines[n].split(u'\t');
        if (f.size() < kItemFields)
            return fail(QStringLiteral("item line %1 has %2 fields, %3 needed").arg(n + 1).arg(f.size()).arg(kItemFields));
        PurchaseOrderItem item;
        item.SourceID = storeID;
        item.OrderType = header.OrderType;
        item.OrderNo = orderNo;
        item.OrderDate = today;
        item.ShipDate = shipDate;
        item.PayType = header.PayType;
        // ListNo counts the stored items from 1, not the position in the body.
        item.ListNo = qint64(items.size()) + 1;
        item.TypeNo = Val(f[0]);
        item.TypeName = f[1];
        item.ItemName = f[2];
        item.Qty = Val(f[3]);
        item.PriceCap = f[4];
        item.Price = Val(f[5]);
        item.KPType = f[6];
        item.ItemType = f[7];
        item.ItemCode = f[8];
        // The amount is computed here from price and quantity; the client sends none.
        item.Amt = item.Price * item.Qty;
        item.POSID = ctx.peerAddress;
        item.StoreID = storeID;
        items.push_back(item);
    }

    DbConnection* conn = mainConnection(ctx, kProc);
    if (!conn) return false;
    Failure failure;
    const DbKind& kind = ctx.service->kind;
    {
        // The replacement of an earlier upload and the new rows are stored together or not at all.
        std::lock_guard write(databaseWriteLock());
        TransactionGuard transaction(*conn);
        const QString where = QStringLiteral(" Where OrderNo = ") + QuotStr(orderNo);
        // A failure to begin or in either delete is logged through fail() before anything new is
        // inserted.
        if (!transaction.begin(&failure) ||
            !conn->execute(QStringLiteral("Delete from po_h ") + where, nullptr, &failure) ||
            !conn->execute(QStringLiteral("Delete from po_i ") + where, nullptr, &failure))
            return fail(failure.description);
        // Insert failures report a fixed text in `result` instead of logging the database reason.
        if (!ADD_PO_H(header, *conn, kind)) {
            result = QStringLiteral("無法新增訂單主檔");
            return false;
        }
        for (PurchaseOrderItem& item : items) {
            if (!ADD_PO_I(item, *conn, kind)) {
                result = QStringLiteral("無法新增訂單明細");
                return false;
            }
        }
        if (!transaction.commit(&failure)) return fail(failure.description);
    }
    // The reply count is the number of item rows stored, with blank lines not counted.
    sendReply(ctx, kProc, QStringLiteral("UPDPOD"), formatCount(qint64(items.size())), QStringLiteral("訂單上傳完成"));
    return true;
}

}  // namespace tcpsrv
