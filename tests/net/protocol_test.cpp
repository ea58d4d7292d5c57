// The envelope, password, length and system-code tests, dispatch and fixed replies,
// checked end to end against the real server.
#include <gtest/gtest.h>
#include <QThread>
#include "server_process.h"
#include "qstring_printer.h"
#include "wire_client.h"

namespace {

const QString kEtx = QString(QChar(3));

// One server runs for the whole suite, so tables created by one test remain for the others. Login
// state belongs to a connection, and SetUp gives each test a fresh client_.
class ProtocolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home_ = new TempHome;
        server_ = new ServerProcess(*home_);
        ASSERT_TRUE(server_->start()) << server_->errorOutput().toStdString();
    }
    static void TearDownTestSuite() {
        // The server is deleted before the home it was built on.
        delete server_;
        delete home_;
    }
    void SetUp() override { ASSERT_TRUE(client_.connectTo(server_->port())); }

    static TempHome* home_;
    static ServerProcess* server_;
    WireClient client_;
};
TempHome* ProtocolTest::home_ = nullptr;
ServerProcess* ProtocolTest::server_ = nullptr;

TEST_F(ProtocolTest, LoginAnswersWithTheDatabaseKindText) {
    // The embedded database is neither SQL Server nor a Jet file: the reply ends after the count.
    EXPECT_EQ(client_.login(QStringLiteral("4826")), QStringLiteral("VQ35TCPCNT00000000"));
}

TEST_F(ProtocolTest, RefusalsBeforeAndAfterLogin) {
    struct Case {
        const char* name;
        bool login;
        QString request;
        QString reply;
    };
    // A reply is the header as sent (first 10 characters), a two-digit status, "000000" and text.
    // The statuses here are 01 password, 02 format, 04 system code and 05 unknown type. The
    // password check comes first: a SELECT before login gets 01. An empty request has no header,
    // so its reply starts with the status. The system code is compared case-sensitively, and
    // eleven characters are too short.
    const Case cases[] = {
        {"select before login", false, QStringLiteral("VQ35SELECT00select * from xxPARAM"),
         QStringLiteral("VQ35SELECT01000000連線密碼錯誤")},
        {"empty request before login", false, QString(), QStringLiteral("01000000連線密碼錯誤")},
        {"wrong password", false, QStringLiteral("VQ35TCPCNT00wrong"), QStringLiteral("VQ35TCPCNT01000000連線密碼錯誤")},
        {"header only", true, QStringLiteral("VQ35SELECT"), QStringLiteral("VQ35SELECT02000000訊息格式錯誤")},
        {"eleven characters", true, QStringLiteral("VQ35SELECT0"), QStringLiteral("VQ35SELECT02000000訊息格式錯誤")},
        {"empty request", true, QString(), QStringLiteral("02000000訊息格式錯誤")},
        {"system code in lower case", true, QStringLiteral("vq35SELECT00select 1 from xxPARAM"),
         QStringLiteral("vq35SELECT04000000系統代號錯誤")},
        {"unknown type", true, QStringLiteral("VQ35ABCDEF00body"), QStringLiteral("VQ35ABCDEF05000000未知的訊息類型")},
        {"unknown type keeps its case", true, QStringLiteral("VQ35abcdef00body"),
         QStringLiteral("VQ35abcdef05000000未知的訊息類型")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh connection per case, so a login in one case cannot carry into the next.
        WireClient client;
        ASSERT_TRUE(client.connectTo(server_->port()));
        if (c.login) ASSERT_EQ(client.login(), QStringLiteral("VQ35TCPCNT00000000"));
        EXPECT_EQ(client.request(c.request), c.reply);
    }
}

TEST_F(ProtocolTest, PasswordIsCaseInsensitiveAndAWrongOneLogsOut) {
    // The factory password is digits; the comparison upper-cases both sides.
    EXPECT_EQ(client_.login(QStringLiteral("4826")), QStringLiteral("VQ35TCPCNT00000000"));
    EXPECT_EQ(client_.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));
    // A wrong password on a logged-in connection logs it out, which is why the echo after it is
    // refused with 01.
    EXPECT_EQ(client_.login(QStringLiteral("nope")), QStringLiteral("VQ35TCPCNT01000000連線密碼錯誤"));
    EXPECT_EQ(client_.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV01000000連線密碼錯誤"));
}

TEST_F(ProtocolTest, TypeIsMatchedInAnyCaseAndFailureRepliesEchoTheHeader) {
    ASSERT_EQ(client_.login(), QStringLiteral("VQ35TCPCNT00000000"));
    EXPECT_EQ(client_.request(QStringLiteral("VQ35echosv00")), QStringLiteral("VQ35echosv00000000127.0.0.1"));
    // SERVER with a failing statement: the failure reply keeps the type as written.
    const QString reply = client_.request(QStringLiteral("VQ35server00update no_such_table set x = 1"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("VQ35server07000000"))) << reply.toStdString();
    // More than the 18 fixed characters means the failure reply carries error text after the
    // count.
    EXPECT_GT(reply.size(), 18);
}

TEST_F(ProtocolTest, LoginWithTheRightPasswordAndAWrongSystemCodeStillLogsIn) {
    // The reply refuses the system code, yet the password was accepted: the echo below succeeds
    // without another login.
    EXPECT_EQ(client_.request(QStringLiteral("XXXXTCPCNT004826")), QStringLiteral("XXXXTCPCNT04000000系統代號錯誤"));
    EXPECT_EQ(client_.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));
}

TEST_F(ProtocolTest, IpEchoNeedsNoLogin) {
    EXPECT_EQ(client_.request(QStringLiteral("ECHOTCPCNT00")), QStringLiteral("ECHOTCPCNT00000000"));
    // The type matches in any case, but unlike the failure replies this answer spells TCPCNT in
    // upper case.
    EXPECT_EQ(client_.request(QStringLiteral("ECHOtcpcnt00S001        0912345678")), QStringLiteral("ECHOTCPCNT00000000"));
}

TEST_F(ProtocolTest, RequestSplitAcrossPiecesRunsOnceWhenTheTerminatorArrives) {
    ASSERT_EQ(client_.login(), QStringLiteral("VQ35TCPCNT00000000"));
    const QByteArray request = toBig5(QStringLiteral("VQ35ECHOSV00")) + QByteArray(1, '\x03');
    // Pieces of 3, 5 and the remaining bytes. silentFor shows that no reply comes before the
    // terminator, and exactly one comes after it.
    client_.sendRaw(request.left(3));
    EXPECT_TRUE(client_.silentFor(200));
    client_.sendRaw(request.mid(3, 5));
    EXPECT_TRUE(client_.silentFor(200));
    client_.sendRaw(request.mid(8));
    EXPECT_EQ(client_.readReply(), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));
    EXPECT_TRUE(client_.silentFor(300));
}

TEST_F(ProtocolTest, EveryRequestOfAPacketRunsInOrder) {
    QByteArray packet;
    // The login comes first in the packet, so the requests after it run logged in.
    for (const QString& r : {QStringLiteral("VQ35TCPCNT004826"), QStringLiteral("VQ35ECHOSV00"),
                             QStringLiteral("VQ35ABCDEF00"), QStringLiteral("VQ35LSINFO00")})
        packet += toBig5(r) + QByteArray(1, '\x03');
    packet += toBig5(QStringLiteral("VQ35ECH"));  // the start of a further request stays queued
    client_.sendRaw(packet);
    EXPECT_EQ(client_.readReply(), QStringLiteral("VQ35TCPCNT00000000"));
    EXPECT_EQ(client_.readReply(), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));
    EXPECT_EQ(client_.readReply(), QStringLiteral("VQ35ABCDEF05000000未知的訊息類型"));
    EXPECT_TRUE(client_.readReply().startsWith(QStringLiteral("VQ35LSINFO00000000Computer Name :")));
    // Completes the queued "VQ35ECH" into "VQ35ECHOSV00".
    client_.sendRaw(toBig5(QStringLiteral("OSV00")) + QByteArray(1, '\x03'));
    EXPECT_EQ(client_.readReply(), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));
}

TEST_F(ProtocolTest, ServerInformationHasFourLines) {
    ASSERT_EQ(client_.login(), QStringLiteral("VQ35TCPCNT00000000"));
    const QString reply = client_.request(QStringLiteral("VQ35LSINFO00"));
    ASSERT_TRUE(reply.startsWith(QStringLiteral("VQ35LSINFO00000000"))) << reply.toStdString();
    // After the 18-character prefix, the text is split on CRLF; the last line has an empty value.
    const QStringList lines = reply.mid(18).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Computer Name :")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("IP :")));
    EXPECT_EQ(lines[2], QStringLiteral("Version :4.4"));
    EXPECT_EQ(lines[3], QStringLiteral("ShutDownTime :"));
}

TEST_F(ProtocolTest, ServerRequestReportsRowsAffected) {
    ASSERT_EQ(client_.login(), QStringLiteral("VQ35TCPCNT00000000"));
    ASSERT_EQ(client_.request(QStringLiteral("VQ35SERVER00create table t3 (a int)")).left(12), QStringLiteral("VQ35SERVER00"));
    ASSERT_EQ(client_.request(QStringLiteral("VQ35SERVER00insert into t3 values (1),(2),(3)")),
              QStringLiteral("VQ35SERVER00000003"));
    // Trace: the insert gives 1,2,3; the update makes them 2,3,4 (3 rows); the delete removes the
    // 4 (1 row); sub-code 04 then updates the 2 rows left.
    EXPECT_EQ(client_.request(QStringLiteral("VQ35SERVER00update t3 set a = a + 1")), QStringLiteral("VQ35SERVER00000003"));
    EXPECT_EQ(client_.request(QStringLiteral("VQ35SERVER00delete from t3 where a = 4")), QStringLiteral("VQ35SERVER00000001"));
    // On the embedded default the menu database is the embedded file itself.
    EXPECT_EQ(client_.request(QStringLiteral("VQ35SERVER04update t3 set a = 1")), QStringLiteral("VQ35SERVER00000002"));
}

TEST_F(ProtocolTest, InvalidBig5BytesDoNotHurtTheServer) {
    ASSERT_EQ(client_.login(), QStringLiteral("VQ35TCPCNT00000000"));
    // 0xff 0xff 0x81 is not valid Big5; the type is still read as ABCDEF (status 05), and the
    // connection stays usable.
    client_.sendRaw(QByteArray("VQ35ABCDEF00\xff\xff\x81", 15) + QByteArray(1, '\x03'));
    const QString reply = client_.readReply();
    EXPECT_TRUE(reply.startsWith(QStringLiteral("VQ35ABCDEF05000000"))) << reply.toStdString();
    EXPECT_EQ(client_.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));
}

TEST_F(ProtocolTest, ANewClientDoesNotInheritTheLoginOfItsSlot) {
    {
        WireClient first;
        ASSERT_TRUE(first.connectTo(server_->port()));
        ASSERT_EQ(first.login(), QStringLiteral("VQ35TCPCNT00000000"));
        first.close();
    }
    client_.close();
    // Gives the server time to see both closes before the next connection arrives.
    QThread::msleep(300);
    WireClient second;
    ASSERT_TRUE(second.connectTo(server_->port()));
    EXPECT_EQ(second.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV01000000連線密碼錯誤"));
}

TEST_F(ProtocolTest, AnOversizedRequestDisconnectsOnlyThatClient) {
    WireClient other;
    ASSERT_TRUE(other.connectTo(server_->port()));
    ASSERT_EQ(other.login(), QStringLiteral("VQ35TCPCNT00000000"));
    const QByteArray chunk(1024 * 1024, 'x');
    // Up to 17 chunks of 1 MiB with no terminator, stopping early once the server has closed the
    // connection.
    for (int i = 0; i < 17 && client_.isConnected(); ++i) client_.sendRaw(chunk);
    EXPECT_TRUE(client_.waitClosed(10000));
    EXPECT_EQ(other.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));
}

}  // namespace

namespace {

// In debug log mode every request is shown, except the password a request carries.
TEST(DebugLogTest, RequestsAreShownWithoutTheirPasswords) {
    TempHome home;
    ServerProcess server(home);
    ASSERT_TRUE(server.start({QStringLiteral("--debug")})) << server.errorOutput().toStdString();
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    EXPECT_EQ(client.login(QStringLiteral("4826")), QStringLiteral("VQ35TCPCNT00000000"));
    client.request(QStringLiteral("VQ35ECHOSV00"));
    client.request(QStringLiteral("VQ35FTPGET00HOST,REG,SECRETFTPPW,x.txt"));
    const QString log = server.errorOutput();
    // The 12 is the length of "VQ35ECHOSV00".
    EXPECT_TRUE(log.contains(QStringLiteral("GetMSG(12):VQ35ECHOSV00"))) << log.toStdString();
    // The password 4826 shows as four asterisks after the header.
    EXPECT_TRUE(log.contains(QStringLiteral("VQ35TCPCNT00****"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("4826"))) << log.toStdString();
    // The FTPGET body carries a password too, and it is hidden in the same way.
    EXPECT_FALSE(log.contains(QStringLiteral("SECRETFTPPW"))) << log.toStdString();
}

}  // namespace
