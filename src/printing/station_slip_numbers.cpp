/*
 * Draws and records the numbers of a kitchen station call of the slip form. stationSeries draws a
 * new series number only for a batch whose first item has no KPMark, and otherwise reuses that
 * mark. itemSlipNumber either draws a new item number or repeats a stored KSMark as a reprint. The
 * mark functions write a drawn number into ORDERI.KSMark, so a later call on the same rows prints
 * it as a reprint. Write failures are only logged, never returned.
 */
#include "printing/station_slip_numbers.h"

#include "core/logs.h"
#include "core/numeric_text.h"
#include "db/connection.h"
#include "db/numbering.h"
#include "db/parameters.h"
#include "db/quoting.h"
#include "printing/print_notice.h"
#include "printing/print_values.h"
#include "printing/ticket_numbers.h"

namespace tcpsrv {

namespace {

const QString kProc = QStringLiteral("PrintKPort");

// A failure is only logged under `procedure`, so the slip goes on even when KSMark stays
// unwritten.
void execute(PrintContext& ctx, const QString& sql, const QString& procedure) {
    Failure failure;
    if (!ctx.db.execute(sql, nullptr, &failure))
        ErrLog(procedure, failure);
}

}  // namespace

StationSeries stationSeries(PrintContext& ctx, const StationCall& call, const StationBatch& batch) {
    // Precondition: batch.items is not empty; buildStationSlips returns before this call when it
    // is.
    const OrderItemRow& first = batch.items.front();
    StationSeries series;
    if (first.KPMark.isEmpty()) {
        if (!drawStationSlipNo(ctx, call.kport, &series.slipNo)) {
            logStatus(ctx, QStringLiteral("編號程序錯誤-KPort:") + call.kport + QStringLiteral("/NoBy:") + ctx.orderNoBy);
            series.slipNo = 0;
        }
        series.title = batch.department + QStringLiteral("出菜單-") + format0000(series.slipNo);
    } else {
        // KPMark goes through Val for the number, while the title shows the mark text as stored.
        series.slipNo = qint64(Val(first.KPMark));
        const bool addOnKitchen = first.RefKPType == QLatin1String("AK") || first.RefKPType == QLatin1String("KA");
        series.title = batch.department + (addOnKitchen ? QStringLiteral("出菜單-") : QStringLiteral("補印單-")) + first.KPMark;
    }
    return series;
}

QString itemSlipNumber(PrintContext& ctx, const StationCall& call, const OrderItemRow& row, bool longMode, bool* isNew) {
    *isNew = row.KSMark.isEmpty();
    if (!*isNew) {
        if (!longMode)
            WriteAPLog(ctx.db, QStringLiteral("ZOZAdivUri"), QStringLiteral("補印菜條"),
                       row.OrderPID + u':' + row.ItemName + u'(' + QString::number(row.RNo) + u')');
        return QStringLiteral("補") + row.KSMark;
    }
    // Example: station "K12" gives series "S12"; station "KITCHEN1" gives series "HEN1" with NoBy
    // = the last six characters of orderNoBy & "KS".
    QString noCode = QStringLiteral("S") + call.kport.mid(1);
    QString noBy = ctx.orderNoBy;
    if (call.kport.size() > 4) {
        noCode = call.kport.right(4);
        noBy = ctx.orderNoBy.right(6) + QStringLiteral("KS");
    }
    qint64 number = 0;
    QString noStr;
    // A failed draw gives number 0 while isNew stays true, so the caller still marks the row with
    // that number.
    if (!getXXNo(ctx.db, noCode, noBy, &number, &noStr))
        number = 0;
    return format0000(number);
}

void markItemSlip(PrintContext& ctx, const OrderItemRow& row, const QString& slipNo, const QString& procedure) {
    execute(ctx, QStringLiteral("UPDATE ORDERI SET KSMark = ") + QuotStr(slipNo) + QStringLiteral(" WHERE RNo = ") +
                     QString::number(row.RNo),
            procedure);
}

void markAddOnSlips(PrintContext& ctx, const std::vector<OrderItemRow>& rows, size_t from, size_t to,
                    const QString& slipNo, const QString& procedure) {
    // Starts after `from`, the item itself, which the caller marks on its own; stops at the end of
    // rows whatever `to` is. Example: from 3, to 5 marks rows 4 and 5.
    for (size_t i = from + 1; i <= to && i < rows.size(); ++i)
        markItemSlip(ctx, rows[i], slipNo, procedure);
}

void markSummedItemSlip(PrintContext& ctx, const StationCall& call, const OrderItemRow& row, const QString& slipNo) {
    // Matches by value because the ITEM query selects no RNo; its KSMark condition uses the summed
    // row's empty mark, so rows already numbered are left alone.
    execute(ctx,
            QStringLiteral("UPDATE ORDERI SET KSMark = ") + QuotStr(slipNo) + QStringLiteral(" WHERE OrderPID = ") +
                QuotStr(call.orderPID) + QStringLiteral("   AND OPDate Is Null   AND OrderTime = ") +
                QuotStr(call.orderTime) + QStringLiteral("   AND KPort = ") + QuotStr(call.kport) +
                QStringLiteral("   AND ItemName = ") + QuotStr(row.ItemName) + QStringLiteral("   AND KSMark = ") +
                QuotStr(row.KSMark) + QStringLiteral("   AND ItemType = ") + QuotStr(row.ItemType) +
                QStringLiteral("   AND ServType = ") + QuotStr(row.ServType) + QStringLiteral("   AND Price = ") +
                plainNumber(row.Price) + QStringLiteral("   AND RefKPType = ") + QuotStr(row.RefKPType) +
                QStringLiteral("   AND Remark = ") + QuotStr(row.Remark),
            kProc);
}

}  // namespace tcpsrv
