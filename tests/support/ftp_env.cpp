#include "ftp_env.h"

#include <QtGlobal>

FtpEnv ftpEnv() {
    FtpEnv env;
    env.host = qEnvironmentVariable("TCPSRV_TEST_FTP_HOST");
    env.port = qEnvironmentVariableIntValue("TCPSRV_TEST_FTP_PORT");
    if (env.port <= 0) env.port = 21;
    env.user = qEnvironmentVariable("TCPSRV_TEST_FTP_USER");
    env.password = qEnvironmentVariable("TCPSRV_TEST_FTP_PASSWORD");
    env.root = qEnvironmentVariable("TCPSRV_TEST_FTP_ROOT");
    return env;
}
