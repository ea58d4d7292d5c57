#pragma once
#include <QString>
#include "require_server.h"

// The FTP server the test command starts (environment TCPSRV_TEST_FTP_*): a local user
// whose FTP root is the local folder `root`.
struct FtpEnv {
    QString host, user, password, root;
    int port = 21;
    bool available() const { return !host.isEmpty(); }
};

FtpEnv ftpEnv();

// A folder of the FTP user's root for one test, writable by the FTP user; removed at the end.
// Its name is in upper case, so FTPGET (which upper-cases its fields) can name it.
class FtpTestFolder {
public:
    explicit FtpTestFolder(const FtpEnv& env);
    ~FtpTestFolder();
    FtpTestFolder(const FtpTestFolder&) = delete;
    FtpTestFolder& operator=(const FtpTestFolder&) = delete;
    // The folder's name in the FTP root ("T1A2B3C4D").
    QString name() const;
    // The local path of the folder or of a path below it.
    QString path(const QString& sub = QString()) const;
    // Makes a folder below it, writable by the FTP user.
    void mkdir(const QString& sub) const;
    // Writes a file below it that the FTP user may replace.
    void writeFile(const QString& sub, const QByteArray& bytes) const;

private:
    QString name_;
    QString path_;
};

// In tests: skips when no server is configured, unless TCPSRV_REQUIRE_FTP is set (CI), where
// a missing server fails the test.
#define REQUIRE_FTP(env) REQUIRE_TEST_SERVER((env).available(), "TCPSRV_REQUIRE_FTP", "FTP server (TCPSRV_TEST_FTP_HOST)")
