// Receipt printer tickets in their other modes, byte for byte from the port files: the
// grouped order ticket with its add-on summary, every batch of the order with the batch
// separator, the closing lines in double width with a copy of the ticket, sets and
// market-price captions, and the pack ticket of deliveries with its customer block.
#include <QDate>
#include <QThread>
#include "order_lines.h"
#include "order_server.h"
#include "raw_bytes.h"

namespace {

// Builds an ItemLine from numbers. The amount is passed separately from price times quantity, so a
// line can charge less than its price; the dessert below has price 60 and amount 0.
ItemLine item(const QString& name, const QString& type, int price, int qty, int amt, int typeNo = 1) {
    ItemLine line{name, type, QString::number(price), QString::number(qty), QString::number(amt)};
    // typeNo is set after construction because the brace initialiser fills only the first five
    // fields.
    line.typeNo = QString::number(typeNo);
    return line;
}

// The frame of an order ticket up to its first item row.
Bytes orderTicketHead(const QString& title, const QString& userLine, bool adjustSpacing = true,
                      const QString& remark = QString()) {
    // The expected head is built as control sequences, title, blank line, an optional spacing
    // sequence, a line-spacing sequence, an optional remark, the user line, and then the rule
    // between two sequences. Tests compare byte for byte, so the order of these calls must match
    // what the server writes.
    Bytes b;
    b.hex("1B 40 1B 61 00 1B 21 30 1C 21 0C").line(title).hex("1B 21 00 1C 21 00").line();
    // Passing false matches chkLPTNoAdjustHS "Y", which drops this sequence from the ticket.
    if (adjustSpacing) b.hex("1C 53 01 01 1B 20 01");
    b.hex("1B 33 55");
    // The remark line appears only when the order header has a remark, indented by four spaces, as
    // in the combined-table case below.
    if (!remark.isEmpty()) b.line(QStringLiteral("    ") + remark);
    b.line(userLine).hex("1B 33 14").line(kRule39).hex("1B 33 46");
    return b;
}

// The user code is padded to 10 Big5 bytes and the guest count to 2. Only the first five
// characters of the stored time are kept, so a time such as "12:34:56" prints as "12:34".
QString userLine(const QString& user, const QString& guests, const QString& time) {
    return QStringLiteral("員: ") + pad(user, 10) + QStringLiteral("  客數: ") + pad(guests, 2) +
           QStringLiteral("   時間: ") + time.left(5);
}

// These closing lines follow the items on every order ticket expected in this file.
const QString kThanks = QStringLiteral("    謝謝光臨");
const QString kPayAtCounter = QStringLiteral("    請於櫃檯結帳");

// ChkOrderSort "Y": items summed by name, each main item with add-ons first printed with
// the summary of its add-ons.
class GroupedOrderTicket : public OrderTest {
protected:
    // chkOrderTotal adds the subtotal line after the closing rule; without it, as in
    // ReturnWithCopy, the rule is followed directly by the thanks lines.
    QMap<QString, QString> kpSettings() const override {
        return {{QStringLiteral("PrintOrder"), QStringLiteral("LPT1")},
                {QStringLiteral("ChkOrderSort"), QStringLiteral("Y")},
                {QStringLiteral("chkPrintOrderTotal"), QStringLiteral("Y")}};
    }
};

// Worked total: the add-ons A1 (10) and T1 (2 × 20 = 40) follow the first 牛肉麵, so its row shows
// 150 + 10 + 40 = 200, with the add-on summary on the next line. The second 牛肉麵 stays at 150. The
// subtotal is 200 + 150 + 60 + 200 + 0 = 610, which equals the request total.
TEST_P(GroupedOrderTicket, MainItemsSummedWithTheirAddOnSummary) {
    // The last two names end in ".." and "-.", and the expected bytes leave both rows out of the
    // ticket.
    const QList<ItemLine> lines{
        item(QStringLiteral("牛肉麵"), QStringLiteral("NM"), 150, 1, 150, 1),
        item(QStringLiteral("加蛋"), QStringLiteral("A1"), 10, 1, 10, 1),
        item(QStringLiteral("加麵"), QStringLiteral("T1"), 20, 2, 40, 1),
        item(QStringLiteral("牛肉麵"), QStringLiteral("NM"), 150, 1, 150, 1),
        item(QStringLiteral("紅茶"), QStringLiteral("NM"), 30, 2, 60, 2),
        item(QStringLiteral("套餐A"), QStringLiteral("S1"), 200, 1, 200, 3),
        item(QStringLiteral("沙拉"), QStringLiteral("S2"), 0, 1, 0, 4),
        item(QStringLiteral("小菜.."), QStringLiteral("NM"), 0, 1, 0, 5),
        item(QStringLiteral("點心-."), QStringLiteral("NM"), 0, 1, 0, 6),
    };
    // The fourth argument reappears as the guest count on the user line, and the fifth equals the
    // subtotal the ticket prints.
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("A2"), QStringLiteral("3"),
                                        QStringLiteral("610"), lines)),
              QStringList{kAck});
    // The stamped OrderTime is read back so the expected user line matches the server's time.
    // Every row of this single batch shares that time, so the first row is enough.
    const QString time = srv.scalar(QStringLiteral("SELECT OrderTime FROM ORDERI"));
    // The first 牛肉麵 carries the add-ons: printed with them and their total, then the
    // remaining quantity alone. The subtotal is the sum of every printed amount.
    const Bytes expected = orderTicketHead(QStringLiteral("點單> A2 - 1"), userLine(QStringLiteral("U01"), QStringLiteral("3"), time))
        .line(orderItem(QStringLiteral(" 牛肉麵  x 1"), QStringLiteral("200")))
        .line(QStringLiteral("  -> 加蛋(10)/加麵x2(40)"))
        .line(orderItem(QStringLiteral(" 牛肉麵  x 1"), QStringLiteral("150")))
        .line(orderItem(QStringLiteral(" 紅茶  x 2"), QStringLiteral("60")))
        .line(orderItem(QStringLiteral(" 套餐A  x 1"), QStringLiteral("200")))
        .line(orderItem(QStringLiteral("  -沙拉  x 1"), QStringLiteral("0")))
        .hex("1B 33 14").line(kRule39).hex("1B 33 46")
        .line(QStringLiteral("    小計: 610元"))
        .line(kThanks).line(kPayAtCounter)
        .line().line(QStringLiteral("[2025/01/02]"))
        .hex("1B 21 00 1C 21 00 1B 64 04 1B 69 01");
    // portOutput waits for one cut before returning the file, so the whole ticket is compared.
    expectBytes(srv.portOutput(QStringLiteral("lpt1.out"), 1), expected);
}

// chkPrintOrderListAll "Y": every batch of the order, the current one after a separator,
// with the service charge at the fixed 10 percent; no sequence number, no spacing commands.
class ListAllOrderTicket : public OrderTest {
protected:
    // chkNoSeqNo drops the " - 1" from the title, and chkLPTNoAdjustHS is why orderTicketHead is
    // called with adjustSpacing false.
    QMap<QString, QString> kpSettings() const override {
        return {{QStringLiteral("PrintOrder"), QStringLiteral("LPT1")},
                {QStringLiteral("chkPrintOrderListAll"), QStringLiteral("Y")},
                {QStringLiteral("chkPrintOrderTotal"), QStringLiteral("Y")},
                {QStringLiteral("chkPrintOrderSVC"), QStringLiteral("Y")},
                {QStringLiteral("chkNoSeqNo"), QStringLiteral("Y")},
                {QStringLiteral("chkLPTNoAdjustHS"), QStringLiteral("Y")}};
    }
};

// Table A3 is ordered twice. The first ticket shows its own batch; the second shows both batches
// around the separator. The NS-type rice (40) is left out of the service base each time.
TEST_P(ListAllOrderTicket, SecondBatchFollowsTheFirstAfterTheSeparator) {
    const QString tblName = QStringLiteral("A3");
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QStringLiteral("3"), tblName, QStringLiteral("2"),
                                        QStringLiteral("280"),
                                        {item(QStringLiteral("宮保雞丁"), QStringLiteral("NM"), 180, 1, 180),
                                         item(QStringLiteral("白飯"), QStringLiteral("NS"), 20, 2, 40),
                                         item(QStringLiteral("酸辣湯"), QStringLiteral("NM"), 60, 1, 60)})),
              QStringList{kAck});
    // The first batch time and the first ticket's bytes are captured now. Later the file holds
    // both tickets, and ORDERI holds rows of two batch times.
    const QString first = srv.scalar(QStringLiteral("SELECT OrderTime FROM ORDERI"));
    const QByteArray firstTicket = srv.portOutput(QStringLiteral("lpt1.out"), 1);
    // These lambdas are shared because the first batch's rows and the closing lines appear on both
    // tickets.
    const auto firstBatch = [](Bytes& b) {
        b.line(orderItem(QStringLiteral(" 宮保雞丁  x 1"), QStringLiteral("180")))
            .line(orderItem(QStringLiteral(" 白飯  x 2"), QStringLiteral("40")))
            .line(orderItem(QStringLiteral(" 酸辣湯  x 1"), QStringLiteral("60")));
    };
    const auto tail = [](Bytes& b) {
        b.line(kThanks).line(kPayAtCounter).line().line(QStringLiteral("[2025/01/02]"))
            .hex("1B 21 00 1C 21 00 1B 64 04 1B 69 01");
    };
    // one batch: no separator; service = Int(0.5 + (280 - 40) * 10 / 100) = 24
    Bytes one = orderTicketHead(QStringLiteral("點單> A3"), userLine(QStringLiteral("U01"), QStringLiteral("2"), first), false);
    firstBatch(one);
    // The service line ends with a trailing space. The total 280 + 24 = 304 is printed inside the
    // same pair of sequences the title uses.
    one.hex("1B 33 14").line(kRule39).hex("1B 33 46")
        .line(QStringLiteral("    小計: 280元")).line(QStringLiteral("  服務費: 24元 "))
        .hex("1B 21 30 1C 21 0C").line(QStringLiteral("    合計: 304元")).hex("1B 21 00 1C 21 00");
    tail(one);
    expectBytes(firstTicket, one);

    // the table becomes the main one of combined tables; its linked tables follow its remark
    srv.exec(QStringLiteral("UPDATE ORDERH SET Remark = '桌數:3' WHERE OrderPID = 'A3-1'"));
    // The rows are inserted for tables 5 and then 4, yet the expected remark reads "/A4 /A5", so
    // the ticket does not list the linked tables in insertion order.
    for (const QString& linked : {QStringLiteral("5"), QStringLiteral("4")})
        srv.exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, TblName, AreaNo, TblNo, TblSeq, BillTime, Remark) "
                                "VALUES ('A%1-1', 'A%1', 1, %1, 1, '', '主:A3')").arg(linked));
    // The batches are listed in the order the database stamped them: the first one earlier.
    srv.exec(QStringLiteral("UPDATE ORDERI SET FileDate = '2025-01-02 12:00:00'"));
    // Without a new second, the next order could share the first batch's time, and no separator
    // would be printed between the batches.
    srv.nextSecond();  // a new batch time
    // The second request's total is 30 + 100 = 130. The ticket then covers 280 + 130 = 410.
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QStringLiteral("3"), tblName, QStringLiteral("2"),
                                        QStringLiteral("130"),
                                        {item(QStringLiteral("紅茶"), QStringLiteral("NM"), 30, 1, 30),
                                         item(QStringLiteral("蛋糕"), QStringLiteral("NM"), 100, 1, 100)})),
              QStringList{kAck});
    // The query is filtered by item because ORDERI now has rows with two different times, and the
    // user line shows the newest batch's time.
    const QString second = srv.scalar(QStringLiteral("SELECT OrderTime FROM ORDERI WHERE ItemName = '紅茶'"));
    // service = Int(0.5 + (410 - 40) * 10 / 100) = 37
    Bytes two = orderTicketHead(QStringLiteral("點單> A3"), userLine(QStringLiteral("U01"), QStringLiteral("2"), second), false,
                                QStringLiteral("桌數:3 /A4 /A5"));
    // The first batch is listed again, before the separator.
    firstBatch(two);
    // The separator is 37 tildes between two single spaces, which makes it 39 characters, the same
    // width as kRule39.
    two.line(QStringLiteral(" ") + QString(37, QLatin1Char('~')) + QStringLiteral(" "))
        .line(orderItem(QStringLiteral(" 紅茶  x 1"), QStringLiteral("30")))
        .line(orderItem(QStringLiteral(" 蛋糕  x 1"), QStringLiteral("100")))
        .hex("1B 33 14").line(kRule39).hex("1B 33 46")
        .line(QStringLiteral("    小計: 410元")).line(QStringLiteral("  服務費: 37元 "))
        .hex("1B 21 30 1C 21 0C").line(QStringLiteral("    合計: 447元")).hex("1B 21 00 1C 21 00");
    tail(two);
    // portOutput waits for the second cut; mid() then removes the first ticket's bytes so only the
    // second ticket is compared. The total is 410 + 37 = 447.
    expectBytes(srv.portOutput(QStringLiteral("lpt1.out"), 2).mid(firstTicket.size()), two);
}

// chkPrintOrderSVC "Y" on a ticket of one batch: the service charge and the total come
// from the whole open order, at the rate of the parameters.
class OrderServiceOrderTicket : public OrderTest {
protected:
    // Unlike ListAllOrderTicket, the rate here comes from xxPARAM, and the test sets it before
    // ordering.
    QMap<QString, QString> kpSettings() const override {
        return {{QStringLiteral("PrintOrder"), QStringLiteral("LPT1")},
                {QStringLiteral("chkPrintOrderTotal"), QStringLiteral("Y")},
                {QStringLiteral("chkPrintOrderSVC"), QStringLiteral("Y")}};
    }
};

TEST_P(OrderServiceOrderTicket, SecondBatchShowsTheWholeOrderWithItsServiceCharge) {
    // CalcService is stored in lower case and Servicerate carries a percent sign. The expected
    // charge below is computed at 15, so the server reads this value as 15 percent.
    srv.exec(QStringLiteral("UPDATE xxPARAM SET ParamValue = 'y' WHERE ParamID = 'CalcService'"));
    srv.exec(QStringLiteral("UPDATE xxPARAM SET ParamValue = '15%' WHERE ParamID = 'Servicerate'"));
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("A7"), QStringLiteral("2"),
                                        QStringLiteral("100"), {item(QStringLiteral("牛排"), QStringLiteral("NM"), 100, 1, 100)})),
              QStringList{kAck});
    // The first ticket's length is kept so the second ticket can be cut out of the same file by
    // offset.
    const QByteArray firstTicket = srv.portOutput(QStringLiteral("lpt1.out"), 1);
    srv.nextSecond();  // a new batch time
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("A7"), QStringLiteral("2"),
                                        QStringLiteral("90"),
                                        {item(QStringLiteral("沙拉"), QStringLiteral("NM"), 50, 1, 50),
                                         item(QStringLiteral("白飯"), QStringLiteral("NS"), 20, 2, 40)})),
              QStringList{kAck});
    const QString second = srv.scalar(QStringLiteral("SELECT OrderTime FROM ORDERI WHERE ItemName = '沙拉'"));
    // the order: 100 + 50 + 40 = 190, of which 40 exempt; service = Int(0.5 + 150 * 15 / 100) = 23
    Bytes expected = orderTicketHead(QStringLiteral("點單> A7 - 1"), userLine(QStringLiteral("U01"), QStringLiteral("2"), second));
    // Only this batch's rows and its subtotal of 90 are listed. The next lines show the whole open
    // order (190), the charge (23), and the total 190 + 23 = 213.
    expected.line(orderItem(QStringLiteral(" 沙拉  x 1"), QStringLiteral("50")))
        .line(orderItem(QStringLiteral(" 白飯  x 2"), QStringLiteral("40")))
        .hex("1B 33 14").line(kRule39).hex("1B 33 46")
        .line(QStringLiteral("    小計: 90元")).line(QStringLiteral("  總消費: 190元")).line(QStringLiteral("  服務費: 23元 "))
        .hex("1B 21 30 1C 21 0C").line(QStringLiteral("    合計: 213元")).hex("1B 21 00 1C 21 00")
        .line(kThanks).line(kPayAtCounter).line().line(QStringLiteral("[2025/01/02]"))
        .hex("1B 21 00 1C 21 00 1B 64 04 1B 69 01");
    expectBytes(srv.portOutput(QStringLiteral("lpt1.out"), 2).mid(firstTicket.size()), expected);
}

// chkLPTRemarkDW "Y" and the parameter PrintOrderCopy "Y": closing lines in double width
// with the business date; a return prints its ticket and a copy that draws no number.
class ReturnWithCopy : public OrderTest {
protected:
    // No chkPrintOrderTotal here, so the order ticket has no subtotal. chkLPTRemarkDW changes the
    // closing part of the ticket, as the tail lambda shows.
    QMap<QString, QString> kpSettings() const override {
        return {{QStringLiteral("PrintOrder"), QStringLiteral("LPT1")},
                {QStringLiteral("chkLPTRemarkDW"), QStringLiteral("Y")},
                {QStringLiteral("KPrinterType"), QStringLiteral("LPT2")},
                {QStringLiteral("KPrintList"), QStringLiteral("Y")}};
    }
};

TEST_P(ReturnWithCopy, SetsMarketPriceAndACopyOfTheReturnTicket) {
    // The parameter is added as a new row before any order, so it is already present when the
    // return ticket is printed.
    srv.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamName, ParamValue, Remark) "
                            "VALUES ('PrintOrderCopy', '點單副本', 'Y', '')"));
    // Set parts are zero-priced S2 and SX lines. They print indented with "-" under the S1 main
    // item.
    ItemLine soup = item(QStringLiteral("玉米濃湯"), QStringLiteral("S2"), 0, 1, 0);
    ItemLine tea = item(QStringLiteral("紅茶(冰)"), QStringLiteral("SX"), 0, 1, 0);
    tea.priceCap = QStringLiteral("例");
    ItemLine lobster = item(QStringLiteral("龍蝦"), QStringLiteral("NM"), 880, 1, 880);
    lobster.priceCap = QStringLiteral("時價");
    // The complimentary dessert keeps its price of 60 but has amount 0 and delMark F. The ticket
    // prints it as a plain 0-amount row.
    ItemLine dessert = item(QStringLiteral("招待甜點"), QStringLiteral("NM"), 60, 1, 0);
    dessert.delMark = QStringLiteral("F");
    // The request total is 250 + 0 + 0 + 880 + 0 = 1130.
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("B1"), QStringLiteral("4"),
                                        QStringLiteral("1130"),
                                        {item(QStringLiteral("商業午餐"), QStringLiteral("S1"), 250, 1, 250), soup, tea,
                                         lobster, dessert})),
              QStringList{kAck});
    const QString time = srv.scalar(QStringLiteral("SELECT OrderTime FROM ORDERI"));
    // This tail differs from other fixtures' tails: after the thanks lines it has an extra
    // sequence and two blank lines before the bracketed date.
    const auto tail = [](Bytes& b) {
        b.line(kThanks).line(kPayAtCounter)
            .hex("1B 21 0C 1C 21 04").line().line().line(QStringLiteral("[2025/01/02]"))
            .hex("1B 21 00 1C 21 00 1B 64 04 1B 69 01");
    };
    // the caption "例" after a name ending in ")" is not printed; a market price prints
    // its caption like any other; the complimentary item is not marked on the raw form
    Bytes order = orderTicketHead(QStringLiteral("點單> B1 - 1"), userLine(QStringLiteral("U01"), QStringLiteral("4"), time));
    order.line(orderItem(QStringLiteral(" 商業午餐  x 1"), QStringLiteral("250")))
        .line(orderItem(QStringLiteral("  -玉米濃湯  x 1"), QStringLiteral("0")))
        .line(orderItem(QStringLiteral("  -紅茶(冰)  x 1"), QStringLiteral("0")))
        .line(orderItem(QStringLiteral(" 龍蝦-時價  x 1"), QStringLiteral("880")))
        .line(orderItem(QStringLiteral(" 招待甜點  x 1"), QStringLiteral("0")))
        .hex("1B 33 14").line(kRule39).hex("1B 33 46");
    tail(order);
    const QByteArray orderOut = srv.portOutput(QStringLiteral("lpt1.out"), 1);
    expectBytes(orderOut, order);

    // Builds the expected station list: series title, table bracket, staff and batch time, the
    // rows, then a count of the rows and the date. The count is rows.size(), so five rows print as
    // 共5項.
    const auto stationList = [&](const QString& series, const QString& batchTime, const QStringList& rows) {
        Bytes b;
        b.hex("1B 40 1B 61 00 1B 21 20 1C 21 04 1B 33 46").line(QStringLiteral(" <<") + series + QStringLiteral(">>"))
            .hex("1B 21 30 1C 21 0C").line(QStringLiteral("桌次: [B1-1]"))
            .hex("1B 21 00 1C 21 00 1B 33 46").line(QStringLiteral(" "))
            .line(QStringLiteral("點單人員: P01")).line(QStringLiteral("點單時間: ") + batchTime.left(5))
            .hex("1B 33 14").line(QStringLiteral("               品名 x數量 ")).line(kRule42)
            .hex("1B 33 50 1B 21 20 1C 21 04");
        for (const QString& row : rows) b.line(row);
        b.hex("1B 21 00 1C 21 00").line(kRule42)
            .hex("1B 33 14").line(QStringLiteral("  <本次點單共%1項>").arg(rows.size()))
            .hex("1B 33 46").line(QStringLiteral("  <2025/01/02>")).hex("1B 64 05 1B 69 01");
        return b;
    };
    // the station ticket keeps every caption
    const QByteArray stationOut = srv.portOutput(QStringLiteral("lpt2.out"), 1);
    // The station row for the tea keeps its "-例" caption, which the order ticket dropped.
    expectBytes(stationOut, stationList(QStringLiteral("PK出菜單-0001"), time,
                                        {QStringLiteral("商業午餐 x1"), QStringLiteral(" -玉米濃湯 x1"),
                                         QStringLiteral(" -紅茶(冰)-例 x1"), QStringLiteral("龍蝦-時價 x1"),
                                         QStringLiteral("招待甜點 x1")}));

    // NoNext is read after the order so the check below can prove that the return, with its copy,
    // advanced the counter by exactly one.
    const QString numberAfterOrder = srv.scalar(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = 'O'"));
    const QString rno = srv.scalar(QStringLiteral("SELECT RNo FROM ORDERI WHERE ItemName = '龍蝦'"));
    srv.nextSecond();  // the return is a batch of its own
    // Returning quantity 1 of the lobster is acknowledged with the return reply, not the order
    // reply.
    ASSERT_EQ(srv.exchange(returnRequest(rno, QStringLiteral("1"))), QStringList{kReturnAck});
    // The return is stored as its own row marked 'D', carrying the new batch time.
    const QString returned = srv.scalar(QStringLiteral("SELECT OrderTime FROM ORDERI WHERE DelMark = 'D'"));
    // The return ticket shows user U02 and the return batch time, but keeps the order's title "B1
    // - 1".
    Bytes returnTicket = orderTicketHead(QStringLiteral("點單> B1 - 1"), userLine(QStringLiteral("U02"), QStringLiteral("4"), returned));
    // The quantity and amount print as negatives: x -1 and -880.
    returnTicket.line(orderItem(QStringLiteral(" 龍蝦-時價  x -1"), QStringLiteral("-880")))
        .hex("1B 33 14").line(kRule39).hex("1B 33 46");
    tail(returnTicket);
    // the copy repeats the ticket: the same bytes, and no number drawn for it
    expectBytes(srv.portOutput(QStringLiteral("lpt1.out"), 3).mid(orderOut.size()),
                QByteArray(returnTicket) + QByteArray(returnTicket));
    // The counter moved only once, so the copy drew no number of its own.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = 'O'")).toInt(), numberAfterOrder.toInt() + 1);
    // The station prints the return as series 0002, with a single x-1 row and a count of 1.
    expectBytes(srv.portOutput(QStringLiteral("lpt2.out"), 2).mid(stationOut.size()),
                stationList(QStringLiteral("PK出菜單-0002"), returned, {QStringLiteral("龍蝦-時價 x-1")}));
}

// The pack ticket of a return with the parameters PackSumKPTYPE, PrintPackAddr and
// PrintPackRemark1: quantities per kitchen type and the delivery customer block.
class DeliveryPackTicket : public OrderTest {
protected:
    // Only PrintPack is routed, so lpt1.out receives pack tickets only.
    QMap<QString, QString> kpSettings() const override {
        return {{QStringLiteral("PrintPack"), QStringLiteral("LPT1")},
                {QStringLiteral("chkPrintOrderTotal"), QStringLiteral("Y")}};
    }
    // Each call adds a new row whose name equals its id. Every id here is added once per test.
    void param(const QString& id, const QString& value) {
        srv.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamName, ParamValue, Remark) VALUES ('%1', '%1', '%2', '')")
                     .arg(id, value));
    }
    // Orders one item and returns it; the pack ticket shows the return row.
    QString orderAndReturn(const QString& area, const QString& table, const QString& tblName, const ItemLine& line,
                           const QString& headerRemark = QString()) {
        // EXPECT is used instead of ASSERT because gtest's ASSERT macros can only be used in
        // functions returning void.
        EXPECT_EQ(srv.exchange(orderRequest(area, table, tblName, QStringLiteral("1"), line.amt, {line})), QStringList{kAck});
        // The header remark is written after the order creates the ORDERH row and before the
        // return prints, so the pack ticket sees it.
        if (!headerRemark.isEmpty())
            srv.exec(QStringLiteral("UPDATE ORDERH SET Remark = '%1' WHERE TblName = '%2'").arg(headerRemark, tblName));
        // Each table name has one item row, so the scalar picks the item to return.
        const QString rno = srv.scalar(QStringLiteral("SELECT RNo FROM ORDERI WHERE TblName = '%1'").arg(tblName));
        srv.nextSecond();  // the return is a batch of its own
        EXPECT_EQ(srv.exchange(returnRequest(rno, QStringLiteral("1"))), QStringList{kReturnAck});
        // The return row's OrderTime is returned because the pack ticket's time line shows the
        // return batch.
        return srv.scalar(QStringLiteral("SELECT OrderTime FROM ORDERI WHERE DelMark = 'D' AND TblName = '%1'").arg(tblName));
    }
    static Bytes packHead(const QString& title, const QString& bracket, const QString& time) {
        Bytes b;
        b.hex("1B 40 1B 61 00 1B 21 30 1C 21 0C").line(QStringLiteral(" ")).line()
            .line(QStringLiteral("  <打包單>   ")).line().line(title).line();
        // The bracket line appears only when a header remark such as a customer number was given.
        if (!bracket.isEmpty()) b.line(QStringLiteral("  [") + bracket + QStringLiteral("]"));
        b.hex("1B 21 00 1C 21 00").line().hex("1B 33 55").line(QStringLiteral("點單時間:") + time.left(5))
            .hex("1B 33 14").line(QStringLiteral("             品   名                數量 ")).line(kRule42)
            .hex("1B 33 55 1B 21 20 1C 21 04");
        return b;
    }
    // The date comes from QDate::currentDate in yyyy/MM/dd format, so the expected date follows
    // the day the test runs. The subtotal is right-aligned in 19 Big5 bytes.
    static void packTotals(Bytes& b, const QString& kitchenLine, const QString& subtotal) {
        b.hex("1B 21 00 1C 21 00 1B 33 14").line(kRule42).hex("1B 33 55 1B 21 20 1C 21 04")
            .line(kitchenLine).line(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")))
            .hex("1B 21 00 1C 21 00 1B 33 46")
            .hex("1B 21 30 1C 21 0C").line(padLeft(subtotal, 19)).hex("1B 21 00 1C 21 00")
            .line().hex("1B 33 64");
    }
};

TEST_P(DeliveryPackTicket, CustomerByNumberAndUnknownCustomerOfADeliveryArea) {
    // PackSumKPTYPE is stored in lower case, and the ticket still sums quantities per kitchen
    // type.
    param(QStringLiteral("PackSumKPTYPE"), QStringLiteral("y"));
    param(QStringLiteral("PrintPackAddr"), QStringLiteral("Y"));
    param(QStringLiteral("PrintPackRemark1"), QStringLiteral("歡迎再度光臨"));

    // "外送+" as a take-out order (table 0); the header remark holds the customer number
    ItemLine bento = item(QStringLiteral("招牌排骨便當加大份量"), QStringLiteral("NM"), 120, 1, 120);
    // The item remark "外帶少飯" is expected on the ticket as " >少飯".
    bento.remark = QStringLiteral("外帶少飯");
    // Area 1 and table 0 make this a take-out order. The customer block below is found through the
    // number C001 held in the header remark.
    const QString t1 = orderAndReturn(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("外送+"), bento,
                                      QStringLiteral("C001"));
    Bytes first = packHead(QStringLiteral("外送+ - 1"), QStringLiteral("C001"), t1);
    // a cell of 10 characters: 8 with the quantity, the last 2 on the next line
    first.line(pad(QStringLiteral("招牌排骨便當加大"), 16) + padLeft(QStringLiteral("-1"), 4))
        .line(QStringLiteral("份量")).line(QStringLiteral(" >少飯"));
    // The kitchen line names the item's kitchen type and sums its quantity: one returned item
    // gives -1份.
    packTotals(first, QStringLiteral("  熱炒 : -1份"), QStringLiteral("小計:-120元"));
    first.hex("1B 21 20 1C 21 04")
        .line(QStringLiteral("客戶：王小明")).line(QStringLiteral("電話：C001"))
        .line(QStringLiteral("地址：台北市中山區民生東路一段1號 3樓")).line(QStringLiteral("備註：請按門鈴"))
        .hex("1B 21 00 1C 21 00").line(QStringLiteral(" 歡迎再度光臨")).hex("1B 64 04 1B 69 01");
    // The first pack ticket's length is kept so each later ticket can be compared from its own
    // offset.
    const QByteArray firstOut = srv.portOutput(QStringLiteral("lpt1.out"), 1);
    expectBytes(firstOut, first);

    // area 91: the customer is looked up by the table name; none matches, so the block
    // keeps its blank address lines; a kitchen type missing from the code table
    ItemLine dumplings = item(QStringLiteral("水餃"), QStringLiteral("NM"), 80, 1, 80);
    // X9 has no entry in the code table, so the kitchen line falls back to 部門X9.
    dumplings.refKPType = QStringLiteral("X9");
    // In area 91 the customer is looked up by the table name 李先生, and no customer matches it.
    const QString t2 = orderAndReturn(QStringLiteral("91"), QStringLiteral("3"), QStringLiteral("李先生"), dumplings);
    // There is no header remark here, so no bracket line is printed.
    Bytes second = packHead(QStringLiteral("李先生 - 1"), QString(), t2);
    second.line(pad(QStringLiteral("水餃"), 16) + padLeft(QStringLiteral("-1"), 4));
    packTotals(second, QStringLiteral("  部門X9 : -1份"), QStringLiteral("小計:-80元"));
    // The blank address template holds its own CR LF breaks, and line() adds the final one.
    second.hex("1B 21 20 1C 21 04")
        .line(QStringLiteral("客戶：")).line(QStringLiteral("電話："))
        .line(QStringLiteral("地址： _______ 路/街\r\n               號\r\n               樓")).line(QStringLiteral("備註："))
        .hex("1B 21 00 1C 21 00").line(QStringLiteral(" 歡迎再度光臨")).hex("1B 64 04 1B 69 01");
    const QByteArray secondOut = srv.portOutput(QStringLiteral("lpt1.out"), 2);
    expectBytes(secondOut.mid(firstOut.size()), second);

    // the customer table unreadable: the lookup failure is logged and the ticket still
    // prints, with the blank customer block
    srv.exec(QStringLiteral("DROP TABLE Cust"));
    // With the Cust table dropped the lookup fails, but the ticket is the same as the one for an
    // unknown customer.
    const QString t3 = orderAndReturn(QStringLiteral("91"), QStringLiteral("4"), QStringLiteral("張小姐"), dumplings);
    Bytes third = packHead(QStringLiteral("張小姐 - 1"), QString(), t3);
    third.line(pad(QStringLiteral("水餃"), 16) + padLeft(QStringLiteral("-1"), 4));
    packTotals(third, QStringLiteral("  部門X9 : -1份"), QStringLiteral("小計:-80元"));
    third.hex("1B 21 20 1C 21 04")
        .line(QStringLiteral("客戶：")).line(QStringLiteral("電話："))
        .line(QStringLiteral("地址： _______ 路/街\r\n               號\r\n               樓")).line(QStringLiteral("備註："))
        .hex("1B 21 00 1C 21 00").line(QStringLiteral(" 歡迎再度光臨")).hex("1B 64 04 1B 69 01");
    expectBytes(srv.portOutput(QStringLiteral("lpt1.out"), 3).mid(secondOut.size()), third);
    // The error log names the pack ticket's routine for the failed lookup.
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("frmTM88II_TM_LPTpack")));
}

// No pack parameters are set here. The kitchen line is replaced by a short date and a quantity
// total, and there is no customer block or closing remark.
TEST_P(DeliveryPackTicket, DineInPacksOnlyItemsOfATakeAwayServiceType) {
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("A6"), QStringLiteral("2"),
                                        QStringLiteral("200"),
                                        {item(QStringLiteral("湯麵"), QStringLiteral("NM"), 100, 1, 100),
                                         item(QStringLiteral("炒飯"), QStringLiteral("NM"), 100, 1, 100)})),
              QStringList{kAck});
    // ServType is changed after ordering and only on the fried rice. Only that item's return then
    // needs a pack ticket.
    srv.exec(QStringLiteral("UPDATE ORDERI SET ServType = '外賣' WHERE ItemName = '炒飯'"));
    const QString soup = srv.scalar(QStringLiteral("SELECT RNo FROM ORDERI WHERE ItemName = '湯麵'"));
    const QString rice = srv.scalar(QStringLiteral("SELECT RNo FROM ORDERI WHERE ItemName = '炒飯'"));
    // Each return gets its own second, so each is a separate batch with its own pack decision.
    srv.nextSecond();  // each return a batch of its own
    ASSERT_EQ(srv.exchange(returnRequest(soup, QStringLiteral("1"))), QStringList{kReturnAck});
    srv.nextSecond();
    ASSERT_EQ(srv.exchange(returnRequest(rice, QStringLiteral("1"))), QStringList{kReturnAck});
    // The time is taken from the fried rice return, the only batch that produces a ticket.
    const QString time = srv.scalar(QStringLiteral("SELECT OrderTime FROM ORDERI WHERE DelMark = 'D' AND ItemName = '炒飯'"));
    // only the second return has something to pack; the parameters are at their defaults
    Bytes expected = packHead(QStringLiteral("A6 - 1"), QString(), time);
    expected.line(pad(QStringLiteral("炒飯"), 16) + padLeft(QStringLiteral("-1"), 4))
        .hex("1B 21 00 1C 21 00 1B 33 14").line(kRule42).hex("1B 33 55 1B 21 20 1C 21 04")
        .line(QDate::currentDate().toString(QStringLiteral("yy/MM/dd")) + QStringLiteral("  <共 -1份>"))
        .hex("1B 21 00 1C 21 00 1B 33 46")
        .hex("1B 21 30 1C 21 0C").line(padLeft(QStringLiteral("小計:-100元"), 19)).hex("1B 21 00 1C 21 00")
        .line().hex("1B 33 64").hex("1B 64 04 1B 69 01");
    // Comparing from offset zero with one cut checks that the soup return printed nothing on LPT1.
    expectBytes(srv.portOutput(QStringLiteral("lpt1.out"), 1), expected);
}

// The macro holds both the backend list and the name generator, so every fixture below runs on
// SQLite, PostgreSQL and ODBC, with readable test names.
#define ALL_BACKENDS testing::Values(Backend::Sqlite, Backend::Postgres, Backend::Odbc), backendName
INSTANTIATE_TEST_SUITE_P(Db, GroupedOrderTicket, ALL_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Db, ListAllOrderTicket, ALL_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Db, OrderServiceOrderTicket, ALL_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Db, ReturnWithCopy, ALL_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Db, DeliveryPackTicket, ALL_BACKENDS);

}  // namespace
