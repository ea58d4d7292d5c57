#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tcpsrv::platform {

// The operating-system services the server uses, behind interfaces with a production
// implementation and fakes for tests.

// Local time now: business dates, batch times, the scheduler's tick.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// Starting programs and documents.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts a program detached (not waited for); false with `error` when it cannot start.
    virtual bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                               QString* error) = 0;
    // Opens a document with the desktop's "open" action.
    virtual bool open(const QString& path, QString* error) = 0;
};

// Reboot and power-off of the machine through the commands of the INI file.
enum class ShutdownKind { Reboot, PowerOff };
class ShutdownCommand {
public:
    virtual ~ShutdownCommand() = default;
    virtual bool run(ShutdownKind kind, QString* error) = 0;
};

// The three times of a file, local time.
struct FileTimes {
    QDateTime created;   // birth time where the file system keeps it, else the change time
    QDateTime modified;
    QDateTime accessed;
};
class FileTimesReader {
public:
    virtual ~FileTimesReader() = default;
    virtual bool read(const QString& localPath, FileTimes* times, QString* error) const = 0;
};

// A session with an FTP server (binary transfers). Passwords never reach an error text.
struct FtpLogin {
    QString host;
    int port = 21;
    QString user;
    QString password;
    bool passive = true;
    int connectTimeoutSeconds = 30;
    int transferTimeoutSeconds = 300;
};
class FtpClient {
public:
    virtual ~FtpClient() = default;
    // Names of the ordinary files of `remoteFolder` matching `pattern` (* and ?).
    virtual bool list(const FtpLogin& login, const QString& remoteFolder, const QString& pattern, QStringList* names,
                      QString* error) = 0;
    // Streams a remote file to a local file (overwritten).
    virtual bool get(const FtpLogin& login, const QString& remotePath, const QString& localPath, QString* error) = 0;
    // Streams a local file to the remote path (overwritten).
    virtual bool put(const FtpLogin& login, const QString& localPath, const QString& remotePath, QString* error) = 0;
};

// The set the runtime carries. Production: systemPlatform(); tests assemble fakes.
struct Platform {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<ProgramLauncher> launcher;
    std::shared_ptr<ShutdownCommand> shutdown;
    std::shared_ptr<FileTimesReader> fileTimes;
    std::shared_ptr<FtpClient> ftp;
};

// The production services. The shutdown commands are the INI keys PARAM RebootCommand and
// PowerOffCommand (defaults "systemctl reboot", "systemctl poweroff").
Platform systemPlatform(const QString& rebootCommand, const QString& powerOffCommand);

}  // namespace tcpsrv::platform
