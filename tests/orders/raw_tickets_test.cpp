// Receipt printer tickets as the printer receives them, byte for byte: order requests and
// returns printed to port files and to a network printer on the loopback interface.
#include <QDate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include "order_lines.h"
#include "raw_bytes.h"
#include "order_server.h"

namespace {

// Fixture for a dine-in order whose tickets go to three places: the order ticket to LPT1, the PK
// station to LPT2 and the PB station to COM1, which the INI points at a TCP server on loopback
// that receives the bytes.
class DineInTickets : public OrderTest {
protected:
    // Runs before the server starts, because the PORTS entry for COM1 must already hold the port.
    // Listening on port 0 lets the system pick a free port, which serverPort() then reports.
    void beforeLaunch() override {
        ASSERT_TRUE(printer.listen(QHostAddress::LocalHost, 0));
        srv.home.setIni(QStringLiteral("PORTS"), QStringLiteral("COM1"),
                        QStringLiteral("tcp://127.0.0.1:%1").arg(printer.serverPort()));
    }
    // KPrintList and KPrintItem give the LPT2 station a list ticket plus one ticket per item. The
    // B station has only BPrintList, so COM1 gets just the list. chkPrintOrderTotal is why the
    // order ticket below carries a subtotal line.
    QMap<QString, QString> kpSettings() const override {
        return {{QStringLiteral("PrintOrder"), QStringLiteral("LPT1")},
                {QStringLiteral("KPrinterType"), QStringLiteral("LPT2")},
                {QStringLiteral("KPrintList"), QStringLiteral("Y")},
                {QStringLiteral("KPrintItem"), QStringLiteral("Y")},
                {QStringLiteral("BPrinterType"), QStringLiteral("COM1")},
                {QStringLiteral("BPrintList"), QStringLiteral("Y")},
                {QStringLiteral("chkPrintOrderTotal"), QStringLiteral("Y")}};
    }
    // Waits up to 10 s for the server to connect, then reads until the peer disconnects or stays
    // silent for 5 s. The last readAll collects bytes that arrived together with the disconnect.
    // With no connection it returns an empty array, so expectBytes fails instead of reading
    // through a null socket.
    QByteArray receivedByPrinter() {
        if (!printer.waitForNewConnection(10000)) return {};
        QTcpSocket* peer = printer.nextPendingConnection();
        QByteArray bytes;
        while (peer->state() == QAbstractSocket::ConnectedState && peer->waitForReadyRead(5000)) bytes += peer->readAll();
        return bytes + peer->readAll();
    }
    // Receives whatever the server prints to COM1.
    QTcpServer printer;
};

// The items are: a plain line; a line with a price caption and a remark; an A1 line printed
// indented in parentheses; and two lines with PB as their sixth field, which go to the B station
// instead of PK.
TEST_P(DineInTickets, OrderTicketAndBothStations) {
    ItemLine chicken{QStringLiteral("宮保雞丁"), QStringLiteral("NM"), QStringLiteral("180"), QStringLiteral("1"),
                     QStringLiteral("180")};
    ItemLine soup{QStringLiteral("酸辣湯"), QStringLiteral("NM"), QStringLiteral("80"), QStringLiteral("2"),
                  QStringLiteral("160")};
    soup.priceCap = QStringLiteral("大");
    soup.remark = QStringLiteral("少辣");
    ItemLine egg{QStringLiteral("加蛋"), QStringLiteral("A1"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("10")};
    ItemLine pizza{QStringLiteral("超級無敵豪華海鮮總匯披薩餅乾"), QStringLiteral("NM"), QStringLiteral("100"),
                   QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("PB")};
    ItemLine coffee{QStringLiteral("招待咖啡"), QStringLiteral("NM"), QStringLiteral("50"), QStringLiteral("1"),
                    QStringLiteral("0"), QStringLiteral("PB")};
    coffee.delMark = QStringLiteral("F");
    // Table A1, two guests, total 450 = 180 + 160 + 10 + 100 + 0. The coffee's amount is 0, and
    // its line prints 0.
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("2"),
                                        QStringLiteral("450"), {chicken, soup, egg, pizza, coffee})),
              QStringList{kAck});
    // The server stamps the order time. Its first five characters are what the tickets print after
    // 時間 and 點單時間.
    const QString time = srv.scalar(QStringLiteral("SELECT OrderTime FROM ORDERI"));
    const QString hhmm = time.left(5);

    // the 15-character name straddles byte 30: its last character is split over two lines
    const QByteArray pizzaBytes = toBig5(QStringLiteral(" 超級無敵豪華海鮮總匯披薩餅乾  x 1"));
    // The ticket opens with ESC @ (reset) and ends with ESC d 4 and a cut. Item lines pad the name
    // column to 30 before an 8-wide amount. The long pizza name is cut at byte 30 of its Big5
    // encoding: the amount follows the first part, and the remainder gets a line of its own.
    const Bytes order = Bytes()
        .hex("1B 40 1B 61 00 1B 21 30 1C 21 0C").line(QStringLiteral("點單> A1 - 1"))
        .hex("1B 21 00 1C 21 00").line()
        .hex("1C 53 01 01 1B 20 01 1B 33 55")
        .line(QStringLiteral("員: U01         客數: 2    時間: ") + hhmm)
        .hex("1B 33 14").line(kRule39).hex("1B 33 46")
        .line(pad(QStringLiteral(" 宮保雞丁  x 1"), 30) + QStringLiteral("     180"))
        .line(pad(QStringLiteral(" 酸辣湯-大  x 2"), 30) + QStringLiteral("     160"))
        .line(QStringLiteral("  -> 少辣"))
        .line(pad(QStringLiteral("  (加蛋)  x 1"), 30) + QStringLiteral("      10"))
        .raw(pizzaBytes.left(30)).line(QStringLiteral("     100"))
        .raw(pizzaBytes.mid(30)).line()
        .line(pad(QStringLiteral(" 招待咖啡  x 1"), 30) + QStringLiteral("       0"))
        .hex("1B 33 14").line(kRule39).hex("1B 33 46")
        .line(QStringLiteral("    小計: 450元"))
        .line(QStringLiteral("    謝謝光臨")).line(QStringLiteral("    請於櫃檯結帳"))
        .line().line(QStringLiteral("[2025/01/02]"))
        .hex("1B 21 00 1C 21 00 1B 64 04 1B 69 01");
    // The count is the number of tickets expected in the port file; the order ticket is the only
    // one on LPT1.
    expectBytes(srv.portOutput(QStringLiteral("lpt1.out"), 1), order);

    // 4 = one list ticket + one ticket for each of the three PK items.
    const QByteArray kitchen = srv.portOutput(QStringLiteral("lpt2.out"), 4);
    // The print time is set when the ticket prints, so it is read back from the bytes rather than
    // predicted.
    const QString printed = printTimeIn(kitchen);
    Bytes pk;
    // The list counts only the PK lines (chicken, soup, egg), hence 共3項.
    pk.hex("1B 40 1B 61 00")
        .hex("1B 21 20 1C 21 04 1B 33 46").line(QStringLiteral(" <<PK出菜單-0001>>"))
        .hex("1B 21 30 1C 21 0C").line(QStringLiteral("桌次: [A1-1]"))
        .hex("1B 21 00 1C 21 00 1B 33 46").line(QStringLiteral(" "))
        .line(QStringLiteral("點單人員: P01")).line(QStringLiteral("點單時間: ") + hhmm)
        .hex("1B 33 14").line(QStringLiteral("               品名 x數量 ")).line(kRule42)
        .hex("1B 33 50 1B 21 20 1C 21 04")
        .line(QStringLiteral("宮保雞丁 x1")).line(QStringLiteral("酸辣湯-大 x2")).line(QStringLiteral("  ->少辣"))
        .line(QStringLiteral(" (加蛋)  x1"))
        .hex("1B 21 00 1C 21 00").line(kRule42)
        .hex("1B 33 14").line(QStringLiteral("  <本次點單共3項>"))
        .hex("1B 33 46").line(QStringLiteral("  <2025/01/02>"))
        .hex("1B 64 05 1B 69 01");
    // One entry per PK item ticket, in print order. Only the soup carries a remark.
    const struct { QString text; QString remark; } items[] = {
        {QStringLiteral("宮保雞丁 x1"), QString()},
        {QStringLiteral("酸辣湯-大 x2"), QStringLiteral("少辣")},
        {QStringLiteral(" (加蛋)  x1"), QString()},
    };
    int n = 0;
    for (const auto& item : items) {
        // Item tickets have no ESC @ reset of their own; they follow the list ticket in the same
        // stream. n numbers them 第1項 to 第3項 and repeats the station's slip 0001.
        pk.hex("1B 21 30 1C 21 0C").line(QStringLiteral("     [A1-1]"))
            .hex("1B 21 00 1C 21 00").line().hex("1B 33 46")
            .line(QStringLiteral(" 點單時間:") + hhmm + QStringLiteral("          印單時間:") + printed)
            .line(QStringLiteral(" 出菜單號:PK出菜單-0001 第%1項").arg(++n)).line(kRule42)
            .hex("1B 21 30 1C 21 0C").line(pad(item.text, 40));
        // The remark line is printed only for items that have one.
        if (!item.remark.isEmpty()) pk.line(QStringLiteral(" <") + item.remark + QStringLiteral(">"));
        pk.hex("1B 21 00 1C 21 00").line(kRule42).line(QStringLiteral("  <2025/01/02>")).hex("1B 64 05 1B 69 01");
    }
    expectBytes(kitchen, pk);

    // The B station has no per-item tickets, so its output is this list alone. It holds the two PB
    // lines (共2項), and the long name is printed whole here.
    const Bytes pb = Bytes()
        .hex("1B 40 1B 61 00")
        .hex("1B 21 20 1C 21 04 1B 33 46").line(QStringLiteral(" <<PB出菜單-0001>>"))
        .hex("1B 21 30 1C 21 0C").line(QStringLiteral("桌次: [A1-1]"))
        .hex("1B 21 00 1C 21 00 1B 33 46").line(QStringLiteral(" "))
        .line(QStringLiteral("點單人員: P01")).line(QStringLiteral("點單時間: ") + hhmm)
        .hex("1B 33 14").line(QStringLiteral("               品名 x數量 ")).line(kRule42)
        .hex("1B 33 50 1B 21 20 1C 21 04")
        .line(QStringLiteral("超級無敵豪華海鮮總匯披薩餅乾 x1")).line(QStringLiteral("招待咖啡 x1"))
        .hex("1B 21 00 1C 21 00").line(kRule42)
        .hex("1B 33 14").line(QStringLiteral("  <本次點單共2項>"))
        .hex("1B 33 46").line(QStringLiteral("  <2025/01/02>"))
        .hex("1B 64 05 1B 69 01");
    expectBytes(receivedByPrinter(), pb);

    // Rows come in RNo order, matching the request's item order. Each station numbers its own
    // slips, so the PK and PB rows both read 0001.
    const QStringList marks{QStringLiteral("PK|0001"), QStringLiteral("PK|0001"), QStringLiteral("PK|0001"),
                            QStringLiteral("PB|0001"), QStringLiteral("PB|0001")};
    EXPECT_EQ(srv.rowsWhen(QStringLiteral("SELECT KPort, KPMark FROM ORDERI ORDER BY RNo"), marks), marks);
}

// Number slip, order ticket and pack ticket all go to LPT1. The kitchen station prints per-item
// tickets only, because KPrintList is not set.
class TakeOutTickets : public OrderTest {
protected:
    QMap<QString, QString> kpSettings() const override {
        return {{QStringLiteral("PrintOrder"), QStringLiteral("LPT1")},
                {QStringLiteral("PrintTOGO"), QStringLiteral("LPT1")},
                {QStringLiteral("PrintPack"), QStringLiteral("LPT1")},
                {QStringLiteral("KPrinterType"), QStringLiteral("LPT2")},
                {QStringLiteral("KPrintItem"), QStringLiteral("Y")}};
    }
};

TEST_P(TakeOutTickets, ReturnPrintsTakeAwayOrderPackAndStationTickets) {
    // Two boxes at 120 make the order's 240; the return below takes back one of them.
    ItemLine box{QStringLiteral("雞腿便當"), QStringLiteral("NM"), QStringLiteral("120"), QStringLiteral("2"),
                 QStringLiteral("240")};
    box.remark = QStringLiteral("外帶加辣");
    // Takeaway order: table 外帶, one guest, total 240.
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("90"), QStringLiteral("0"), QStringLiteral("外帶"), QStringLiteral("1"),
                                        QStringLiteral("240"), {box})),
              QStringList{kAck});
    // Sizes taken after the first order let the return's output be cut off from the bytes already
    // in each file.
    const QByteArray orderBatch = srv.portOutput(QStringLiteral("lpt1.out"), 1);
    const QByteArray stationBatch = srv.portOutput(QStringLiteral("lpt2.out"), 1);
    const QString rno = srv.scalar(QStringLiteral("SELECT RNo FROM ORDERI"));
    srv.nextSecond();  // the return is a batch of its own: another second

    // Returning one unit prints its line with quantity -1 and amount -120.
    ASSERT_EQ(srv.exchange(returnRequest(rno, QStringLiteral("1"))), QStringList{kReturnAck});
    // The return row is the one with DelMark 'D'. The number slip prints its full time, and the
    // other tickets print its first five characters.
    const QString time = srv.scalar(QStringLiteral("SELECT OrderTime FROM ORDERI WHERE DelMark = 'D'"));
    const QString hhmm = time.left(5);
    const Bytes togo = Bytes()
        .hex("1B 40 1B 61 00 1B 21 30 1C 21 0C").line(QStringLiteral("  <號碼單> "))
        .hex("1B 21 00 1C 21 00").line()
        .line(QStringLiteral("  點單時間:") + time).line().line()
        .hex("1B 21 30 1C 21 0C").line(QStringLiteral("        序號: 1")).hex("1B 21 00 1C 21 00")
        .line(QString(13, QLatin1Char(' ')) + QString(20, QLatin1Char('-'))).line()
        .line(QStringLiteral("  <2025/01/02>"))
        .hex("1B 64 05 1B 69 01");
    // No subtotal line appears here, since this fixture does not set chkPrintOrderTotal.
    const Bytes order = Bytes()
        .hex("1B 40 1B 61 00 1B 21 30 1C 21 0C").line(QStringLiteral("點單> 外帶 - 1"))
        .hex("1B 21 00 1C 21 00").line()
        .hex("1C 53 01 01 1B 20 01 1B 33 55")
        .line(QStringLiteral("員: U02         客數: 1    時間: ") + hhmm)
        .hex("1B 33 14").line(kRule39).hex("1B 33 46")
        .line(pad(QStringLiteral(" 雞腿便當  x -1"), 30) + QStringLiteral("    -120"))
        .line(QStringLiteral("  -> 外帶加辣"))
        .hex("1B 33 14").line(kRule39).hex("1B 33 46")
        .line(QStringLiteral("    謝謝光臨")).line(QStringLiteral("    請於櫃檯結帳"))
        .line().line(QStringLiteral("[2025/01/02]"))
        .hex("1B 21 00 1C 21 00 1B 64 04 1B 69 01");
    // The remark 外帶加辣 prints on the pack ticket as >加辣. This ticket's date comes from the
    // machine's current date in yy/MM/dd, unlike the fixed date on the other tickets.
    const Bytes pack = Bytes()
        .hex("1B 40 1B 61 00 1B 21 30 1C 21 0C").line(QStringLiteral(" ")).line()
        .line(QStringLiteral("  <打包單>   ")).line().line(QStringLiteral("外帶 - 1")).line()
        .hex("1B 21 00 1C 21 00").line().hex("1B 33 55")
        .line(QStringLiteral("點單時間:") + hhmm)
        .hex("1B 33 14").line(QStringLiteral("             品   名                數量 ")).line(kRule42)
        .hex("1B 33 55 1B 21 20 1C 21 04")
        .line(pad(QStringLiteral("雞腿便當"), 16) + padLeft(QStringLiteral("-1"), 4))
        .line(QStringLiteral(" >加辣"))
        .hex("1B 21 00 1C 21 00 1B 33 14").line(kRule42).hex("1B 33 55 1B 21 20 1C 21 04")
        .line(QDate::currentDate().toString(QStringLiteral("yy/MM/dd")) + QStringLiteral("  <共 -1份>"))
        .hex("1B 21 00 1C 21 00 1B 33 46").line().hex("1B 33 64")
        .hex("1B 64 04 1B 69 01");
    // 4 = the first order's ticket + number slip, order and pack tickets from the return, in that
    // order.
    expectBytes(srv.portOutput(QStringLiteral("lpt1.out"), 4).mid(orderBatch.size()),
                QByteArray(togo) + QByteArray(order) + QByteArray(pack));

    // 2 = the order's item ticket + the return's. Only the latter is kept for comparison.
    const QByteArray kitchen = srv.portOutput(QStringLiteral("lpt2.out"), 2).mid(stationBatch.size());
    // The returned item carries [退], a negative count and the next slip, 0002.
    const Bytes item = Bytes()
        .hex("1B 40 1B 61 00 1B 21 30 1C 21 0C").line(QStringLiteral("     [外帶-1]"))
        .hex("1B 21 00 1C 21 00").line().hex("1B 33 46")
        .line(QStringLiteral(" 點單時間:") + hhmm + QStringLiteral("          印單時間:") + printTimeIn(kitchen))
        .line(QStringLiteral(" 出菜單號:PK出菜單-0002 第1項")).line(kRule42)
        .hex("1B 21 30 1C 21 0C").line(pad(QStringLiteral("[退] 雞腿便當 -1份!"), 40))
        .line(QStringLiteral(" <外帶加辣>"))
        .hex("1B 21 00 1C 21 00").line(kRule42).line(QStringLiteral("  <2025/01/02>"))
        .hex("1B 64 05 1B 69 01");
    expectBytes(kitchen, item);
    // The return row's KPMark continues the station numbering from the order's 0001.
    EXPECT_EQ(srv.rowsWhen(QStringLiteral("SELECT KPMark FROM ORDERI WHERE DelMark = 'D'"), {QStringLiteral("0002")}),
              QStringList{QStringLiteral("0002")});
}

// Each fixture runs once per database backend, named through backendName.
INSTANTIATE_TEST_SUITE_P(Db, DineInTickets, testing::Values(Backend::Sqlite, Backend::Postgres, Backend::Odbc), backendName);
INSTANTIATE_TEST_SUITE_P(Db, TakeOutTickets, testing::Values(Backend::Sqlite, Backend::Postgres, Backend::Odbc), backendName);

}  // namespace
