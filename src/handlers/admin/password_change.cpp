#include "core/password_hash.h"
#include "handlers/admin/admin_handlers.h"
#include "handlers/admin/admin_request.h"

namespace tcpsrv {

bool MsgUPDPWD(RequestContext& ctx, const QString& body, QString& result) {
    result.clear();
    QString password;
    if (!argumentAfterFirstBlank(body, &password)) {
        result = QStringLiteral("指令格式錯誤");
        return false;
    }
    // Kept and stored only as its hash. A new hash makes every connection, this one included,
    // prove the new password with TCPCNT before its next request.
    const QString hash = hashPassword(password);
    ctx.settings().set(QStringLiteral("Dorv"), ctx.config->baseName, QStringLiteral("LoginPWD"), hash);
    ctx.state().setPasswordHash(hash);
    logAdminAction(ctx, QStringLiteral("UPDPWD: connection password changed"));
    sendAdminReply(ctx, QStringLiteral("fmTCPSrv_MsgDeleteFile"), QStringLiteral("UPDPWD"), QStringLiteral("成功更改密碼"));
    return true;
}

}  // namespace tcpsrv
