// Start-up, connection slots, automatic restart and the orderly end of the real server.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>
#include <memory>
#include <vector>
#include "pg_env.h"
#include "reserved_port.h"
#include "server_process.h"
#include "wire_client.h"

namespace {

std::vector<std::unique_ptr<WireClient>> connectMany(int port, int count) {
    std::vector<std::unique_ptr<WireClient>> clients;
    for (int i = 0; i < count; ++i) {
        auto c = std::make_unique<WireClient>();
        EXPECT_TRUE(c->connectTo(port));
        clients.push_back(std::move(c));
    }
    QThread::msleep(300);
    return clients;
}

// True when the connection is accepted and served (an ECHOTCPCNT answers without login).
bool served(WireClient& c) { return c.request(QStringLiteral("ECHOTCPCNT00"), 3000) == QStringLiteral("ECHOTCPCNT00000000"); }

TEST(ServiceTest, FirstStartWritesTheEchoDefaults) {
    TempHome home;
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    server.stop();
    const QString ini = home.readText(QStringLiteral("tcpsrv.INI"));
    EXPECT_TRUE(ini.contains(QStringLiteral("[ECHO]"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("PortNo=1777")));
    EXPECT_TRUE(ini.contains(QStringLiteral("Password=4826")));
    EXPECT_TRUE(ini.contains(QStringLiteral("CycleTime=60")));
}

TEST(ServiceTest, MaxClientsThatIsNotAPositiveNumberGives32Slots) {
    for (const QString& value : {QStringLiteral("0"), QStringLiteral("abc")}) {
        SCOPED_TRACE(value.toStdString());
        TempHome home;
        home.setIni(QStringLiteral("PARAM"), QStringLiteral("MaxClients"), value);
        ServerProcess server(home);
        ASSERT_TRUE(server.start());
        auto clients = connectMany(server.port(), 32);
        for (auto& c : clients) EXPECT_TRUE(served(*c));
        WireClient refused;
        ASSERT_TRUE(refused.connectTo(server.port()));
        EXPECT_TRUE(refused.waitClosed(3000));
        QThread::msleep(200);
        EXPECT_TRUE(home.readText(QStringLiteral("tcpsrv.LOG")).contains(QStringLiteral("超過最大連線數, 拒絕連線要求")));
    }
}

TEST(ServiceTest, AFreedSlotIsReusedAndTheCountFollowsEveryDisconnect) {
    TempHome home;
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("MaxClients"), QStringLiteral("8"));
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    // Three rounds of filling two slots and dropping them: a leaked count would trip the
    // automatic restart (more than 8 - 5 = 3 counted connections after a close).
    for (int round = 0; round < 3; ++round) {
        auto clients = connectMany(server.port(), 2);
        for (auto& c : clients) EXPECT_TRUE(served(*c));
        clients.clear();
        QThread::msleep(200);
    }
    auto clients = connectMany(server.port(), 8);
    for (auto& c : clients) EXPECT_TRUE(served(*c));
    const QString log = server.errorOutput();
    EXPECT_FALSE(log.contains(QStringLiteral("程式自動重啟"))) << log.toStdString();
}

// The automatic restart is for a count that no longer matches the slots; a full house of
// terminals is no reason to drop everyone.
TEST(ServiceTest, ACloseWithEverySlotBusyLeavesTheOthersConnected) {
    TempHome home;
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("MaxClients"), QStringLiteral("32"));
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    auto clients = connectMany(server.port(), 32);
    for (auto& c : clients) ASSERT_EQ(c->login(), QStringLiteral("VQ35TCPCNT00000000"));
    clients.front()->close();
    clients.erase(clients.begin());
    QThread::msleep(300);
    for (auto& c : clients) {
        EXPECT_EQ(c->request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));
        EXPECT_TRUE(c->isConnected());
    }
    const QString log = server.errorOutput();
    EXPECT_TRUE(log.contains(QStringLiteral("Connection closed"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("程式自動重啟"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Server ShutDown"))) << log.toStdString();
    // The freed slot takes a new terminal.
    WireClient next;
    ASSERT_TRUE(next.connectTo(server.port()));
    EXPECT_EQ(next.login(), QStringLiteral("VQ35TCPCNT00000000"));
}

TEST(ServiceTest, UnreachableDatabaseKeepsThePortClosedAndHidesThePassword) {
    TempHome home;
    const ReservedPort deadPort;  // held, so no other test can answer in its place
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("GCNT"),
                QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1;Port=%1;Initial Catalog=x;User ID=u;Password=s3cret")
                    .arg(deadPort.port()));
    ServerProcess server(home);
    ASSERT_TRUE(server.launch());
    EXPECT_FALSE(server.waitListening(3000));
    const QString log = server.errorOutput();
    EXPECT_TRUE(log.contains(QStringLiteral("\terror\tSTART\t連線失敗:"))) << log.toStdString();
    // The database's own text says why.
    EXPECT_TRUE(log.contains(QStringLiteral(" (reason: "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("30秒後重試.")));
    EXPECT_FALSE(log.contains(QStringLiteral("s3cret")));
    QThread::msleep(200);
    for (const QString& file : {QStringLiteral("tcpsrv.LOG"), QStringLiteral("tcpsrv.ERR")})
        EXPECT_FALSE(home.readText(file).contains(QStringLiteral("s3cret"))) << file.toStdString();
}

// Headless, the second instance says why it ends (status 4); the windowed one stays
// silent (service_tests: StartupFailures).
TEST(ServiceTest, ASecondHeadlessInstanceOnTheSameFolderSaysWhyItEnds) {
    TempHome home;
    ServerProcess first(home);
    ASSERT_TRUE(first.start());
    QProcess second;
    second.start(QStringLiteral(TCPSRV_BINARY), {QStringLiteral("--home"), home.path(), QStringLiteral("--headless"),
                                                  QStringLiteral("--start-delay"), QStringLiteral("0")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 4);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError())
                    .startsWith(QStringLiteral("tcpsrv: error: another tcpsrv is running on the program folder ")));
    EXPECT_TRUE(first.running());
}

TEST(ServiceTest, OrderlyEndNotifiesClientsAndStoresThePasswordHashed) {
    TempHome home;
    // A legacy clear password in the settings store is accepted in any case...
    home.writeFile(QStringLiteral("settings.ini"), "[Dorv/tcpsrv]\nLoginPWD=abc\n");
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    EXPECT_EQ(client.login(QStringLiteral("ABC")), QStringLiteral("VQ35TCPCNT00000000"));
    server.process().terminate();
    EXPECT_EQ(client.readReply(), QStringLiteral("VQ35TCPCLS00000000"));
    ASSERT_TRUE(server.process().waitForFinished(10000));
    // ...and rewritten hashed when it is saved.
    const QString stored = QString::fromUtf8(home.readFile(QStringLiteral("settings.ini")));
    EXPECT_FALSE(stored.contains(QStringLiteral("LoginPWD=abc"), Qt::CaseInsensitive)) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("LoginPWD=pbkdf2-sha256$"))) << stored.toStdString();
    ServerProcess again(home);
    ASSERT_TRUE(again.start());
    WireClient next;
    ASSERT_TRUE(next.connectTo(again.port()));
    EXPECT_EQ(next.login(QStringLiteral("abc")), QStringLiteral("VQ35TCPCNT00000000"));
}

class PostgresServiceTest : public ::testing::TestWithParam<bool> {};

TEST_P(PostgresServiceTest, KindTextAndRowCountsOnPostgres) {
    const PgEnv env = pgEnv();
    REQUIRE_PG(env);
    const bool odbc = GetParam();
    const QString db = odbc ? QStringLiteral("tcpsrv_net_odbc") : QStringLiteral("tcpsrv_net_pq");
    QString error;
    ASSERT_TRUE(env.recreateDatabase(db, {}, &error)) << error.toStdString();
    TempHome home;
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("GCNT"), odbc ? env.odbcString(db) : env.oleDbString(db));
    ServerProcess server(home);
    ASSERT_TRUE(server.start()) << server.errorOutput().toStdString();
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    // PostgreSQL is neither SQL Server nor Jet; without VQSQL in the string the menu
    // database is the main one, which is no SQL Server either.
    EXPECT_EQ(client.login(), QStringLiteral("VQ35TCPCNT00000000"));
    // libpq tells no row count for a command (-1); psqlODBC reports 0.
    EXPECT_EQ(client.request(QStringLiteral("VQ35SERVER00create table t (a int)")),
              odbc ? QStringLiteral("VQ35SERVER00000000") : QStringLiteral("VQ35SERVER00-00001"));
    EXPECT_EQ(client.request(QStringLiteral("VQ35SERVER00insert into t values (1),(2),(3)")),
              QStringLiteral("VQ35SERVER00000003"));
    EXPECT_EQ(client.request(QStringLiteral("VQ35SERVER04update t set a = a * 2")), QStringLiteral("VQ35SERVER00000003"));
    const QString failed = client.request(QStringLiteral("VQ35SERVER00update nowhere set a = 1"));
    EXPECT_TRUE(failed.startsWith(QStringLiteral("VQ35SERVER07000000"))) << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("nowhere"))) << failed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, PostgresServiceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Odbc" : "Libpq"; });

}  // namespace
