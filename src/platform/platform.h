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
    // An empty working folder keeps the server's own.
    virtual bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                               QString* error) = 0;
    // Opens a document with the desktop's "open" action (xdg-open here); false with `error`
    // when the document does not exist or there is no open action.
    virtual bool open(const QString& path, QString* error) = 0;
};

// Reboot and power-off of the machine through the commands of the INI file.
enum class ShutdownKind { Reboot, PowerOff };
class ShutdownCommand {
public:
    virtual ~ShutdownCommand() = default;
    // Runs the command of `kind` and waits for it; false with `error` when it cannot start,
    // ends with a non-zero status or does not end within a minute.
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

// FTP sessions (binary transfers). Error texts name the host, the port and the user, never
// the password.
struct FtpLogin {
    QString host;
    int port = 21;
    QString user;
    QString password;
    bool passive = true;
    int connectTimeoutSeconds = 30;   // reaching the server and logging in
    int transferTimeoutSeconds = 300; // a command or transfer that makes no progress this long fails
    // "user@host:port", for error texts and logs.
    QString describe() const;
};

// One logged-in session; the connection closes when the session is destroyed.
class FtpSession {
public:
    virtual ~FtpSession() = default;
    // Changes to `folder` ("MENU", "/pub/in"), relative to the current folder.
    virtual bool changeFolder(const QString& folder, QString* error) = 0;
    // Names of the ordinary files of the current folder matching `pattern` (* and ?, without
    // regard to letter case), as the server lists them. An empty list is no error.
    virtual bool list(const QString& pattern, QStringList* names, QString* error) = 0;
    // Streams a file of the current folder to `localPath`, replacing it only once the whole
    // file has arrived (a failed transfer leaves no partial file).
    virtual bool get(const QString& name, const QString& localPath, QString* error) = 0;
    // Streams `localPath` into the current folder under `name` (replaced).
    virtual bool put(const QString& localPath, const QString& name, QString* error) = 0;
};

class FtpClient {
public:
    enum class Connect { Connected, CannotOpen, CannotLogIn };
    virtual ~FtpClient() = default;
    // Opens the client, connects and logs in; `session` is set when Connected.
    virtual Connect connect(const FtpLogin& login, std::unique_ptr<FtpSession>* session, QString* error) = 0;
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
// PowerOffCommand (defaults "systemctl reboot", "systemctl poweroff"): a program and its
// arguments separated by blanks (double quotes group an argument; no other shell syntax); an
// empty command takes the default.
Platform systemPlatform(const QString& rebootCommand, const QString& powerOffCommand);

}  // namespace tcpsrv::platform
