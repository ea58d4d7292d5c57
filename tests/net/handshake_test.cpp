// The login kind text and the IP echo's updates of the store tables.
#include <gtest/gtest.h>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include "core/console.h"
#include "core/logs.h"
#include "test_runtime.h"
#include "net/handshake.h"
#include "net/reply_sink.h"
#include "net/request_context.h"
#include "server_process.h"
#include "wire_client.h"

namespace {

// Per the table, any case of a SQLOLEDB provider name counts as "SQL" and the Jet 4.0 provider as
// "JET". A main kind is followed by "4.4". A menu that opened appends "_" and its kind, but only
// for those two kinds. Other providers add nothing, so "MSDAORA" with a SQLOLEDB menu gives just
// "_SQL".
TEST(LoginKindTextTest, NamesTheKindsOfTheMainAndMenuDatabases) {
    struct Case {
        const char* main;
        bool menuOk;
        const char* menu;
        const char* text;
    };
    const Case cases[] = {
        {"SQLOLEDB.1", false, "", "SQL4.4"},
        {"sqloledb", true, "SQLOLEDB", "SQL4.4_SQL"},
        {"Microsoft.Jet.OLEDB.4.0", true, "SQLOLEDB.1", "JET4.4_SQL"},
        {"Microsoft.Jet.OLEDB.4.0", true, "Microsoft.Jet.OLEDB.4.0", "JET4.4_JET"},
        {"SQLOLEDB", false, "Microsoft.Jet.OLEDB.4.0", "SQL4.4"},  // a menu that did not open adds nothing
        {"PostgreSQL", true, "PostgreSQL", ""},
        {"MSDASQL", false, "", ""},
        {"MSDAORA", true, "SQLOLEDB", "_SQL"},
        {"SQLite", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main);
        EXPECT_EQ(tcpsrv::loginKindText(QString::fromUtf8(c.main), c.menuOk, QString::fromUtf8(c.menu)),
                  QString::fromUtf8(c.text));
    }
}

TEST(ServerInformationTest, AFailureIsReportedOnTheConsoleAndAnsweredWithoutText) {
    // The sink is told its client disconnected before the call, and the session is a
    // default-constructed DbSession.
    tcpsrv::ReplySink gone([](QByteArray) {});
    gone.disconnected();
    tcpsrv::DbSession db;
    TestRuntime test;
    // Logging is routed to the test console only around the call and reset before the assertions,
    // so the global targets do not keep pointing at this test's console after it goes out of
    // scope.
    tcpsrv::setLogTargets({QString(), QString(), QStringLiteral("tcpsrv"), &test.console});
    tcpsrv::RequestContext ctx{1, QStringLiteral("10.0.0.1"), QStringLiteral("00"), gone, db, test.runtime,
                               test.runtime.config(), test.runtime.service()};
    // Preset so the test can see that a failure clears the result rather than leaving old text.
    QString result = QStringLiteral("stale");
    EXPECT_FALSE(tcpsrv::MsglsInfo(ctx, QString(), result));
    tcpsrv::setLogTargets({});
    EXPECT_EQ(result, QString());
    EXPECT_EQ(test.console.takeBeeps(), 1);
    const auto notices = test.console.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].text.startsWith(QStringLiteral("處理程序: (fmTCPSrv_MsglsInfo)\r\n"))) << notices[0].text.toStdString();
}

// Reads the server's store file through the sqlite3 command-line tool, waiting up to 10 seconds. A
// missing row gives an empty string, which the tests read as "not updated".
QString sqlite(const TempHome& home, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {home.file(QStringLiteral("data/tcpsrv.db")), sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Each test gets its own home and server. server_ is declared after home_, so home_ is already
// constructed when server_ takes it.
class IpEchoTest : public ::testing::Test {
protected:
    // Kept out of SetUp so that a test can write INI settings into home_ before the server starts.
    void start() {
        ASSERT_TRUE(server_.start()) << server_.errorOutput().toStdString();
        ASSERT_TRUE(client_.connectTo(server_.port()));
    }
    QString storeIp() { return sqlite(home_, QStringLiteral("select ipaddr from Store where StoreID = '001'")); }
    QString customerIp() { return sqlite(home_, QStringLiteral("select IPAddr from custdata where Tel1 = '02-2345-6789'")); }

    TempHome home_;
    ServerProcess server_{home_};
    WireClient client_;
};

// Body "001" is taken as the store ID. Its Remark gets a yyyy/MM/dd HH:mm:ss stamp, the customer
// table is untouched, and the log records "<ip>-<store id>".
TEST_F(IpEchoTest, StoreIdOnlyUpdatesTheStore) {
    start();
    EXPECT_EQ(client_.request(QStringLiteral("ECHOTCPCNT00001")), QStringLiteral("ECHOTCPCNT00000000"));
    EXPECT_EQ(storeIp(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(sqlite(home_, QStringLiteral("select Remark from Store where StoreID = '001'"))
                    .contains(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))));
    EXPECT_EQ(customerIp(), QString());
    EXPECT_TRUE(home_.readText(QStringLiteral("tcpsrv.LOG")).contains(QStringLiteral("start ip echo 127.0.0.1-001")));
}

TEST_F(IpEchoTest, TwelveBlanksAndATelephoneUpdateOnlyTheCustomer) {
    start();
    // The store ID field is 12 characters wide (compare "001" plus nine blanks below). All blanks
    // there means only the telephone after it is used.
    EXPECT_EQ(client_.request(QStringLiteral("ECHOTCPCNT00            02-2345-6789")), QStringLiteral("ECHOTCPCNT00000000"));
    EXPECT_EQ(customerIp(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(storeIp(), QString());
}

TEST_F(IpEchoTest, AnApostropheInTheBodyStaysData) {
    start();
    // The whole text after "00" is matched as one store ID, so no row, not even '001', gets an
    // address.
    EXPECT_EQ(client_.request(QStringLiteral("ECHOTCPCNT00001' or '1'='1")), QStringLiteral("ECHOTCPCNT00000000"));
    EXPECT_EQ(storeIp(), QString());
}

TEST_F(IpEchoTest, NoUpdateStoreIpChangesNothingAndStillAnswers) {
    // Written before start() so the server reads it at launch; both updates are skipped, but the
    // echo still succeeds.
    home_.setIni(QStringLiteral("PARAM"), QStringLiteral("NoUpdateStoreIP"), QStringLiteral("Y"));
    start();
    EXPECT_EQ(client_.request(QStringLiteral("ECHOTCPCNT00001         02-2345-6789")), QStringLiteral("ECHOTCPCNT00000000"));
    EXPECT_EQ(storeIp(), QString());
    EXPECT_EQ(customerIp(), QString());
}

}  // namespace
