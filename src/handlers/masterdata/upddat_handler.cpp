#include <QFile>
#include <QFileInfo>
#include "core/logs.h"
#include "db/parameters.h"
#include "handlers/masterdata/data_import.h"
#include "handlers/masterdata/handler_support.h"
#include "handlers/masterdata/masterdata_handlers.h"

namespace tcpsrv {

namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgUPDDAT");

}  // namespace

// UPDDAT: the path of the file after six characters of no meaning.
bool MsgUPDDAT(RequestContext& ctx, const QString& body, QString& result) {
    const QString clientPath = body.mid(6).trimmed();
    QString localPath;
    if (clientPath.isEmpty() || !ctx.config->pathMap.toLocal(clientPath, &localPath) || !QFileInfo(localPath).isFile()) {
        result = QStringLiteral("檔案不存在");
        return false;
    }
    DbConnection* conn = mainConnection(ctx, kProc);
    if (!conn) return false;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrLogBox(kProc, Failure{-1, clientPath + QStringLiteral(": ") + file.errorString()});
        return false;
    }
    DataImport import(*conn, file);
    QString reason;
    if (!import.run(&reason)) {
        // The file stays for another attempt; the sections before the failing one are loaded.
        ErrLogBox(kProc, Failure{-1, clientPath + QStringLiteral(", ") + reason});
        return false;
    }
    file.close();

    const QString now = ctx.runtime.platform().clock->now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    WriteAPLog(*conn, ctx.config->baseName, QStringLiteral("UPDMenu"), now);
    // Deleted before the reply, so a client that has the reply never finds the file again.
    if (!QFile::remove(localPath))
        ErrLog(kProc, Failure{-1, clientPath + QStringLiteral(": loaded, but the file cannot be deleted")});
    sendReply(ctx, kProc, QStringLiteral("UPDDAT"), QStringLiteral("000000"), QStringLiteral("成功更新資料庫"));
    return true;
}

}  // namespace tcpsrv
