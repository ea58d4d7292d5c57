#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include "core/globals.h"
#include "core/server_state.h"
#include "core/text_codec.h"
#include "printing/delivery_queue.h"
#include "printing/port_destination.h"

using namespace tcpsrv;

namespace {

// A program folder with its INI file, in which the PORTS section can be written.
class PortChannel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        globals().programFolder = dir_.path();
        globals().IniFile = dir_.filePath(QStringLiteral("tcpsrv.INI"));
        globals().LogFile = dir_.filePath(QStringLiteral("tcpsrv.LOG"));
        globals().ErrFile = dir_.filePath(QStringLiteral("tcpsrv.ERR"));
        serverState().setStatusMsg(QString());
    }
    void ports(const QString& lines) {
        QFile ini(globals().IniFile);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(encodeBig5(QStringLiteral("[PORTS]\r\n") + lines));
    }
    QByteArray readFile(const QString& name) {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static RawTicket ticket(const QString& port, const QByteArray& body) {
        return RawTicket{QStringLiteral("frmTM88II_TM_LPTorder"), port, QByteArray("\x1B@"), body};
    }
    QTemporaryDir dir_;
};

TEST_F(PortChannel, PortNamesMapToDestinations) {
    ports(QStringLiteral("LPT1=tickets/lpt1.txt\r\nCOM2=tcp://bar-printer:9100\r\nCOM3=/dev/usb/lp0\r\nCOM4=tcp://nohost\r\n"));
    struct Case { QString name; PortDestination::Kind kind; QString key; };
    const Case cases[] = {
        {QStringLiteral("LPT1"), PortDestination::Kind::File, dir_.filePath(QStringLiteral("tickets/lpt1.txt"))},
        {QStringLiteral("lpt1"), PortDestination::Kind::File, dir_.filePath(QStringLiteral("tickets/lpt1.txt"))},
        {QStringLiteral("LPT2"), PortDestination::Kind::Device, QStringLiteral("/dev/lp1")},
        {QStringLiteral("COM1"), PortDestination::Kind::Device, QStringLiteral("/dev/ttyS0")},
        {QStringLiteral("COM2"), PortDestination::Kind::Tcp, QStringLiteral("tcp://bar-printer:9100")},
        {QStringLiteral("COM3"), PortDestination::Kind::Device, QStringLiteral("/dev/usb/lp0")},
        {QStringLiteral("COM4"), PortDestination::Kind::None, QString()},  // no port number
        {QStringLiteral("LPT3"), PortDestination::Kind::None, QString()},
        {QStringLiteral("EPSONTM"), PortDestination::Kind::None, QString()},
    };
    for (const Case& c : cases) {
        const PortDestination d = portDestination(c.name);
        EXPECT_EQ(d.kind, c.kind) << c.name.toStdString();
        EXPECT_EQ(d.key(), c.key) << c.name.toStdString();
    }
}

TEST_F(PortChannel, IsPortReadyOpensTheDestination) {
    ports(QStringLiteral("LPT1=lpt1.txt\r\nLPT2=missing-folder/lpt2.txt\r\nCOM2=tcp://127.0.0.1:9\r\nCOM3=/dev/null\r\n"
                         "PRN=prn.txt\r\n"));
    EXPECT_TRUE(IsPortReady(QStringLiteral("LPT1")));
    EXPECT_TRUE(IsPortReady(QStringLiteral("lpt1")));
    EXPECT_FALSE(IsPortReady(QStringLiteral("LPT2")));
    EXPECT_TRUE(IsPortReady(QStringLiteral("COM2")));
    EXPECT_TRUE(IsPortReady(QStringLiteral("COM3")));
    EXPECT_FALSE(IsPortReady(QStringLiteral("PRN")));  // neither LPT nor COM
    EXPECT_FALSE(IsPortReady(QStringLiteral("\\\\server\\printer")));
}

TEST_F(PortChannel, TicketsToOneFileNeverInterleave) {
    ports(QStringLiteral("LPT1=lpt1.txt\r\nCOM1=lpt1.txt\r\nInitWaitMs=1\r\n"));
    QByteArray expected;
    for (int i = 0; i < 20; ++i) {
        const QByteArray body = QByteArray(500, char('a' + i)) + "\r\n";
        deliverRawTicket(ticket(i % 2 ? QStringLiteral("LPT1") : QStringLiteral("COM1"), body));
        expected += QByteArray("\x1B@") + body;
    }
    ASSERT_TRUE(DeliveryQueue::instance().waitIdle(10000));
    EXPECT_EQ(readFile(QStringLiteral("lpt1.txt")), expected);
}

TEST_F(PortChannel, InitialisationWaitHappensInTheQueue) {
    ports(QStringLiteral("LPT1=lpt1.txt\r\n"));  // default wait of 0.5 s
    QElapsedTimer timer;
    timer.start();
    deliverRawTicket(ticket(QStringLiteral("LPT1"), QByteArray("x")));
    EXPECT_LT(timer.elapsed(), 200);  // the caller does not wait
    ASSERT_TRUE(DeliveryQueue::instance().waitIdle(5000));
    EXPECT_GE(timer.elapsed(), 500);
    EXPECT_EQ(readFile(QStringLiteral("lpt1.txt")), QByteArray("\x1B@x"));
}

TEST_F(PortChannel, NetworkPrinterReceivesTheTicket) {
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost, 0));
    ports(QStringLiteral("COM2=tcp://127.0.0.1:%1\r\nInitWaitMs=1\r\n").arg(printer.serverPort()));
    const QByteArray body = encodeBig5(QStringLiteral("點單> A1\r\n"));
    deliverRawTicket(ticket(QStringLiteral("COM2"), body));
    ASSERT_TRUE(printer.waitForNewConnection(5000));
    QTcpSocket* peer = printer.nextPendingConnection();
    QByteArray received;
    while (peer->state() == QAbstractSocket::ConnectedState && peer->waitForReadyRead(3000)) received += peer->readAll();
    received += peer->readAll();
    EXPECT_EQ(received, QByteArray("\x1B@") + body);
    ASSERT_TRUE(DeliveryQueue::instance().waitIdle(5000));
    EXPECT_TRUE(serverState().statusMsg().isEmpty());
}

TEST_F(PortChannel, FailuresAreReportedOnTheStatusLineAndInTheLog) {
    const int closedPort = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    ports(QStringLiteral("LPT1=/dev/full\r\nCOM2=tcp://127.0.0.1:%1\r\nInitWaitMs=1\r\n").arg(closedPort));

    deliverRawTicket(ticket(QStringLiteral("LPT1"), QByteArray("body")));  // the device fails while writing
    ASSERT_TRUE(DeliveryQueue::instance().waitIdle(5000));
    EXPECT_EQ(serverState().statusMsg(), QStringLiteral("列印錯誤-> LPT1"));

    deliverRawTicket(ticket(QStringLiteral("COM2"), QByteArray("body")));  // nobody listens
    ASSERT_TRUE(DeliveryQueue::instance().waitIdle(10000));
    EXPECT_EQ(serverState().statusMsg(), QStringLiteral("連接埠無法使用:COM2"));

    const QString log = decodeBig5(readFile(QStringLiteral("tcpsrv.LOG")));
    EXPECT_TRUE(log.contains(QStringLiteral("列印錯誤-> LPT1"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("連接埠無法使用:COM2"))) << log.toStdString();
    EXPECT_TRUE(decodeBig5(readFile(QStringLiteral("tcpsrv.ERR"))).contains(QStringLiteral("frmTM88II_TM_LPTorder")));
}

TEST_F(PortChannel, NetworkPrinterThatDisappearsMidTicket) {
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost, 0));
    ports(QStringLiteral("COM2=tcp://127.0.0.1:%1\r\nInitWaitMs=300\r\n").arg(printer.serverPort()));
    deliverRawTicket(ticket(QStringLiteral("COM2"), QByteArray(4 * 1024 * 1024, 'x')));
    ASSERT_TRUE(printer.waitForNewConnection(5000));
    QTcpSocket* peer = printer.nextPendingConnection();
    ASSERT_TRUE(peer->waitForReadyRead(3000));  // the initialisation bytes
    peer->abort();                              // the printer goes away during the wait
    ASSERT_TRUE(DeliveryQueue::instance().waitIdle(20000));
    EXPECT_EQ(serverState().statusMsg(), QStringLiteral("列印錯誤-> COM2"));
}

}  // namespace
