#pragma once
#include <QString>
#include <QStringList>
#include "core/server_config.h"
#include "platform/platform.h"

namespace tcpsrv {

class SettingsStore;

// The fields of an FTP request: characters 7 and on, trimmed, split at "," and each trimmed.
QStringList ftpRequestFields(const QString& body);

// The FTP settings of the per-user store (application VQSendTZR, section FTP).
QString ftpSetting(SettingsStore& settings, const QString& key);

// A login with the port and time-outs of the INI section FTP.
platform::FtpLogin ftpLogin(const ServerConfig& config, const QString& host, const QString& user,
                            const QString& password, bool passive);

// The file-name part of a name as an FTP server lists it ("MENU/A.TXT" -> "A.TXT").
QString listedFileName(const QString& listedName);

// Connects, changes to `remoteFolder` when it is not empty, lists the files matching
// `pattern` and fetches each into `localFolder` under its file-name part, replacing what is
// there; `downloaded` receives the listed names. On failure `message` holds the reason text
// for the client. Every message is written to the activity log; the password never is.
bool ftpGetDir(platform::FtpClient* ftp, const platform::FtpLogin& login, const QString& remoteFolder,
               const QString& pattern, const QString& localFolder, QStringList* downloaded, QString* message);

// Connects, changes to `remoteFolder` when it is not empty and sends `localPath` under `remoteName`.
bool ftpPut(platform::FtpClient* ftp, const platform::FtpLogin& login, const QString& remoteFolder,
            const QString& localPath, const QString& remoteName, QString* message);

}  // namespace tcpsrv
