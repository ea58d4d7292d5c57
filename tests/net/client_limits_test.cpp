// No client can take the service from the others: stalled readers, password guessing and
// connections that never log in, checked end to end against the real server.
#include <gtest/gtest.h>
#include <QThread>
#include <memory>
#include <vector>
#include "qstring_printer.h"
#include "server_process.h"
#include "wire_client.h"

namespace {

const QString kWrongPassword = QStringLiteral("VQ35TCPCNT01000000連線密碼錯誤");
const QString kLoggedIn = QStringLiteral("VQ35TCPCNT00000000");
const QString kSlowedLine = QStringLiteral("wrong connection passwords, further logins from this address are slowed");

// Polls a log file until it holds `text` (at most `waitMs`).
bool eventuallyLogged(TempHome& home, const QString& text, int waitMs = 15000) {
    for (int waited = 0; waited < waitMs; waited += 100) {
        if (home.readText(QStringLiteral("tcpsrv.LOG")).contains(text)) return true;
        QThread::msleep(100);
    }
    return false;
}

TEST(ClientLimitsTest, SixteenStalledReadersDoNotHoldUpALogin) {
    TempHome home;
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    // Each asks for far more rows than the socket buffers hold and then reads nothing.
    const QString huge = QStringLiteral(
        "VQ35SELECT00WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50000000) "
        "SELECT x, 'a row that fills the socket buffers quickly, a row that fills them quickly' FROM c");
    std::vector<std::unique_ptr<WireClient>> stalled;
    for (int i = 0; i < 16; ++i) {
        auto c = std::make_unique<WireClient>();
        ASSERT_TRUE(c->connectTo(server.port()));
        ASSERT_EQ(c->login(), kLoggedIn);
        c->socket().setReadBufferSize(4096);
        c->send(huge);
        stalled.push_back(std::move(c));
    }
    QThread::msleep(2000);

    WireClient other;
    ASSERT_TRUE(other.connectTo(server.port()));
    EXPECT_EQ(other.login(), kLoggedIn);
    EXPECT_EQ(other.request(QStringLiteral("VQ35SELECT00select n from (select 7 as n) t")), QStringLiteral("VQ35SELECT00000000n;7;RECORD_1"));
    EXPECT_EQ(other.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));
}

TEST(ClientLimitsTest, WrongPasswordsFromOneAddressAreSlowedWhileAnotherLogsIn) {
    TempHome home;
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    WireClient guesser;
    ASSERT_TRUE(guesser.connectTo(server.port()));
    // Ten guesses in one packet: three are answered at once, then 1, 2, 4, 8 ... seconds apart.
    QByteArray guesses;
    for (int i = 0; i < 10; ++i) guesses += toBig5(QStringLiteral("VQ35TCPCNT00%1").arg(1000 + i)) + QByteArray(1, '\x03');
    guesser.sendRaw(guesses);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(guesser.readReply(), kWrongPassword);
    // Not all ten within the next second: the fourth waits a second after the third.
    int early = 0;
    while (early < 7 && !guesser.readRawReply(800).isEmpty()) ++early;
    EXPECT_LT(early, 7);

    // Another machine logs in meanwhile, before the guesser has all its answers.
    WireClient terminal;
    ASSERT_TRUE(terminal.connectFrom(QStringLiteral("127.0.0.2"), server.port()));
    EXPECT_EQ(terminal.login(), kLoggedIn);
    EXPECT_EQ(terminal.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.2"));

    // The slowed answers are the same bytes, one by one (4th-6th: 1 + 2 + 4 s at most).
    for (int i = early; i < 3; ++i) EXPECT_EQ(guesser.readReply(15000), kWrongPassword) << i;
    const QString log = home.readText(QStringLiteral("tcpsrv.LOG"));
    EXPECT_EQ(log.count(kSlowedLine), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("127.0.0.1 ") + kSlowedLine));
    EXPECT_FALSE(log.contains(QStringLiteral("127.0.0.2 ") + kSlowedLine));
}

TEST(ClientLimitsTest, AConnectionThatNeverLogsInIsClosedAfterTheLoginTimeOut) {
    TempHome home;
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("LoginTimeout"), QStringLiteral("1"));
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    WireClient idle, refused, loggedIn, echoed;
    ASSERT_TRUE(idle.connectTo(server.port()));
    ASSERT_TRUE(refused.connectTo(server.port()));
    ASSERT_TRUE(loggedIn.connectTo(server.port()));
    ASSERT_TRUE(echoed.connectTo(server.port()));
    EXPECT_EQ(refused.request(QStringLiteral("VQ35SELECT00select 1")), QStringLiteral("VQ35SELECT01000000連線密碼錯誤"));
    EXPECT_EQ(loggedIn.login(), kLoggedIn);
    EXPECT_EQ(echoed.request(QStringLiteral("ECHOTCPCNT00")), QStringLiteral("ECHOTCPCNT00000000"));

    EXPECT_TRUE(idle.waitClosed(15000));
    EXPECT_TRUE(refused.waitClosed(15000));
    EXPECT_TRUE(eventuallyLogged(home, QStringLiteral("not logged in within 1 s, connection closed")));
    // Logged-in terminals stay, however long they are idle.
    QThread::msleep(1500);
    EXPECT_TRUE(loggedIn.isConnected());
    EXPECT_TRUE(echoed.isConnected());
    EXPECT_EQ(loggedIn.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));
}

TEST(ClientLimitsTest, TheConsoleWarnsWhileTheConnectionPasswordIsTheInstalledDefault) {
    const QString warning = QStringLiteral("the connection password is still the installed default");
    {
        TempHome home;
        ServerProcess server(home);
        ASSERT_TRUE(server.start());
        EXPECT_TRUE(server.errorOutput().contains(warning)) << server.errorOutput().toStdString();
    }
    TempHome home;
    home.writeFile(QStringLiteral("settings.ini"), "[Dorv/tcpsrv]\nLoginPWD=k7Q2x9\n");
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    EXPECT_FALSE(server.errorOutput().contains(warning));
}

}  // namespace
