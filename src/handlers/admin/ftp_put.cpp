#include <QFileInfo>

#include "core/logs.h"
#include "handlers/admin/ftp_handlers.h"
#include "handlers/admin/ftp_transfer.h"

namespace tcpsrv {
namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgFTPPut");
const QString kDefaultUser = QStringLiteral("redav");

// Field `index` when the request has it: "REG" takes the setting, an empty text the fallback.
QString fieldOrFallback(const QStringList& fields, qsizetype index, bool present, Qt::CaseSensitivity regCase,
                        const QString& settingValue, const QString& fallback) {
    if (!present || index >= fields.size()) return fallback;
    QString value = fields[index];
    if (value.compare(QLatin1String("REG"), regCase) == 0) value = settingValue;
    return value.isEmpty() ? fallback : value;
}

}  // namespace

bool MsgFTPPut(RequestContext& ctx, const QString& body, QString& result) {
    // Taken as sent: no upper-casing.
    const QStringList fields = ftpRequestFields(body);
    if (fields.size() < 3) {
        result = QStringLiteral("參數至要有三個");
        return false;
    }
    const QString& clientFolder = fields[0];
    const QString& remoteFolder = fields[1];
    const QString& fileName = fields[2];
    SettingsStore& settings = ctx.settings();
    // The factory password of the stores' FTP servers lives in the defaults file.
    const QString defaultPassword = ctx.config->defaultValue(QStringLiteral("FtpDefaultPassword"));
    const QString password = fieldOrFallback(fields, 5, fields.size() == 6, Qt::CaseSensitive,
                                             ftpSetting(settings, QStringLiteral("FtpPassword")), defaultPassword);
    const QString user = fieldOrFallback(fields, 4, true, Qt::CaseSensitive,
                                         ftpSetting(settings, QStringLiteral("FtpUserName")), kDefaultUser);
    const QString host = fieldOrFallback(fields, 3, true, Qt::CaseInsensitive,
                                         ftpSetting(settings, QStringLiteral("FtpHostIP")), ctx.peerAddress);

    QString localFolder;
    if (!ctx.config->pathMap.toLocal(clientFolder, &localFolder) || !QFileInfo(localFolder).isDir()) {
        result = clientFolder + QStringLiteral("不存在");
        return false;
    }
    // Through the path map again, so that a name with ".." stays inside the mapped roots.
    QString clientFile = clientFolder;
    const QChar separator = clientFolder.startsWith(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    if (!clientFile.endsWith(separator)) clientFile += separator;
    clientFile += separator == QLatin1Char('/') ? QString(fileName).replace(QLatin1Char('\\'), separator) : fileName;
    QString localFile;
    if (!ctx.config->pathMap.toLocal(clientFile, &localFile) || !QFileInfo(localFile).isFile()) {
        result = fileName + QStringLiteral("不存在");
        return false;
    }

    // Always the active mode.
    QString message;
    if (!ftpPut(ctx.runtime.platform().ftp.get(), ftpLogin(*ctx.config, host, user, password, false), remoteFolder,
                localFile, fileName, &message)) {
        result = message;
        return false;
    }
    if (!ctx.sendSuccess(QStringLiteral("FTPPUT"), QStringLiteral("000000"), fileName))
        ErrLogBox(kProc, Failure{-1, QStringLiteral("reply not sent: connection closed (") + ctx.slotLabel() + QLatin1Char(')')});
    return true;
}

}  // namespace tcpsrv
