// A network receipt printer that refuses connections for a while: its tickets are tried
// again and reach it in order, once each, while another printer prints on.
#include "loopback_printer.h"
#include "order_lines.h"
#include "order_server.h"

namespace {

class RawRetry : public OrderTest {
protected:
    QMap<QString, QString> kpSettings() const override {
        return {{QStringLiteral("PrintOrder"), QStringLiteral("COM3")},
                {QStringLiteral("KPrinterType"), QStringLiteral("LPT1")},
                {QStringLiteral("KPrintList"), QStringLiteral("Y")}};
    }
    void beforeLaunch() override {
        srv.home.setIni(QStringLiteral("PORTS"), QStringLiteral("COM3"),
                        QStringLiteral("tcp://127.0.0.1:%1").arg(printerPort.port()));
        srv.home.setIni(QStringLiteral("PORTS"), QStringLiteral("RetryFirstMs"), QStringLiteral("50"));
        srv.home.setIni(QStringLiteral("PORTS"), QStringLiteral("RetryLongestMs"), QStringLiteral("200"));
    }

    // Held for the test's life: refused until the printer listens on it.
    ReservedPort printerPort;
};

const ItemLine kRice{QStringLiteral("滷肉飯"), QStringLiteral("NM"), QStringLiteral("60"), QStringLiteral("1"),
                     QStringLiteral("60")};

TEST_P(RawRetry, ARefusingPrinterGetsEveryTicketInOrderOnceItAccepts) {
    const QStringList tables{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")};
    for (const QString& tbl : tables) {
        srv.nextSecond();
        ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QStringLiteral("3"), tbl, QStringLiteral("1"),
                                            QStringLiteral("60"), {kRice})),
                  QStringList{kAck});
    }
    ASSERT_TRUE(srv.consoleShows(QStringLiteral("連接埠無法使用:COM3")));
    // The kitchen printer does not wait for the order-ticket printer.
    const QByteArray kitchen = srv.portOutput(QStringLiteral("lpt1.out"), 3);
    EXPECT_EQ(kitchen.count(QByteArray("\x1Bi\x01", 3)), 3);

    LoopbackPrinter printer(printerPort);
    ASSERT_TRUE(printer.listening);
    const QList<QByteArray> tickets = printer.receive(int(tables.size()));
    ASSERT_EQ(tickets.size(), tables.size());
    for (int i = 0; i < tables.size(); ++i) {
        EXPECT_TRUE(tickets[i].contains((tables[i] + QStringLiteral(" - ")).toLatin1())) << i;
        for (int j = 0; j < tables.size(); ++j)
            if (j != i) EXPECT_FALSE(tickets[i].contains((tables[j] + QStringLiteral(" - ")).toLatin1())) << i << j;
    }
    // Nothing more arrives: every ticket was delivered once.
    EXPECT_FALSE(printer.more());
    EXPECT_TRUE(srv.home.readFile(QStringLiteral("tcpsrv.LOG")).contains("ticket for COM3 printed at attempt"));
}

TEST_P(RawRetry, AStopDoesNotWaitForADeadPrinter) {
    for (const QString& tbl : {QStringLiteral("D1"), QStringLiteral("D2")}) {
        srv.nextSecond();
        ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QStringLiteral("4"), tbl, QStringLiteral("1"),
                                            QStringLiteral("60"), {kRice})),
                  QStringList{kAck});
    }
    ASSERT_TRUE(srv.consoleShows(QStringLiteral("連接埠無法使用:COM3")));
    srv.client.close();
    srv.server.process().terminate();
    ASSERT_TRUE(srv.server.process().waitForFinished(20000));
    EXPECT_EQ(srv.server.process().exitStatus(), QProcess::NormalExit);
    // The tickets still waiting are named in the activity log and stay in the spool.
    const QString log = srv.home.readText(QStringLiteral("tcpsrv.LOG"));
    EXPECT_TRUE(log.contains(QStringLiteral("列印未完成, 程式結束:COM3 (tcp://127.0.0.1:%1) [2]").arg(printerPort.port())))
        << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Db, RawRetry, testing::Values(Backend::Sqlite), backendName);

}  // namespace
