#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/logs.h"
#include "handlers/admin/ftp_handlers.h"
#include "handlers/admin/ftp_transfer.h"

namespace tcpsrv {
namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgFTPGet");

bool isFolder(const RequestContext& ctx, const QString& clientPath, QString* localPath) {
    return ctx.config->pathMap.toLocal(clientPath, localPath) && QFileInfo(*localPath).isDir();
}

// Field 2 empty: the database server's share, else the VQ35 data folder of drive C, else the
// program folder. Returns the folder in the client's form and its local path.
void defaultLocalFolder(const RequestContext& ctx, QString* clientFolder, QString* localFolder) {
    const QString server = ctx.service ? ctx.service->dbServerName : QString();
    const QString candidates[] = {QStringLiteral("\\\\") + server + QStringLiteral("\\VQ35\\DAT"),
                                  QStringLiteral("C:\\VQ35\\DAT")};
    for (const QString& candidate : candidates)
        if (isFolder(ctx, candidate, localFolder)) {
            *clientFolder = candidate;
            return;
        }
    *localFolder = ctx.config->programFolder;
    *clientFolder = ctx.config->pathMap.toClient(*localFolder);
}

}  // namespace

bool MsgFTPGet(RequestContext& ctx, const QString& body, QString& result) {
    // Every field is upper-cased, the password included.
    const QStringList fields = ftpRequestFields(body.toUpper());
    if (fields.size() < 3) {
        result = QStringLiteral("參數至要有三個");
        return false;
    }
    const QString& remoteFolder = fields[0];
    const QString& pattern = fields[2];
    SettingsStore& settings = ctx.settings();
    const QString password = fields.size() == 6 ? fields[5] : ftpSetting(settings, QStringLiteral("FtpPassword"));
    const QString user = fields.size() >= 5 ? fields[4] : ftpSetting(settings, QStringLiteral("FtpUserName"));
    QString host = fields.size() >= 4 ? fields[3] : ftpSetting(settings, QStringLiteral("FtpHostIP"));
    if (fields.size() >= 4 && host == QLatin1String("HOST")) host = ctx.peerAddress;
    if (host.isEmpty()) {
        result = QStringLiteral("分店未設定FTP的IP，請在分店執行分店資料傳送作業");
        return false;
    }

    QString clientFolder = fields[1];
    QString localFolder;
    if (clientFolder.isEmpty()) {
        defaultLocalFolder(ctx, &clientFolder, &localFolder);
    } else if (!isFolder(ctx, clientFolder, &localFolder)) {
        // A root without a mapping, or a path out of its root, cannot be made either.
        if (localFolder.isEmpty() || !QDir().mkdir(localFolder)) {
            result = QStringLiteral("無法建立下載的目錄");
            return false;
        }
    }

    // Any old copy goes first, so that the check after the transfer sees a fresh file.
    const QString target = localFolder + QLatin1Char('/') + listedFileName(pattern);
    if (QFileInfo(target).isFile() && !QFile::remove(target)) {
        result = QStringLiteral("無法刪除原有的檔案");
        return false;
    }

    const bool passive = settings.get(QStringLiteral("HUBSET"), QStringLiteral("AutoSC"), QStringLiteral("chkPassiveMode")) ==
                         QLatin1String("Y");
    QStringList downloaded;
    QString message;
    if (!ftpGetDir(ctx.runtime.platform().ftp.get(), ftpLogin(*ctx.config, host, user, password, passive), remoteFolder,
                   pattern, localFolder, &downloaded, &message)) {
        // The password is shown masked: the reply travels in the clear and may be logged.
        result = message + QLatin1Char(',') + host + QLatin1Char(',') + user + QStringLiteral(",****");
        return false;
    }

    // Every fetched file must be there now: a plain name or each file of a pattern.
    bool complete = !downloaded.isEmpty();
    for (const QString& name : downloaded)
        complete = complete && QFileInfo(localFolder + QLatin1Char('/') + listedFileName(name)).isFile();
    if (!complete) {
        result = QStringLiteral("下載失敗");
        return false;
    }

    if (!ctx.sendSuccess(QStringLiteral("FTPGET"), QStringLiteral("000000"),
                         clientFolder + QLatin1Char('\\') + downloaded.join(QLatin1Char(','))))
        ErrLogBox(kProc, Failure{-1, QStringLiteral("reply not sent: connection closed (") + ctx.slotLabel() + QLatin1Char(')')});
    return true;
}

}  // namespace tcpsrv
