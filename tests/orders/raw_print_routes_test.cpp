// Printer set-up mistakes never fail an order: they are reported and the other tickets print.
#include "order_lines.h"
#include "order_server.h"

namespace {

// The order ticket is given a printer model name instead of a port, the kitchen station prints on
// LPT2, and the bar station prints on COM3. COM3 is mapped to a file under a subfolder, and the
// test expects that port to be logged as unusable.
class PrintSetupErrors : public OrderTest {
protected:
    void beforeLaunch() override {
        // This runs before the server starts, so the COM3 mapping is already in the INI file when
        // the server reads its ports.
        srv.home.setIni(QStringLiteral("PORTS"), QStringLiteral("COM3"), QStringLiteral("missing-folder/com3.out"));
    }
    QMap<QString, QString> kpSettings() const override {
        // PrintOrder holds a model name where a port is expected, and the console must report it
        // as a set-up error.
        return {{QStringLiteral("PrintOrder"), QStringLiteral("TM-88I")},
                {QStringLiteral("KPrinterType"), QStringLiteral("LPT2")},
                {QStringLiteral("KPrintList"), QStringLiteral("Y")},
                {QStringLiteral("BPrinterType"), QStringLiteral("COM3")},
                {QStringLiteral("BPrintList"), QStringLiteral("Y")}};
    }
};

TEST_P(PrintSetupErrors, UnknownKindAndPortNotReadyAreReportedAndTheOrderStands) {
    // The noodles keep the ItemLine defaults and land on the PK station, while the tea names PB in
    // its sixth field, as the KPort check below confirms.
    const ItemLine noodles{QStringLiteral("牛肉麵")};
    const ItemLine tea{QStringLiteral("紅茶"), QStringLiteral("NM"), QStringLiteral("30"), QStringLiteral("1"),
                       QStringLiteral("30"), QStringLiteral("PB")};
    // The order is acknowledged even though the order ticket and the bar ticket cannot be printed.
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("2"),
                                        QStringLiteral("130"), {noodles, tea})),
              QStringList{kAck});
    // the kitchen station still prints, the bar's port is not usable
    EXPECT_TRUE(fromBig5(srv.portOutput(QStringLiteral("lpt2.out"), 1)).contains(QStringLiteral("PK出菜單-0001")));
    // lpt1.out stays empty because the order ticket's printer kind is not a port.
    EXPECT_TRUE(srv.home.readFile(QStringLiteral("lpt1.out")).isEmpty());
    // Only the delivered station ticket gets a mark, so PK gets 0001 and PB stays blank. rowsWhen
    // waits for that state instead of reading the rows once.
    EXPECT_EQ(srv.rowsWhen(QStringLiteral("SELECT KPort, KPMark FROM ORDERI ORDER BY RNo"),
                           {QStringLiteral("PK|0001"), QStringLiteral("PB|")}),
              (QStringList{QStringLiteral("PK|0001"), QStringLiteral("PB|")}));
    // The console must name both failures: the bad printer kind, and the failed bar delivery
    // together with its order number.
    const QString console = srv.server.errorOutput();
    EXPECT_TRUE(console.contains(QStringLiteral("點單印表機型式設定錯誤:TM-88I"))) << console.toStdString();
    EXPECT_TRUE(console.contains(QStringLiteral("B廚房送廚失敗(吧檯), 點單號:A1-1"))) << console.toStdString();
    // The unusable port is also written to the activity log file.
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.LOG")).contains(QStringLiteral("連接埠無法使用:COM3")));
}

INSTANTIATE_TEST_SUITE_P(Db, PrintSetupErrors, testing::Values(Backend::Sqlite), backendName);

// The order ticket prints on LPT1 and the kitchen station ticket prints on LPT2.
class OrderTicketReadFailure : public OrderTest {
protected:
    QMap<QString, QString> kpSettings() const override {
        return {{QStringLiteral("PrintOrder"), QStringLiteral("LPT1")},
                {QStringLiteral("KPrinterType"), QStringLiteral("LPT2")},
                {QStringLiteral("KPrintList"), QStringLiteral("Y")}};
    }
};

// The closing lines cannot be read: the order ticket is not printed and the failure is
// logged under the ticket's name; the order and the station ticket stand.
TEST_P(OrderTicketReadFailure, ClosingLinesUnreadableSkipsTheTicketOnly) {
    // xxCODE is dropped before the order is sent. Reading the order ticket's closing lines then
    // fails, but storing the order and printing the station ticket do not depend on that table.
    srv.exec(QStringLiteral("DROP TABLE xxCODE"));
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("2"),
                                        QStringLiteral("100"), {ItemLine{QStringLiteral("牛肉麵")}})),
              QStringList{kAck});
    EXPECT_TRUE(fromBig5(srv.portOutput(QStringLiteral("lpt2.out"), 1)).contains(QStringLiteral("PK出菜單-0001")));
    EXPECT_TRUE(srv.home.readFile(QStringLiteral("lpt1.out")).isEmpty());
    // The error log names the routine of the order ticket, which tells this failure apart from one
    // in the station ticket.
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("frmTM88II_TM_LPTorder")));
    // The one ordered item is still stored even though its order ticket was skipped.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERI")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Db, OrderTicketReadFailure, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
