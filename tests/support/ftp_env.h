#pragma once
#include <QString>
#include <QTemporaryDir>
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
class FtpTestFolder {
public:
    explicit FtpTestFolder(const FtpEnv& env);
    // The folder's name in the FTP root ("client-1a2B3c").
    QString name() const;
    // The local path of the folder or of a path below it.
    QString path(const QString& sub = QString()) const;
    // Makes a folder below it, writable by the FTP user.
    void mkdir(const QString& sub) const;
    // Writes a file below it that the FTP user may replace.
    void writeFile(const QString& sub, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
};

// In tests: skips when no server is configured, unless TCPSRV_REQUIRE_FTP is set (CI), where
// a missing server fails the test.
#define REQUIRE_FTP(env) REQUIRE_TEST_SERVER((env).available(), "TCPSRV_REQUIRE_FTP", "FTP server (TCPSRV_TEST_FTP_HOST)")
