/*
 * Exercises the port layer between the configuration and PrinterSink. Each test writes a
 * Big5-encoded [PORTS] section into a temporary program folder and reloads the ServerConfig. Port
 * names are then resolved through portDestination and portRoute to files, devices or TCP printers.
 * Tickets go to a single PrinterSink whose queue performs the initialisation wait and the writes.
 * Results are checked on the written file, on a local QTcpServer, on the ServerState status line,
 * and in the log files.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include "core/logs.h"
#include "core/server_config.h"
#include "core/server_state.h"
#include "core/text_codec.h"
#include "printing/printer_sink.h"
#include "printing/port_destination.h"

using namespace tcpsrv;

namespace {

// A program folder with its INI file, in which the PORTS section can be written.
class PortChannel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // No console is passed, so messages reach only tcpsrv.LOG and tcpsrv.ERR, which one test
        // reads back.
        setLogTargets(LogTargets{dir_.filePath(QStringLiteral("tcpsrv.LOG")), dir_.filePath(QStringLiteral("tcpsrv.ERR")),
                                 QStringLiteral("tcpsrv"), nullptr});
        sink_.setRetry(DeliveryRetry{.giveUpSeconds = 0});  // one attempt: these tests look at a single failure
    }
    void TearDown() override {
        // The sink is stopped before the log targets are cleared, so its queue is no longer
        // writing when they change.
        sink_.stop(20000);
        setLogTargets(LogTargets{});
    }
    // Rewrites the whole INI file on each call, so only the given lines configure ports. It must
    // run before destination, route, ready or deliver, which all dereference config_.
    void ports(const QString& lines) {
        QFile ini(dir_.filePath(QStringLiteral("tcpsrv.INI")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(encodeBig5(QStringLiteral("[PORTS]\r\n") + lines));
        ini.close();
        config_ = loadServerConfig(ConfigSources{.programFolder = dir_.path(),
                                                 .installFolder = QStringLiteral(TCPSRV_SOURCE_DIR "/tools")});
    }
    PortDestination destination(const QString& name) const { return portDestination(*config_, name); }
    PortRoute route(const QString& name) const { return portRoute(*config_, name); }
    bool ready(const QString& name) const { return isPortReady(route(name)); }
    void deliver(const QString& port, const QByteArray& body) {
        // Every ticket carries the same form name and the prefix bytes "\x1B@". The expected
        // outputs below show the destination receiving this prefix ahead of the body.
        sink_.deliver(RawTicket{QStringLiteral("frmTM88II_TM_LPTorder"), route(port), QByteArray("\x1B@"), body});
    }
    QString statusMsg() const { return state_.statusMsg.get(); }
    QByteArray readFile(const QString& name) {
        QFile f(dir_.filePath(name));
        // A missing file reads as an empty QByteArray.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
    std::shared_ptr<const ServerConfig> config_;
    ServerState state_;
    // Declared after state_, so state_ is constructed before the sink that holds it and destroyed
    // after it.
    PrinterSink sink_{state_};
};

TEST_F(PortChannel, PortNamesMapToDestinations) {
    // A relative path in the INI file resolves against the program folder; COM4's TCP address has
    // no port number.
    ports(QStringLiteral("LPT1=tickets/lpt1.txt\r\nCOM2=tcp://bar-printer:9100\r\nCOM3=/dev/usb/lp0\r\nCOM4=tcp://nohost\r\n"));
    struct Case { QString name; PortDestination::Kind kind; QString key; };
    // Names match case-insensitively (lpt1). LPT2 and COM1, which are not listed, map to default
    // device paths. Names that map to nothing give None with an empty key.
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
        const PortDestination d = destination(c.name);
        EXPECT_EQ(d.kind, c.kind) << c.name.toStdString();
        EXPECT_EQ(d.key(), c.key) << c.name.toStdString();
    }
}

TEST_F(PortChannel, IsPortReadyOpensTheDestination) {
    ports(QStringLiteral("LPT1=lpt1.txt\r\nLPT2=missing-folder/lpt2.txt\r\nCOM2=tcp://127.0.0.1:9\r\nCOM3=/dev/null\r\n"
                         "PRN=prn.txt\r\n"));
    EXPECT_TRUE(ready(QStringLiteral("LPT1")));
    EXPECT_TRUE(ready(QStringLiteral("lpt1")));
    EXPECT_FALSE(ready(QStringLiteral("LPT2")));
    EXPECT_TRUE(ready(QStringLiteral("COM2")));
    EXPECT_TRUE(ready(QStringLiteral("COM3")));
    EXPECT_FALSE(ready(QStringLiteral("PRN")));  // neither LPT nor COM
    // A UNC-style share name is not ready either.
    EXPECT_FALSE(ready(QStringLiteral("\\\\server\\printer")));
}

TEST_F(PortChannel, TicketsToOneFileNeverInterleave) {
    // Two port names share one file, and tickets alternate between them; InitWaitMs=1 keeps twenty
    // waits short.
    ports(QStringLiteral("LPT1=lpt1.txt\r\nCOM1=lpt1.txt\r\nInitWaitMs=1\r\n"));
    QByteArray expected;
    for (int i = 0; i < 20; ++i) {
        const QByteArray body = QByteArray(500, char('a' + i)) + "\r\n";
        deliver(i % 2 ? QStringLiteral("LPT1") : QStringLiteral("COM1"), body);
        expected += QByteArray("\x1B@") + body;
    }
    ASSERT_TRUE(sink_.waitIdle(10000));
    // The file must equal the concatenation in submission order, so each prefix and body lands
    // whole, with no mixing from the other port.
    EXPECT_EQ(readFile(QStringLiteral("lpt1.txt")), expected);
}

TEST_F(PortChannel, InitialisationWaitHappensInTheQueue) {
    ports(QStringLiteral("LPT1=lpt1.txt\r\n"));  // default wait of 0.5 s
    QElapsedTimer timer;
    timer.start();
    deliver(QStringLiteral("LPT1"), QByteArray("x"));
    // deliver only queues the ticket, but the write finishes no earlier than the 500 ms default
    // wait.
    EXPECT_LT(timer.elapsed(), 200);  // the caller does not wait
    ASSERT_TRUE(sink_.waitIdle(5000));
    EXPECT_GE(timer.elapsed(), 500);
    EXPECT_EQ(readFile(QStringLiteral("lpt1.txt")), QByteArray("\x1B@x"));
}

TEST_F(PortChannel, NetworkPrinterReceivesTheTicket) {
    QTcpServer printer;
    // Port 0 lets the system choose a free port.
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost, 0));
    ports(QStringLiteral("COM2=tcp://127.0.0.1:%1\r\nInitWaitMs=1\r\n").arg(printer.serverPort()));
    const QByteArray body = encodeBig5(QStringLiteral("點單> A1\r\n"));
    deliver(QStringLiteral("COM2"), body);
    ASSERT_TRUE(printer.waitForNewConnection(5000));
    QTcpSocket* peer = printer.nextPendingConnection();
    QByteArray received;
    while (peer->state() == QAbstractSocket::ConnectedState && peer->waitForReadyRead(3000)) received += peer->readAll();
    received += peer->readAll();
    EXPECT_EQ(received, QByteArray("\x1B@") + body);
    ASSERT_TRUE(sink_.waitIdle(5000));
    // A successful delivery leaves the status line empty.
    EXPECT_TRUE(statusMsg().isEmpty());
}

TEST_F(PortChannel, FailuresAreReportedOnTheStatusLineAndInTheLog) {
    // Takes a free port and closes it when probe goes out of scope, so a connection to it is
    // expected to be refused.
    const int closedPort = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    // /dev/full accepts the open but fails the write.
    ports(QStringLiteral("LPT1=/dev/full\r\nCOM2=tcp://127.0.0.1:%1\r\nInitWaitMs=1\r\n").arg(closedPort));

    deliver(QStringLiteral("LPT1"), QByteArray("body"));  // the device fails while writing
    ASSERT_TRUE(sink_.waitIdle(5000));
    EXPECT_EQ(statusMsg(), QStringLiteral("列印錯誤-> LPT1"));

    deliver(QStringLiteral("COM2"), QByteArray("body"));  // nobody listens
    ASSERT_TRUE(sink_.waitIdle(10000));
    EXPECT_EQ(statusMsg(), QStringLiteral("連接埠無法使用:COM2"));

    const QString log = decodeBig5(readFile(QStringLiteral("tcpsrv.LOG")));
    EXPECT_TRUE(log.contains(QStringLiteral("列印錯誤-> LPT1"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("連接埠無法使用:COM2"))) << log.toStdString();
    // tcpsrv.ERR must also name the ticket's form.
    EXPECT_TRUE(decodeBig5(readFile(QStringLiteral("tcpsrv.ERR"))).contains(QStringLiteral("frmTM88II_TM_LPTorder")));
}

TEST_F(PortChannel, NetworkPrinterThatDisappearsMidTicket) {
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost, 0));
    // The 4 MiB body and the 300 ms wait mean the peer is gone before the body write begins, so
    // that write fails rather than completing.
    ports(QStringLiteral("COM2=tcp://127.0.0.1:%1\r\nInitWaitMs=300\r\n").arg(printer.serverPort()));
    deliver(QStringLiteral("COM2"), QByteArray(4 * 1024 * 1024, 'x'));
    ASSERT_TRUE(printer.waitForNewConnection(5000));
    QTcpSocket* peer = printer.nextPendingConnection();
    ASSERT_TRUE(peer->waitForReadyRead(3000));  // the initialisation bytes
    peer->abort();                              // the printer goes away during the wait
    ASSERT_TRUE(sink_.waitIdle(20000));
    EXPECT_EQ(statusMsg(), QStringLiteral("列印錯誤-> COM2"));
}

}  // namespace
