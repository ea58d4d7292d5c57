#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "core/logs.h"
#include "handlers/admin/admin_handlers.h"
#include "handlers/admin/admin_request.h"

namespace tcpsrv {
namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgDeleteFile");

// A file without its owner's write permission is read-only for the clients' file system,
// which refuses to delete it.
bool isReadOnly(const QString& localPath) {
    return !(QFileInfo(localPath).permissions() & QFileDevice::WriteOwner);
}

}  // namespace

bool MsgDeleteFile(RequestContext& ctx, const QString& body, QString& result) {
    result.clear();
    QString path;
    if (!argumentAfterFirstBlank(body, &path)) {
        result = QStringLiteral("指令格式錯誤");
        return false;
    }
    logAdminAction(ctx, QStringLiteral("DELRFL ") + path);
    QString localPath;
    if (!existingLocalFile(ctx, path, &localPath)) {
        result = path + QStringLiteral("不存在");
        return false;
    }
    QFile file(localPath);
    if (isReadOnly(localPath)) {
        result = QString::fromLocal8Bit(std::strerror(EACCES));
    } else if (!file.remove()) {
        result = file.errorString();
    }
    if (!result.isEmpty()) {
        ErrLogBox(kProc, Failure{70, result + QStringLiteral(": ") + path});
        return false;
    }
    sendAdminReply(ctx, kProc, QStringLiteral("DelRFL"), QStringLiteral("成功刪除檔案"));
    return true;
}

}  // namespace tcpsrv
