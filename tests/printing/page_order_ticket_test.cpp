/*
 * Checks the order-ticket page builders against the commands they record. buildOrderTicketS1 and
 * buildOrderTicketII read an order and one batch of its items, both written through the database
 * fixture, and fill a PageDocument. Its dump() is then compared line by line or searched for
 * single commands. The caller's OrderTicketNumber carries the ticket number between builds, so a
 * copy can reuse it while a fresh object draws the next value of series O from xxNO. The II test
 * also lays the document out into pages to check where they break.
 */
#include "page_ticket_fixture.h"
#include "core/server_state.h"
#include "printing/page_layout.h"
#include "printing/page_order_ticket.h"
#include "printing/print_settings.h"

using namespace tcpsrv;

namespace {

// Adds one shared dine-in batch on top of the database fixture. Tests call it first, then set
// options and build the ticket.
class PageOrderTicketTest : public PageTicketTest {
protected:
    // Order A5-3 on table A5 with four guests; the last argument is what prints as 客數:4. The
    // 12:30:00 batch has a sized item, a set followed by a zero-priced soup with a remark, a
    // complimentary item, a two-portion rice of type NS, and a row named 備註.. that the ticket
    // leaves out.
    void dineInBatch() {
        addOrder(QStringLiteral("A5-3"), QStringLiteral("A5"), 1, 5, 4);
        Item chicken{QStringLiteral("宮保雞丁"), QStringLiteral("NM"), 1, 180, 180};
        // The price caption is appended to the name, giving 宮保雞丁-例 on the ticket.
        chicken.priceCap = QStringLiteral("例");
        Item set{QStringLiteral("套餐"), QStringLiteral("S1"), 1, 250, 250};
        Item soup{QStringLiteral("湯"), QStringLiteral("S2"), 1, 0, 0};
        soup.remark = QStringLiteral("少鹽");
        Item gift{QStringLiteral("招待菜"), QStringLiteral("NM"), 1, 0, 120};
        // With delMark f and amount 0, the amount column shows 招待 in place of a number.
        gift.delMark = QStringLiteral("f");
        Item rice{QStringLiteral("白飯"), QStringLiteral("NS"), 2, 30, 15};
        Item hidden{QStringLiteral("備註.."), QStringLiteral("NM"), 1, 0, 0};
        addItems(QStringLiteral("A5-3"), QStringLiteral("12:30:00"), {chicken, set, soup, gift, rice, hidden});
    }
};

TEST_P(PageOrderTicketTest, S1LayoutOfADineInBatchWithTotals) {
    dineInBatch();
    setKp(QStringLiteral("chkPrintOrderTotal"), QStringLiteral("Y"));
    PrintContext ctx = context();
    OrderTicketNumber number;
    PageDocument doc;
    // A fresh OrderTicketNumber draws 0001 on this first build.
    ASSERT_TRUE(buildOrderTicketS1(ctx, ReceiptFormSettings(), QStringLiteral("A5-3"), QStringLiteral("12:30:00"), number, &doc));
    // Six items give five rows: 備註.. is dropped, and the soup after the set is indented as "
    // -湯[少鹽]". The subtotal 460 is 180 + 250 + 0 + 0 + 30, so the complimentary item adds nothing,
    // and <共5項> counts the printed rows. The pagehead block repeats the table with (續), the ticket
    // number, the column heading and the rules on continuation pages.
    const QStringList expected = {
        QStringLiteral("start"),
        QStringLiteral("left 90"),
        QStringLiteral("align 6"),
        QStringLiteral("y 200"),
        QStringLiteral("x 590"),
        QStringLiteral("font \"細明體\""),
        QStringLiteral("size 15"),
        QStringLiteral("bold 1"),
        QStringLiteral("text \"桌次: A5-3\\r\\n\""),
        QStringLiteral("linespacing 110"),
        QStringLiteral("extraspacing 50"),
        QStringLiteral("size 12"),
        QStringLiteral("y+90"),
        QStringLiteral("text \"點單號 - 0001     客數:4\\r\\n\""),
        QStringLiteral("text \"點單時間:12:30   人員:U01   \\r\\n\""),
        QStringLiteral("y+50"),
        QStringLiteral("rule 90 3770"),
        QStringLiteral("bold 0"),
        QStringLiteral("border 0"),
        QStringLiteral("table \"<2250|^700|>700\" \"      品名|數量|金額;\""),
        QStringLiteral("bold 0"),
        QStringLiteral("rule 90 3770"),
        QStringLiteral("y+100"),
        QStringLiteral("pagehead"),
        QStringLiteral("  y 200"),
        QStringLiteral("  align 6"),
        QStringLiteral("  font \"細明體\""),
        QStringLiteral("  size 15"),
        QStringLiteral("  bold 1"),
        QStringLiteral("  para \"桌次: A5-3 (續)\""),
        QStringLiteral("  bold 0"),
        QStringLiteral("  size 12"),
        QStringLiteral("  para \"點單號 - 0001\""),
        QStringLiteral("  y+50"),
        QStringLiteral("  rule 90 3770"),
        QStringLiteral("  bold 0"),
        QStringLiteral("  border 0"),
        QStringLiteral("  table \"<2250|^700|>700\" \"      品名|數量|金額;\""),
        QStringLiteral("  bold 0"),
        QStringLiteral("  rule 90 3770"),
        QStringLiteral("  y+100"),
        QStringLiteral("align 6"),
        QStringLiteral("size 13"),
        QStringLiteral("bold 0"),
        QStringLiteral("table \"2400|>450|>800\" \"宮保雞丁-例|1|180;\""),
        QStringLiteral("table \"2400|>450|>800\" \"套餐|1|250;\""),
        QStringLiteral("table \"2400|>450|>800\" \" -湯[少鹽]|1|0;\""),
        QStringLiteral("table \"2400|>450|>800\" \"招待菜|1|招待;\""),
        QStringLiteral("table \"2400|>450|>800\" \"白飯|2|30;\""),
        QStringLiteral("rule 90 3770"),
        QStringLiteral("size 12"),
        QStringLiteral("bold 0"),
        QStringLiteral("y+50"),
        QStringLiteral("para \" <共5項>\""),
        QStringLiteral("y+100"),
        QStringLiteral("size 14"),
        QStringLiteral("bold 1"),
        QStringLiteral("border 0"),
        QStringLiteral("align 6"),
        QStringLiteral("table \">1800|<1600;\" \"小計:|460元;\" keep"),
        QStringLiteral("size 12"),
        QStringLiteral("bold 0"),
        QStringLiteral("y+50"),
        QStringLiteral("para \"   謝謝光臨\""),
        QStringLiteral("para \"   請於櫃檯結帳\""),
        QStringLiteral("bold 1"),
        QStringLiteral("align 6"),
        QStringLiteral("size 10"),
        QStringLiteral("y+100"),
        QStringLiteral("x 140"),
        QStringLiteral("para \"\""),
        QStringLiteral("bold 0"),
        QStringLiteral("text \"[2025/01/02] \\r\\n\""),
        QStringLiteral("end"),
        QStringLiteral("border 4"),
    };
    EXPECT_EQ(doc.dump(), expected);
}

TEST_P(PageOrderTicketTest, S1ServiceChargeCopiesAndNoAmounts) {
    dineInBatch();
    setKp(QStringLiteral("chkPrintOrderTotal"), QStringLiteral("Y"));
    setKp(QStringLiteral("chkPrintOrderSVC"), QStringLiteral("Y"));
    setKp(QStringLiteral("chkPrintTableAgain"), QStringLiteral("Y"));
    ReceiptFormSettings listAll;
    listAll.chkPrintOrderListAll = QStringLiteral("Y");
    PrintContext ctx = context();
    OrderTicketNumber number;
    PageDocument doc;
    ASSERT_TRUE(buildOrderTicketS1(ctx, listAll, QStringLiteral("A5-3"), QStringLiteral("12:30:00"), number, &doc));
    QStringList dump = doc.dump();
    // Whole order: 10 percent of the subtotal less the exempt "NS" rice (460 - 30).
    EXPECT_TRUE(dump.contains(QStringLiteral("table \">1800|<1600;\" \"服務費:|43元;\" keep")));
    // 503 is the subtotal 460 plus the service charge 43.
    EXPECT_TRUE(dump.contains(QStringLiteral("table \">1800|<1600;\" \"合計:|503元;\" keep")));
    // With chkPrintTableAgain set, the table is printed again near the foot as [桌次:A5-3].
    EXPECT_TRUE(dump.contains(QStringLiteral("para \" [桌次:A5-3]\"")));

    // A copy repeats the number of the ticket before it, draws none and says it is a copy.
    number.copy = true;
    ASSERT_TRUE(buildOrderTicketS1(ctx, ReceiptFormSettings(), QStringLiteral("A5-3"), QStringLiteral("12:30:00"), number, &doc));
    dump = doc.dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("text \"點單號 - 0001 [副本]     客數:4\\r\\n\"")));
    // NoNext stays 2, the value left after the single draw of 0001.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = 'O'")).toInt(), 2);
    // Service from the open order (CalcService "N": nothing for an ordinary table).
    EXPECT_TRUE(dump.contains(QStringLiteral("table \">1800|<1600;\" \"總消費:|460元;\" keep")));
    EXPECT_TRUE(dump.contains(QStringLiteral("table \">1800|<1600;\" \"總金額:|460元;\" keep")));

    // Without the amount column the complimentary item is marked in its name.
    printOrderNoAmt = QStringLiteral("Y");
    // The fixture setting is changed before a fresh context is taken from it.
    PrintContext noAmounts = context();
    // A new OrderTicketNumber draws again, so this ticket is numbered 0002.
    OrderTicketNumber next;
    ASSERT_TRUE(buildOrderTicketS1(noAmounts, ReceiptFormSettings(), QStringLiteral("A5-3"), QStringLiteral("12:30:00"), next, &doc));
    dump = doc.dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"<2650|>900\" \"      品名|數量;\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"2650|>900\" \"招待菜[招待]|1;\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("text \"點單號 - 0002     客數:4\\r\\n\"")));
}

TEST_P(PageOrderTicketTest, S1MissingOrderOrItemsPrintsNothing) {
    PrintContext ctx = context();
    OrderTicketNumber number;
    PageDocument doc;
    EXPECT_FALSE(buildOrderTicketS1(ctx, ReceiptFormSettings(), QStringLiteral("Z1-1"), QStringLiteral("12:30:00"), number, &doc));
    addOrder(QStringLiteral("Z1-1"), QStringLiteral("Z1"), 1, 9, 1);
    // Adding the order header alone is not enough: with no items the build still returns false and
    // doc stays empty.
    EXPECT_FALSE(buildOrderTicketS1(ctx, ReceiptFormSettings(), QStringLiteral("Z1-1"), QStringLiteral("12:30:00"), number, &doc));
    EXPECT_TRUE(doc.empty());
}

TEST_P(PageOrderTicketTest, IIFramesEveryPageAndBreaksPastY7400) {
    // Zero guests, so the 人 數 cell of the header table is left blank.
    addOrder(QStringLiteral("B1-2"), QStringLiteral("B1"), 2, 1, 0);
    std::vector<Item> items;
    // Thirty items are enough to run past the first page.
    for (int i = 0; i < 30; ++i)
        items.push_back(Item{QStringLiteral("菜%1").arg(i + 1)});
    // The type A1 row prints in parentheses as (菜4). The remark on item 5 gets a row of its own,
    // and item 6, with delMark F and amount 0, shows 招待 in its last column.
    items[3].type = QStringLiteral("A1");
    items[4].remark = QStringLiteral("不辣");
    items[5].delMark = QStringLiteral("F");
    items[5].amt = 0;
    addItems(QStringLiteral("B1-2"), QStringLiteral("18:00:05"), items);
    PrintContext ctx = context();
    OrderTicketNumber number;
    PageDocument doc;
    ASSERT_TRUE(buildOrderTicketII(ctx, ReceiptFormSettings(), QStringLiteral("B1-2"), QStringLiteral("18:00:05"), number, &doc));
    const QStringList dump = doc.dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("rect 90 100 3890 8100")));
    EXPECT_TRUE(dump.contains(QStringLiteral("text \"     點菜單號 - 0001\\r\\n\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("table \">850|<1150|>880|<800;\" \"桌 次:|B1-2|人 數:|;\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("table \">850|<1150|>880|<800;\" \"日 期:|2025/01/02|時 間:|18:00;\"")));
    // {page} stays a placeholder in the dump and is filled in with the page number at layout.
    EXPECT_TRUE(dump.contains(QStringLiteral("table \">850|<1150|>880|<800;\" \"服務員|POS1     |頁 次:|{page};\"")));
    // Each row with its remark is kept inside the frame: a new page before it past Y 7400
    // or when it would end below the tail at 7850.
    EXPECT_TRUE(dump.contains(QStringLiteral("  table \"^500|<2000|>600|<700;\" \"4| (菜4) |1|;\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("  table \"<3800;\" \" >> 不辣;\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("  table \"^500|<2000|>600|<700;\" \"6|菜6|1|招待;\"")));
    // One guard for each of the thirty items.
    EXPECT_EQ(dump.count(QStringLiteral("if y > 7400 or end > 7850")), 30);

    // Laying out with 細明體 turns the guarded rows into two pages. The second page's header carries
    // the text 2, and no page bottom goes below the frame's lower edge at 8100.
    const LaidOutDocument laid = layoutDocument(doc, QStringLiteral("細明體"));
    ASSERT_EQ(laid.pages.size(), 2u);
    bool secondPageNumbered = false;
    for (const PageItem& item : laid.pages[1].items)
        secondPageNumbered |= item.kind == PageItem::Kind::Text && item.text == QStringLiteral("2");
    EXPECT_TRUE(secondPageNumbered);
    for (const LaidOutPage& page : laid.pages)
        EXPECT_LE(page.bottom, 8100);
}

// Runs every test of the suite once for each value in TICKET_DBS.
INSTANTIATE_TEST_SUITE_P(Db, PageOrderTicketTest, TICKET_DBS);

}  // namespace
