// A port that cannot be listened on: said with its reason, retried like an unreachable
// database, or the end of the process with --exit-on-listen-failure. "Listening to port"
// and "service started" only once the port is listened on.
#include <gtest/gtest.h>

#include <QTcpServer>
#include "server_process.h"
#include "temp_home.h"

namespace {

// A QTcpServer in the test process holds the configured port before the server launches, so the
// server's first listen fails.
TEST(ListenFailure, APortInUseIsRetriedAndListenedOnOnceFreed) {
    TempHome home;
    const int port = ServerProcess::freePort();
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("PORTNO"), QString::number(port));
    auto blocker = std::make_unique<QTcpServer>();
    ASSERT_TRUE(blocker->listen(QHostAddress::Any, quint16(port)));

    ServerProcess server(home);
    // --retry-seconds 1 keeps the wait between attempts short.
    ASSERT_TRUE(server.launch({QStringLiteral("--retry-seconds"), QStringLiteral("1")}, port));
    // The console line must give the reason in parentheses, and the same failure is also written
    // to tcpsrv.ERR in the home.
    const QString refused = QStringLiteral("\terror\tSTART\tcannot listen on port %1 (reason: ").arg(port);
    ASSERT_TRUE(server.waitForErrorOutput(refused)) << server.errorOutput().toStdString();
    ASSERT_TRUE(server.waitForErrorOutput(QStringLiteral("\tinfo\tSTART\t1秒後重試.")));
    // While the port is refused, neither the listening line nor the started message may appear.
    EXPECT_FALSE(server.errorOutput().contains(QStringLiteral("Listening to port")));
    EXPECT_FALSE(server.errorOutput().contains(QStringLiteral("服務已啟動")));
    EXPECT_TRUE(home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("cannot listen on port %1: ").arg(port)));

    // Destroying the blocker frees the port, so a later retry within 15 seconds must get to
    // listen.
    blocker.reset();
    ASSERT_TRUE(server.waitListening(15000)) << server.errorOutput().toStdString();
    const QString log = server.errorOutput();
    // Each success line appears exactly once, so retries printed neither one early nor twice.
    EXPECT_EQ(log.count(QStringLiteral("\tinfo\tSTART\tListening to port: %1").arg(port)), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("服務已啟動")), 1) << log.toStdString();
    // The refusal came before the listening line.
    EXPECT_LT(log.indexOf(refused), log.indexOf(QStringLiteral("Listening to port")));
}

// With --exit-on-listen-failure the process ends with status 6 instead of retrying. This holds for
// a port in use and for PORTNO values that are not numbers or fall outside 1-65535. The 30-second
// retry line is still logged.
TEST(ListenFailure, ExitOnListenFailureEndsWithItsOwnStatus) {
    struct Case {
        const char* name;
        QString portNo;  // empty: a port in use
        QString reason;
    };
    const Case cases[] = {
        {"in use", QString(), QString()},
        {"not a number", QStringLiteral("abc"), QStringLiteral("not a port number (1-65535)")},
        {"too large", QStringLiteral("70000"), QStringLiteral("not a port number (1-65535)")},
        {"zero", QStringLiteral("0"), QStringLiteral("not a port number (1-65535)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        QTcpServer blocker;
        QString portNo = c.portNo;
        if (portNo.isEmpty()) {
            // Port 0 makes the system pick a free port, which the blocker then holds; the reason
            // stays empty, so any reason text matches.
            ASSERT_TRUE(blocker.listen(QHostAddress::Any, 0));
            portNo = QString::number(blocker.serverPort());
        }
        home.setIni(QStringLiteral("PARAM"), QStringLiteral("PORTNO"), portNo);
        ServerProcess server(home);
        ASSERT_TRUE(server.launch({QStringLiteral("--exit-on-listen-failure")}, 1));
        ASSERT_TRUE(server.process().waitForFinished(20000));
        EXPECT_EQ(server.process().exitCode(), 6);
        const QString log = server.errorOutput();
        EXPECT_TRUE(log.contains(QStringLiteral("\terror\tSTART\tcannot listen on port ") + portNo + QStringLiteral(" (reason: ") +
                                 c.reason))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("30秒後重試.")));
        EXPECT_FALSE(log.contains(QStringLiteral("Listening to port"))) << log.toStdString();
    }
}

}  // namespace
