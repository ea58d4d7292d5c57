#include "handlers/admin/ftp_transfer.h"

#include "core/logs.h"
#include "core/settings_store.h"
#include "net/envelope.h"

namespace tcpsrv {
namespace {

using platform::FtpClient;
using platform::FtpSession;

// The client's text, and the client's detail in the activity log.
bool fail(const QString& text, const QString& detail, QString* message) {
    *message = text;
    WriteLog(detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')'));
    return false;
}

std::unique_ptr<FtpSession> connectTo(FtpClient* ftp, const platform::FtpLogin& login, QString* message) {
    std::unique_ptr<FtpSession> session;
    QString error;
    const FtpClient::Connect outcome =
        ftp ? ftp->connect(login, &session, &error) : FtpClient::Connect::CannotOpen;
    switch (outcome) {
    case FtpClient::Connect::Connected: return session;
    case FtpClient::Connect::CannotOpen: fail(QStringLiteral("無法開啟連線"), error, message); break;
    case FtpClient::Connect::CannotLogIn: fail(QStringLiteral("無法登入FTP"), error, message); break;
    }
    return nullptr;
}

}  // namespace

QStringList ftpRequestFields(const QString& body) {
    QStringList fields = trimSpaces(body.mid(6)).split(QLatin1Char(','));
    for (QString& field : fields) field = trimSpaces(field);
    return fields;
}

QString ftpSetting(SettingsStore& settings, const QString& key) {
    return settings.get(QStringLiteral("VQSendTZR"), QStringLiteral("FTP"), key);
}

platform::FtpLogin ftpLogin(const ServerConfig& config, const QString& host, const QString& user,
                            const QString& password, bool passive) {
    platform::FtpLogin login;
    login.host = host;
    login.port = config.ftpPort;
    login.user = user;
    login.password = password;
    login.passive = passive;
    login.connectTimeoutSeconds = config.ftpConnectTimeoutSeconds;
    login.transferTimeoutSeconds = config.ftpTransferTimeoutSeconds;
    return login;
}

QString listedFileName(const QString& listedName) {
    const qsizetype cut = std::max(listedName.lastIndexOf(QLatin1Char('/')), listedName.lastIndexOf(QLatin1Char('\\')));
    return listedName.mid(cut + 1);
}

bool ftpGetDir(FtpClient* ftp, const platform::FtpLogin& login, const QString& remoteFolder, const QString& pattern,
               const QString& localFolder, QStringList* downloaded, QString* message) {
    const std::unique_ptr<FtpSession> session = connectTo(ftp, login, message);
    if (!session) return false;
    QString error;
    if (!remoteFolder.isEmpty() && !session->changeFolder(remoteFolder, &error))
        return fail(QStringLiteral("無法CD到下載目錄:") + remoteFolder, error, message);
    QStringList names;
    if (!session->list(pattern, &names, &error) || names.isEmpty())
        return fail(QStringLiteral("沒有下載檔案.."), error, message);
    for (const QString& name : names) {
        // Only the file-name part names the local copy: a listed name never leaves the folder.
        const QString fileName = listedFileName(name);
        if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")) continue;
        if (!session->get(name, localFolder + QLatin1Char('/') + fileName, &error))
            return fail(QStringLiteral("無法存取檔案"), error, message);
        *downloaded << name;
    }
    return true;
}

bool ftpPut(FtpClient* ftp, const platform::FtpLogin& login, const QString& remoteFolder, const QString& localPath,
            const QString& remoteName, QString* message) {
    const std::unique_ptr<FtpSession> session = connectTo(ftp, login, message);
    if (!session) return false;
    QString error;
    if (!remoteFolder.isEmpty() && !session->changeFolder(remoteFolder, &error))
        return fail(QStringLiteral("無法CD到上傳目錄:") + remoteFolder, error, message);
    if (!session->put(localPath, remoteName, &error)) return fail(QStringLiteral("無法存取檔案"), error, message);
    return true;
}

}  // namespace tcpsrv
