#include <QFileInfo>

#include "core/file_utils.h"
#include "core/logs.h"
#include "handlers/admin/admin_handlers.h"
#include "handlers/admin/admin_request.h"
#include "net/envelope.h"

namespace tcpsrv {
namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgExecFile");

}  // namespace

bool MsgExecFile(RequestContext& ctx, const QString& body, QString& result) {
    result.clear();
    QString path;
    if (!argumentAfterFirstBlank(body, &path)) {
        result = QStringLiteral("指令格式錯誤");
        return false;
    }
    if (!ctx.config->allowExec) {
        logAdminAction(ctx, QStringLiteral("EXECFL refused (ADMIN AllowExec=N) ") + path);
        result = QStringLiteral("此伺服器不允許遠端執行程式");
        return false;
    }
    logAdminAction(ctx, QStringLiteral("EXECFL ") + path);
    QString localPath;
    if (!existingLocalFile(ctx, path, &localPath)) {
        result = path + QStringLiteral("不存在");
        return false;
    }
    // Only an upper-case ".EXE" is started as a program; anything else is opened with the
    // desktop's open action for its type. Neither is waited for.
    platform::ProgramLauncher& launcher = *ctx.runtime.platform().launcher;
    QString error;
    const bool started = trimSpaces(GetFileExt(path)) == QLatin1String("EXE")
                             ? launcher.startDetached(localPath, {}, QFileInfo(localPath).absolutePath(), &error)
                             : launcher.open(localPath, &error);
    if (!started) {
        ErrLogBox(kProc, Failure{-1, error});
        return false;
    }
    sendAdminReply(ctx, kProc, QStringLiteral("DelRFL"), QStringLiteral("成功執行"));
    return true;
}

}  // namespace tcpsrv
