/*
 * Sets the daily shut-down time from an admin request: it validates the time, writes it to the
 * shared settings store and to the in-memory state, logs the action and sends a success reply.
 */
#include "core/check_time.h"
#include "handlers/admin/admin_handlers.h"
#include "handlers/admin/admin_request.h"

namespace tcpsrv {

bool MsgSHUTTM(RequestContext& ctx, const QString& body, QString& result) {
    result.clear();
    QString time;
    if (!argumentAfterFirstBlank(body, &time)) {
        result = QStringLiteral("指令格式錯誤");
        return false;
    }
    QString message;
    // The time is passed by address, so the value stored, logged and kept in state is whatever
    // remains after the check.
    if (!CheckTime(&time, &message, true)) {
        result = message;
        return false;
    }
    // The scheduled power-off compares this value every minute.
    ctx.settings().set(QStringLiteral("HUBSET"), ctx.config->baseName, QStringLiteral("ShutDownTime"), time);
    ctx.state().shutDownTime.set(time);
    // An empty time is logged as "(off)" rather than as a blank.
    logAdminAction(ctx, QStringLiteral("SHUTTM ") + (time.isEmpty() ? QStringLiteral("(off)") : time));
    sendAdminReply(ctx, QStringLiteral("fmTCPSrv_MsgDeleteFile"), QStringLiteral("ShutTM"), QStringLiteral("設定成功"));
    return true;
}

}  // namespace tcpsrv
