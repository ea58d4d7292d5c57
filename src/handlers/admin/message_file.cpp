#include <QFile>
#include <mutex>

#include "core/file_utils.h"
#include "core/logs.h"
#include "core/text_codec.h"
#include "handlers/admin/admin_handlers.h"
#include "handlers/admin/admin_request.h"

namespace tcpsrv {
namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgRealTimeMsgFile");

// The data folder of the main database, in the client's form. A database file (Jet, and the
// embedded SQLite file alike) on a network share keeps its data beside it; a local file uses
// the data folder of the default installation; a database server shares its data folder.
QString dataFolder(const ServiceSnapshot& service) {
    const QString prefix = service.mainProvider.left(7).toUpper();
    const QString& source = service.mainDataSource;
    if (prefix == QLatin1String("MICROSO") || prefix.startsWith(QLatin1String("SQLITE"))) {
        if (source.startsWith(QLatin1String("\\\\")) || source.startsWith(QLatin1String("//"))) return GetPath(source);
        return QStringLiteral("C:\\VQ35\\DAT");
    }
    return QStringLiteral("\\\\") + source + QStringLiteral("\\VQ35\\DAT");
}

// Messages of two requests never interleave in the day's file.
std::mutex& messageFileLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

bool MsgRealTimeMsgFile(RequestContext& ctx, const QString& body, QString& result) {
    result.clear();
    if (!ctx.service) return false;
    const QString folder = dataFolder(*ctx.service);
    ctx.console().notice(QStringLiteral("RTMSGF"), folder, Severity::Info);
    QString localFolder;
    if (!existingLocalFolder(ctx, folder, &localFolder)) {
        result = QStringLiteral("該目錄不存在-") + folder;
        return false;
    }
    const QDateTime now = ctx.runtime.platform().clock->now();
    const QString clientFile = withSeparator(folder) + QStringLiteral("MSG") + now.toString(QStringLiteral("yyyyMMdd")) +
                               QStringLiteral(".txt");
    QString localFile;
    if (!ctx.config->pathMap.toLocal(clientFile, &localFile)) localFile = localFolder;  // fails to open below
    const QByteArray entry = encodeBig5(now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("\r\n") + body +
                                        QStringLiteral("\r\n"));
    {
        std::lock_guard lock(messageFileLock());
        QFile file(localFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(entry) != entry.size() || !file.flush()) {
            ErrLogBox(kProc, fileFailure(file));
            return false;
        }
    }
    sendAdminReply(ctx, kProc, QStringLiteral("RTMSGF"), QString());
    return true;
}

}  // namespace tcpsrv
