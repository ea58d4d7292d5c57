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

// In tests: skips when no server is configured, unless TCPSRV_REQUIRE_FTP is set (CI), where
// a missing server fails the test.
#define REQUIRE_FTP(env) REQUIRE_TEST_SERVER((env).available(), "TCPSRV_REQUIRE_FTP", "FTP server (TCPSRV_TEST_FTP_HOST)")
