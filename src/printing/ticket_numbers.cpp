/*
 * Draws the printed numbers of order tickets and of station slips from the numbering series
 * through getXXNo. A failed draw falls back to 0 in both cases. For order tickets the failure is
 * reported through StatusMsg and the application log; for station numbers it is reported only
 * through the return value.
 */
#include "printing/ticket_numbers.h"

#include "db/numbering.h"
#include "db/parameters.h"
#include "printing/print_values.h"

namespace tcpsrv {

QString takeOrderTicketNumber(PrintContext& ctx, OrderTicketNumber& number) {
    if (number.copy) return number.number;
    qint64 drawn = 0;
    QString noStr;
    if (!getXXNo(ctx.db, QStringLiteral("O"), ctx.orderNoBy, &drawn, &noStr)) {
        const QString text = QStringLiteral("點單自動跳號錯誤:") + ctx.orderNoBy;
        ctx.state.statusMsg.set(text);
        WriteAPLog(ctx.db, ctx.config.baseName, QStringLiteral("GetNextXXNo"), text);
        drawn = 0;
    }
    number.number = format0000(drawn);
    return number.number;
}

bool drawStationSlipNo(PrintContext& ctx, const QString& kport, qint64* slipNo) {
    QString noCode = kport;
    QString noBy = ctx.orderNoBy;
    if (kport.size() > 4) {
        noCode = kport.right(4);
        noBy = ctx.orderNoBy.right(6) + QStringLiteral("KP");
    }
    QString noStr;
    *slipNo = 0;
    if (getXXNo(ctx.db, noCode, noBy, slipNo, &noStr)) return true;
    *slipNo = 0;
    return false;
}

}  // namespace tcpsrv
