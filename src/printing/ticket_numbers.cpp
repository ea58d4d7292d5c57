#include "printing/ticket_numbers.h"

#include <mutex>
#include "core/globals.h"
#include "core/server_state.h"
#include "db/numbering.h"
#include "db/parameters.h"
#include "printing/print_values.h"

namespace tcpsrv {

namespace {
// The receipt form's current ticket number, kept between tickets so a copy repeats it.
std::mutex ticketMutex;
QString currentTicketNumber;
}  // namespace

QString orderTicketNumber(PrintContext& ctx, bool copy) {
    std::lock_guard lock(ticketMutex);
    if (copy) return currentTicketNumber;
    qint64 number = 0;
    QString noStr;
    if (!getXXNo(ctx.db, QStringLiteral("O"), ctx.orderNoBy, &number, &noStr)) {
        const QString text = QStringLiteral("點單自動跳號錯誤:") + ctx.orderNoBy;
        serverState().setStatusMsg(text);
        WriteAPLog(ctx.db, globals().baseName, QStringLiteral("GetNextXXNo"), text);
        number = 0;
    }
    currentTicketNumber = format0000(number);
    return currentTicketNumber;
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
