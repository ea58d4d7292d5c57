// What the operator reads: console lines with a severity word and the reason of a failure,
// log files that stay Big5, an INI file saved in UTF-8 read as such with one warning.
#include <gtest/gtest.h>

#include "reserved_port.h"
#include "server_process.h"
#include "temp_home.h"
#include "wire_client.h"

namespace {

const QString kOrder = QStringLiteral(
    "VQ35ORDERB001\t1\tA1\t2\t120\tU01\tP01;A1\t1\t酸辣湯\tNM\t120\t1\t120\t1\t\tPK\tP01\t\t\tI1\tK1");

TEST(ReadableLogs, AWrongPasswordIsAnErrorLineWithItsReason) {
    TempHome home;
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    EXPECT_EQ(client.login(QStringLiteral("WRONG")), QStringLiteral("VQ35TCPCNT01000000連線密碼錯誤"));
    EXPECT_TRUE(server.waitForErrorOutput(QStringLiteral("\terror\t127.0.0.1(1)\tGetMsg Error(SendData): (reason: wrong connection password)")))
        << server.errorOutput().toStdString();
    // A request before any login is refused for its own reason.
    WireClient other;
    ASSERT_TRUE(other.connectTo(server.port()));
    EXPECT_EQ(other.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV01000000連線密碼錯誤"));
    EXPECT_TRUE(server.waitForErrorOutput(QStringLiteral("\terror\t127.0.0.1(2)\tGetMsg Error(SendData): (reason: not logged in")))
        << server.errorOutput().toStdString();
    // Ordinary rows are info.
    EXPECT_TRUE(server.errorOutput().contains(QStringLiteral("\tinfo\t要求連線\tRequest id:")));
}

// A network receipt printer that does not answer: the status line says why.
TEST(ReadableLogs, APrinterFailureIsAnErrorLineWithItsReason) {
    TempHome home;
    const ReservedPort deadPrinter;  // held, so no other test can answer in its place
    home.setIni(QStringLiteral("PORTS"), QStringLiteral("LPT1"), QStringLiteral("tcp://127.0.0.1:%1").arg(deadPrinter.port()));
    home.setIni(QStringLiteral("PORTS"), QStringLiteral("InitWaitMs"), QStringLiteral("0"));
    home.setIni(QStringLiteral("PORTS"), QStringLiteral("RetryGiveUpSeconds"), QStringLiteral("0"));
    home.writeFile(QStringLiteral("settings.ini"), "[VQ3/KP]\nKPrinterType=LPT1\nKPrintList=Y\n");
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    client.login();
    client.send(kOrder);
    ASSERT_EQ(client.readReply(), QStringLiteral("VQ35SELECT00000000"));
    ASSERT_TRUE(server.waitForErrorOutput(QStringLiteral("\terror\tSTATUS\t連接埠無法使用:LPT1 (reason: ")))
        << server.errorOutput().toStdString();
    EXPECT_TRUE(server.waitForErrorOutput(QStringLiteral("\terror\tPRINTER\tLPT1 "))) << server.errorOutput().toStdString();
}

// The activity log keeps its Big5 bytes and CR LF whatever the console shows.
TEST(ReadableLogs, TheActivityLogStaysBig5WithCrLf) {
    TempHome home;
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    client.login();
    client.close();
    server.stop();
    const QByteArray log = home.readFile(QStringLiteral("tcpsrv.LOG"));
    EXPECT_TRUE(log.contains(toBig5(QStringLiteral(" => 要求連線，ID:")))) << log.toStdString();
    EXPECT_TRUE(log.contains("\r\n"));
    EXPECT_FALSE(log.contains(QStringLiteral("要求連線").toUtf8()));
}

TEST(ReadableLogs, AnIniFileSavedInUtf8IsReadAsUtf8WithOneWarning) {
    struct Case {
        const char* name;
        QByteArray bom;
        QString warning;
    };
    const Case cases[] = {
        {"without byte-order mark", QByteArray(), QStringLiteral("tcpsrv.INI is saved in UTF-8: read as UTF-8")},
        {"with byte-order mark", QByteArray("\xEF\xBB\xBF"),
         QStringLiteral("tcpsrv.INI is saved in UTF-8 (with a byte-order mark): read as UTF-8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const int port = ServerProcess::freePort();
        // [PARAM] on the first line: behind a byte-order mark it must still be a section.
        home.writeFile(QStringLiteral("tcpsrv.INI"),
                       c.bom + QStringLiteral("[PARAM]\r\nPORTNO=%1\r\nAPName=測試餐廳\r\n[PORTS]\r\nLPT1=出單.out\r\n"
                                              "InitWaitMs=0\r\n")
                                   .arg(port)
                                   .toUtf8());
        home.writeFile(QStringLiteral("settings.ini"), "[VQ3/KP]\nKPrinterType=LPT1\nKPrintList=Y\n");
        ServerProcess server(home);
        ASSERT_TRUE(server.start({}, port)) << server.errorOutput().toStdString();
        // The Chinese file name of the port is read right: the kitchen list lands in it.
        WireClient client;
        ASSERT_TRUE(client.connectTo(port));
        ASSERT_EQ(client.login(), QStringLiteral("VQ35TCPCNT00000000"));
        client.send(kOrder);
        ASSERT_EQ(client.readReply(), QStringLiteral("VQ35SELECT00000000"));
        EXPECT_TRUE(home.waitForText(QStringLiteral("出單.out"), QStringLiteral("PK出菜單"))) << server.errorOutput().toStdString();
        const QString log = server.errorOutput();
        EXPECT_EQ(log.count(QStringLiteral("\twarning\tPARAM\t") + c.warning), 1) << log.toStdString();
        EXPECT_EQ(log.split(QLatin1Char('\n')).filter(QStringLiteral("UTF-8")).size(), 1) << log.toStdString();
        server.stop();
        // The defaults the server writes back (section ECHO) keep the file UTF-8 and its mark.
        const QByteArray ini = home.readFile(QStringLiteral("tcpsrv.INI"));
        EXPECT_TRUE(ini.startsWith(c.bom + "[PARAM]\r\n")) << ini.toStdString();
        EXPECT_TRUE(ini.contains(QStringLiteral("APName=測試餐廳\r\n").toUtf8()));
        EXPECT_TRUE(ini.contains("[ECHO]\r\n"));
    }
}

}  // namespace
