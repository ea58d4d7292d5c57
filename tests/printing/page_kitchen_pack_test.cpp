/*
 * Tests buildKitchenList, buildPackTicket and buildToGoTicket on orders and items that the
 * PageTicketTest fixture writes. Each suite is instantiated once per database in TICKET_DBS. Every
 * build fills a PageDocument whose dump() gives one line per drawing step, for example table,
 * para, font or markline. The assertions look for lines, or for runs of lines around a row. The
 * kitchen list covers merged tables, return and complimentary rows, set rows and the leaving out
 * of bar items. The pack and number tickets cover batches, per-type sums and the customer block.
 */
#include "page_ticket_fixture.h"
#include "printing/page_kitchen_list.h"
#include "printing/page_pack_tickets.h"
#include "printing/print_settings.h"

using namespace tcpsrv;

namespace {

class PageKitchenListTest : public PageTicketTest {
protected:
    // The printer name is fixed to PASS. built reports the builder's result, and the dump is
    // returned even when the build failed.
    QStringList build(const QString& orderPID, const QString& orderTime, const SlipFormSettings& s = SlipFormSettings(),
                      bool* built = nullptr) {
        PrintContext ctx = context();
        PageDocument doc;
        const bool ok = buildKitchenList(ctx, s, orderPID, orderTime, QStringLiteral("PASS"), false, &doc);
        if (built)
            *built = ok;
        return doc.dump();
    }
};

TEST_P(PageKitchenListTest, MergedTablesReturnsAndSeparators) {
    // B3-1's note names B1, so the title line joins the two tables as "   .桌數:2/B3.".
    addOrder(QStringLiteral("B1-1"), QStringLiteral("B1"), 2, 1, 8, QStringLiteral("桌數:2"));
    addOrder(QStringLiteral("B3-1"), QStringLiteral("B3"), 2, 3, 0, QStringLiteral("主:B1"));
    Item soup{QStringLiteral("酸辣湯"), QStringLiteral("NM"), -1, -80, 80};
    Item gift{QStringLiteral("炒青菜"), QStringLiteral("NM"), 1, 0, 120};
    gift.remark = QStringLiteral("少油");
    Item set{QStringLiteral("商業午餐"), QStringLiteral("S1"), 1, 200, 200};
    Item tea{QStringLiteral("烏龍茶")};
    tea.refKPType = QStringLiteral("B1");
    addItems(QStringLiteral("B1-1"), QStringLiteral("19:00:00"),
             {soup, Item{QStringLiteral("------")}, gift, set, tea});
    const QStringList dump = build(QStringLiteral("B1-1"), QStringLiteral("19:00:00"));
    ASSERT_FALSE(dump.isEmpty());
    // The document name joins the printer PASS, the table B1-1 and the batch time.
    EXPECT_EQ(dump[0], QStringLiteral("docname \"[菜口單][出單機_PASS][桌次_B1-1] 時間: 19:00:00\""));
    EXPECT_TRUE(dump.contains(QStringLiteral("para \"(菜口單) B1-1\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("para \"   .桌數:2/B3.\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("para \" 單 號: 0001     POS: \"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("para \" 點 單: 19:00    人員: U01\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("para \" 客 數: 8\"")));
    // The return row between its red and black marks, neither of which moves.
    const int soupRow = int(dump.indexOf(QStringLiteral("table \"2120|^580|>880\" \"酸辣湯|-1|退單;\"")));
    // More than 5 keeps soupRow - 5 inside the list for the slice below.
    ASSERT_GT(soupRow, 5);
    // Five lines above the row, the red font, its size and a mark line come first.
    EXPECT_EQ(dump.mid(soupRow - 5, 3), (QStringList{QStringLiteral("font \"8 cpi (RED)\""), QStringLiteral("size 8"),
                                                     QStringLiteral("markline")}));
    // Right after the row, the plain font and its mark line switch back.
    EXPECT_EQ(dump.mid(soupRow + 1, 3),
              (QStringList{QStringLiteral("font \"8 cpi\""), QStringLiteral("size 8"), QStringLiteral("markline")}));
    // The "------" item becomes a horizontal rule, not a table row.
    EXPECT_TRUE(dump.contains(QStringLiteral("rule 0 3000")));
    // Quantity 1 with amount 0 is labelled as complimentary, and the remark follows the name in
    // brackets.
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"2120|^580|>880\" \"炒青菜[少油]|1|招待;\"")));
    // The set's main row is underlined; the bar's drink is not on the kitchen list.
    const int setRow = int(dump.indexOf(QStringLiteral("table \"2120|^580|>880\" \"商業午餐|1|200;\"")));
    ASSERT_GT(setRow, 0);
    EXPECT_EQ(dump[setRow - 1], QStringLiteral("underline 1"));
    EXPECT_EQ(dump[setRow + 1], QStringLiteral("underline 0"));
    EXPECT_FALSE(dump.join(u'\n').contains(QStringLiteral("烏龍茶")));
    // The list ends with the control font, text "C", the end of the document and border 4.
    EXPECT_EQ(dump.mid(dump.size() - 4),
              (QStringList{QStringLiteral("font \"control\""), QStringLiteral("text \"C\""), QStringLiteral("end"),
                           QStringLiteral("border 4")}));
}

TEST_P(PageKitchenListTest, TakeAwayTitleInRedAndWholeOrderListing) {
    // The take-away title is preceded by the red font and mark line, in the same way as the return
    // row.
    addOrder(QStringLiteral("外帶-7"), QStringLiteral("外帶"), 90, 0, 1);
    Item tea{QStringLiteral("烏龍茶")};
    tea.refKPType = QStringLiteral("B1");
    addItems(QStringLiteral("外帶-7"), QStringLiteral("11:00:00"), {Item{QStringLiteral("蛋炒飯")}, tea});
    SlipFormSettings noAmt;
    noAmt.chkKListNoAmt = QStringLiteral("Y");
    noAmt.KPListFontSize = 13;
    // An empty batch time lists the whole order. chkKListNoAmt gives the two-column layout without
    // amounts, and KPListFontSize sets size 13.
    const QStringList dump = build(QStringLiteral("外帶-7"), QString(), noAmt);
    const int title = int(dump.indexOf(QStringLiteral("para \"(菜口單) 外帶-7\"")));
    ASSERT_GT(title, 4);
    EXPECT_EQ(dump.mid(title - 4, 3), (QStringList{QStringLiteral("font \"8 cpi (RED)\""), QStringLiteral("size 8"),
                                                   QStringLiteral("markline")}));
    // No batch time: every open item of every station, list number 0000, none drawn.
    EXPECT_TRUE(dump.contains(QStringLiteral("para \" 單 號: 0000     POS: \"")));
    // In the whole-order listing the bar item (refKPType B1) does appear.
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"2650|>900\" \"烏龍茶|1;\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("size 13")));
    // No kitchen-list number was drawn from xxNO, which matches the 0000 shown above.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM xxNO WHERE NoCode = 'KL'")).toInt(), 0);

    bool built = true;
    SlipFormSettings summed;
    summed.KPSortByType = QStringLiteral("Y");
    build(QStringLiteral("外帶-7"), QString(), summed, &built);
    // Summing per item needs a batch time, so with an empty one nothing is built.
    EXPECT_FALSE(built);
    // Summed per item, kitchen items only.
    const QStringList sums = build(QStringLiteral("外帶-7"), QStringLiteral("11:00:00"), summed, &built);
    EXPECT_TRUE(built);
    // The summed row shows 100 in the amount column for an item given only its name.
    EXPECT_TRUE(sums.contains(QStringLiteral("table \"2120|^580|>880\" \"蛋炒飯|1|100;\"")));
    EXPECT_FALSE(sums.join(u'\n').contains(QStringLiteral("烏龍茶")));
}

INSTANTIATE_TEST_SUITE_P(Db, PageKitchenListTest, TICKET_DBS);

class PagePackTicketTest : public PageTicketTest {};

TEST_P(PagePackTicketTest, TakeOutAndDineInBatches) {
    addOrder(QStringLiteral("外帶-3"), QStringLiteral("外帶"), 90, 0, 2);
    Item rice{QStringLiteral("蛋炒飯"), QStringLiteral("NM"), 2, 180, 90};
    rice.remark = QStringLiteral("外帶少油");
    Item egg{QStringLiteral("加蛋"), QStringLiteral("A1"), 1, 10, 10};
    egg.refKPType = QStringLiteral("X9");
    Item tea{QStringLiteral("烏龍茶")};
    tea.refKPType = QStringLiteral("B1");
    tea.remark = QStringLiteral("外帶");
    addItems(QStringLiteral("外帶-3"), QStringLiteral("11:00:00"), {rice, egg, tea});
    setKp(QStringLiteral("chkPrintOrderTotal"), QStringLiteral("Y"));
    PrintContext ctx = context();
    PageDocument doc;
    // The batch is table 外帶, sequence 3 at 11:00:00, with chkPrintOrderTotal switched on.
    ASSERT_TRUE(buildPackTicket(ctx, ReceiptFormSettings(), QStringLiteral("外帶"), QStringLiteral("3"),
                                QStringLiteral("11:00:00"), &doc));
    QStringList dump = doc.dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("text \"  <打包單>   \\r\\n\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("text \"外帶 - 3\\r\\n\"")));
    // The remark "外帶少油" prints as "[少油]", without its leading 外帶.
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"<2700|>900\" \"蛋炒飯 [少油]|2;\"")));
    // The add-on with refKPType X9 prints indented inside parentheses.
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"<2700|>900\" \" (加蛋)|1;\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"<2700|>900\" \"烏龍茶|1;\"")));
    // 290 is rice 180 plus add-on 10 plus 100 for the plain tea.
    EXPECT_TRUE(dump.contains(QStringLiteral("table \">1800|<1600;\" \"點單金額:|290元;\" keep")));
    EXPECT_TRUE(dump.contains(QStringLiteral("text \"2025/01/02 <共3項, 3份> \\r\\n\"")));

    ReceiptFormSettings perType;
    perType.PackSumKPTYPE = QStringLiteral("Y");
    ASSERT_TRUE(buildPackTicket(ctx, perType, QStringLiteral("外帶"), QStringLiteral("3"), QStringLiteral("11:00:00"), &doc));
    dump = doc.dump();
    // PackSumKPTYPE replaces the item rows with one quantity line per type, 2 and 1 here, and the
    // footer becomes the bare date.
    EXPECT_TRUE(dump.contains(QStringLiteral("para \"  熱炒 : 2份\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("para \"  飲料 : 1份\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("para \"2025/01/02\"")));

    // A dine-in batch whose items have no take-out service type has nothing to pack.
    addOrder(QStringLiteral("A1-1"), QStringLiteral("A1"), 1, 1, 2);
    addItems(QStringLiteral("A1-1"), QStringLiteral("11:05:00"), {Item{QStringLiteral("蛋炒飯")}});
    // A dine-in batch whose items have no take-out service type yields nothing, and neither does a
    // table that has no order.
    EXPECT_FALSE(buildPackTicket(ctx, ReceiptFormSettings(), QStringLiteral("A1"), QStringLiteral("1"),
                                 QStringLiteral("11:05:00"), &doc));
    EXPECT_FALSE(buildPackTicket(ctx, ReceiptFormSettings(), QStringLiteral("Z1"), QStringLiteral("1"),
                                 QStringLiteral("11:05:00"), &doc));
}

TEST_P(PagePackTicketTest, DeliveryCustomerBlockAndNumberTicket) {
    // The customer number C900 goes into the order's note field. The PrintPackAddr parameter set
    // to 'y' turns on the customer block.
    addOrder(QStringLiteral("外送+-1"), QStringLiteral("外送+"), 1, 0, 1, QStringLiteral("C900"));
    exec(QStringLiteral("INSERT INTO Cust (CustNo, CustName, Tel1, Mobile, BillAddr1, BillAddr2, Remark1) VALUES "
                        "('C900', '王小明', '02-1234', '', '中山路1號', '3樓', '按門鈴')"));
    exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamName, ParamValue, Remark) VALUES ('PrintPackAddr', '', 'y', '')"));
    addItems(QStringLiteral("外送+-1"), QStringLiteral("12:00:00"), {Item{QStringLiteral("蛋炒飯")}});
    PrintContext ctx = context();
    PageDocument doc;
    ASSERT_TRUE(buildPackTicket(ctx, ReceiptFormSettings(), QStringLiteral("外送+"), QStringLiteral("1"),
                                QStringLiteral("12:00:00"), &doc));
    const QStringList dump = doc.dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("para \"  [C900]\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("para \"客戶：王小明\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("para \"電話：C900\"")));
    // The address joins BillAddr1 and BillAddr2 with a space.
    EXPECT_TRUE(dump.contains(QStringLiteral("para \"地址：中山路1號 3樓\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("para \"備註：按門鈴\"")));

    ReceiptFormSettings noSeq;
    noSeq.chkNoSeqNo = QStringLiteral("Y");
    // buildToGoTicket returns the document itself. It is dumped at once, and the sequence 12 comes
    // out as the "序號" line.
    const QStringList togo = buildToGoTicket(ctx, ReceiptFormSettings(), QStringLiteral("外帶"), QStringLiteral("12"),
                                             QStringLiteral("12:00:00")).dump();
    EXPECT_TRUE(togo.contains(QStringLiteral("text \"<號碼單>  點單時間:12:00:00\\r\\n\"")));
    EXPECT_TRUE(togo.contains(QStringLiteral("text \"  序號: 12\\r\\n\"")));
    EXPECT_TRUE(togo.contains(QStringLiteral("text \"  外帶\\r\\n\"")));
    EXPECT_TRUE(togo.contains(QStringLiteral("text \"  <2025/01/02>\\r\\n\"")));
    // chkNoSeqNo takes the sequence line out of the number ticket.
    EXPECT_FALSE(buildToGoTicket(ctx, noSeq, QStringLiteral("外帶"), QStringLiteral("12"), QStringLiteral("12:00:00"))
                     .dump()
                     .contains(QStringLiteral("text \"  序號: 12\\r\\n\"")));
}

INSTANTIATE_TEST_SUITE_P(Db, PagePackTicketTest, TICKET_DBS);

}  // namespace
