/*
 * Checks buildStationSlips, which turns one StationCall for station PK on printer KITCHEN into
 * PageDocuments. The call's two Y/N flags select a station slip listing the batch and the item
 * slips that follow it. Tests write orders and items through the fixture, compare dump() output,
 * and read ORDERI and xxNO back to see the item numbers (KSMark) and the series counters the build
 * leaves. Setting KPMark on rows between calls turns the next call into a reprint, which reuses
 * numbers and logs to xxAPLOG. SlipFormSettings fields select the alert, order, long and summed
 * variants.
 */
#include <algorithm>
#include "page_ticket_fixture.h"
#include "printing/page_station_slip.h"
#include "printing/station_slips.h"
#include "printing/print_settings.h"

using namespace tcpsrv;

namespace {

// Adds a shared batch and a helper that runs one station call, on top of the database fixture.
class PageStationSlipTest : public PageTicketTest {
protected:
    // A dine-in batch of table A5 for the kitchen: an item with a size and two add-ons, a
    // returned soup, a rush notice, and a drink for the bar.
    void dineInBatch() {
        // Four guests, printed as 人數: 4 and [客數: 4].
        addOrder(QStringLiteral("A5-3"), QStringLiteral("A5"), 1, 5, 4);
        Item chicken{QStringLiteral("宮保雞丁")};
        chicken.priceCap = QStringLiteral("大");
        // Amount and price are both 340, shown in the ORDER layout's amount column.
        chicken.amt = chicken.price = 340;
        // The two A1 rows follow the chicken and print as its add-ons: -加蛋*2 少辣 on the station
        // slip, /加蛋*2/少辣 on its item slip.
        Item egg{QStringLiteral("加蛋"), QStringLiteral("A1"), 2, 20, 10};
        Item mild{QStringLiteral("少辣"), QStringLiteral("A1"), 1, 0, 0};
        // Negative quantity and amount make a returned row, printed as 退1份 between red and black
        // marks.
        Item soup{QStringLiteral("酸辣湯"), QStringLiteral("NM"), -1, -80, 80};
        // Type NS with quantity 0 prints as 白飯[招] 0份 with 快 in the quantity column and gets a
        // notice of its own.
        Item rice{QStringLiteral("白飯"), QStringLiteral("NS"), 0, 0, 15};
        Item tea{QStringLiteral("烏龍茶")};
        // Station PB, so the tea appears on no PK slip.
        tea.kport = QStringLiteral("PB");
        tea.refKPType = QStringLiteral("B1");
        addItems(QStringLiteral("A5-3"), QStringLiteral("12:30:00"), {chicken, egg, mild, soup, rice, tea});
    }

    // list and item are the Y/N flags for the station slip and the item slips. The call's slip
    // number is copied to slipNo only when a pointer is given. bellDone is passed through to
    // buildStationSlips.
    std::vector<PageDocument> build(const SlipFormSettings& s, const QString& list, const QString& item,
                                    qint64* slipNo = nullptr, bool bellDone = false,
                                    const QString& orderPID = QStringLiteral("A5-3")) {
        PrintContext ctx = context();
        std::vector<PageDocument> docs;
        // Starts at -1, so a build that never writes a number hands -1 to the caller.
        qint64 no = -1;
        const StationCall call{orderPID, QStringLiteral("12:30:00"), QStringLiteral("PK"),
                             QStringLiteral("KITCHEN"), list, item};
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void; the documents are returned either way.
        EXPECT_TRUE(buildStationSlips(ctx, s, call, bellDone, &docs, &no));
        if (slipNo)
            *slipNo = no;
        return docs;
    }
};

TEST_P(PageStationSlipTest, StationSlipOfADineInBatch) {
    dineInBatch();
    qint64 slipNo = 0;
    // Station slip only; the first slip number drawn is 1, printed as 0001.
    const auto docs = build(SlipFormSettings(), QStringLiteral("Y"), QStringLiteral("N"), &slipNo);
    EXPECT_EQ(slipNo, 1);
    ASSERT_EQ(docs.size(), 1u);
    // The total reads [共1項]: the returned soup, the rush rice and the folded add-on line leave
    // only the chicken to count. Each notice is printed in the red 8 cpi font, the font returns to
    // Arial for the row, and a black 8 cpi mark closes it. The slip ends with the buzzer's
    // control-font text and then sets the document name back to tcpsrv.
    const QStringList expected = {
        QStringLiteral("docname \"[出單機_KITCHEN][部門_熱炒][桌次_A5-3] 總單號:0001\""),
        QStringLiteral("start"),
        QStringLiteral("linespacing 110"),
        QStringLiteral("align 6"),
        QStringLiteral("font \"Arial\""),
        QStringLiteral("size 13"),
        QStringLiteral("bold 0"),
        QStringLiteral("text \"KITCHEN     熱炒出菜單-0001\\r\\n\""),
        QStringLiteral("rule 0 2800"),
        QStringLiteral("y+90"),
        QStringLiteral("font \"新細明體\""),
        QStringLiteral("size 20"),
        QStringLiteral("bold 1"),
        QStringLiteral("text \" A5-3  \\r\\n\""),
        QStringLiteral("linespacing 110"),
        QStringLiteral("size 10"),
        QStringLiteral("bold 0"),
        QStringLiteral("y+30"),
        QStringLiteral("para \"點單: U01       時間: 01/02  12:30\""),
        QStringLiteral("rule 0 3680"),
        QStringLiteral("font \"Arial\""),
        QStringLiteral("border 0"),
        QStringLiteral("size 8"),
        QStringLiteral("table \"<3000|<650\" \"        品名|數量;\""),
        QStringLiteral("rule 0 3680"),
        QStringLiteral("y+50"),
        QStringLiteral("pagehead"),
        QStringLiteral("  y 100"),
        QStringLiteral("  align 6"),
        QStringLiteral("  font \"Arial\""),
        QStringLiteral("  size 13"),
        QStringLiteral("  bold 0"),
        QStringLiteral("  para \"熱炒出菜單-0001  A5-3 (續)\""),
        QStringLiteral("  rule 0 3680"),
        QStringLiteral("  border 0"),
        QStringLiteral("  size 8"),
        QStringLiteral("  table \"<3000|<650\" \"        品名|數量;\""),
        QStringLiteral("  rule 0 3680"),
        QStringLiteral("  y+50"),
        QStringLiteral("size 12"),
        QStringLiteral("border 0"),
        QStringLiteral("align 6"),
        QStringLiteral("bold 0"),
        QStringLiteral("table \"<3000|<650\" \"宮保雞丁-大|1;\""),
        QStringLiteral("table \"<200|<3100|350\" \"|-加蛋*2 少辣 |;\""),
        QStringLiteral("font \"8 cpi (RED)\""),
        QStringLiteral("size 12"),
        QStringLiteral("text \"  ..<<通知>>.. \\r\\n\""),
        QStringLiteral("markline"),
        QStringLiteral("font \"Arial\""),
        QStringLiteral("size 12"),
        QStringLiteral("table \"<3000|<650\" \"酸辣湯 退1份|退;\""),
        QStringLiteral("font \"8 cpi\""),
        QStringLiteral("size 12"),
        QStringLiteral("markline"),
        QStringLiteral("font \"Arial\""),
        QStringLiteral("size 12"),
        QStringLiteral("font \"8 cpi (RED)\""),
        QStringLiteral("size 12"),
        QStringLiteral("text \"  ..<<通知>>.. \\r\\n\""),
        QStringLiteral("markline"),
        QStringLiteral("font \"Arial\""),
        QStringLiteral("size 12"),
        QStringLiteral("table \"<3000|<650\" \"白飯[招] 0份|快;\""),
        QStringLiteral("font \"8 cpi\""),
        QStringLiteral("size 12"),
        QStringLiteral("markline"),
        QStringLiteral("font \"Arial\""),
        QStringLiteral("size 12"),
        QStringLiteral("rule 0 3680"),
        QStringLiteral("y+100"),
        QStringLiteral("linespacing 120"),
        QStringLiteral("font \"細明體\""),
        QStringLiteral("size 12"),
        QStringLiteral("align 6"),
        QStringLiteral("para \"[共1項]          人數: 4\""),
        QStringLiteral("font \"control\""),
        QStringLiteral("text \"C\""),
        QStringLiteral("end"),
        QStringLiteral("docname \"tcpsrv\""),
    };
    EXPECT_EQ(docs[0].dump(), expected);
}

TEST_P(PageStationSlipTest, ItemSlipsNumberTheItemsAndFoldTheirAddOns) {
    dineInBatch();
    const auto docs = build(SlipFormSettings(), QStringLiteral("Y"), QStringLiteral("Y"));
    // The station slip, then one slip each for the chicken (with its add-ons), the
    // returned soup and the rush notice.
    ASSERT_EQ(docs.size(), 4u);
    const QStringList chicken = docs[1].dump();
    EXPECT_EQ(chicken.front(), QStringLiteral("docname \"[出單機_KITCHEN][部門_熱炒][桌次_A5-3] 菜條號: 0001\""));
    EXPECT_TRUE(chicken.contains(QStringLiteral("text \"熱炒-0001  A5-3\"")));
    EXPECT_TRUE(chicken.contains(QStringLiteral("text \" 點單: U01          印單時間:12:34:56\\r\\n\"")));
    EXPECT_TRUE(chicken.contains(QStringLiteral("table \"<2800|^850;\" \"宮保雞丁-大|1;\"")));
    // Add-ons are joined with / on a row indented under their item.
    EXPECT_TRUE(chicken.contains(QStringLiteral("table \"150|3500;\" \"|/加蛋*2/少辣;\"")));
    EXPECT_TRUE(chicken.contains(QStringLiteral("text \" (2025/01/02)  [客數: 4]\"")));
    // The station slip sounded the buzzer; the item slips of the same call stay silent.
    EXPECT_FALSE(chicken.contains(QStringLiteral("font \"control\"")));

    const QStringList soup = docs[2].dump();
    EXPECT_TRUE(soup.contains(QStringLiteral("font \"8 cpi (RED)\"")));
    EXPECT_TRUE(soup.contains(QStringLiteral("table \"<2800|^850;\" \"[退]酸辣湯 1份|[退];\"")));
    // The rush row's slip shows [快]白飯 with 快上 in place of a quantity.
    EXPECT_TRUE(docs[3].dump().contains(QStringLiteral("table \"<2800|^850;\" \"[快]白飯|快上;\"")));

    // Item numbers of series "SK": the add-ons carry the number of their item.
    EXPECT_EQ(scalar(QStringLiteral("SELECT KSMark FROM ORDERI WHERE ItemName = '宮保雞丁'")), QStringLiteral("0001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KSMark FROM ORDERI WHERE ItemName = '加蛋'")), QStringLiteral("0001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KSMark FROM ORDERI WHERE ItemName = '少辣'")), QStringLiteral("0001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KSMark FROM ORDERI WHERE ItemName = '酸辣湯'")), QStringLiteral("0002"));
    // Three item numbers were drawn for the day, 0001 to 0003, so the counter's next value is 4.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = 'SK' AND NoBy = '20250102'")).toInt(), 4);
}

TEST_P(PageStationSlipTest, ASecondCallAfterKPMarkReprints) {
    dineInBatch();
    build(SlipFormSettings(), QStringLiteral("Y"), QStringLiteral("Y"));
    // Marking the PK rows as printed on slip 0001 makes the next identical call a reprint.
    exec(QStringLiteral("UPDATE ORDERI SET KPMark = '0001' WHERE KPort = 'PK'"));
    qint64 slipNo = 0;
    const auto docs = build(SlipFormSettings(), QStringLiteral("Y"), QStringLiteral("Y"), &slipNo, true);
    ASSERT_EQ(docs.size(), 4u);
    // The reprint keeps slip number 1 rather than drawing 2.
    EXPECT_EQ(slipNo, 1);
    EXPECT_TRUE(docs[0].dump().contains(QStringLiteral("text \"KITCHEN     熱炒補印單-0001\\r\\n\"")));
    EXPECT_TRUE(docs[1].dump().contains(QStringLiteral("text \"熱炒-補0001  A5-3\"")));
    // Reprints draw no numbers and write an application-log row each.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = 'SK' AND NoBy = '20250102'")).toInt(), 4);
    // One log row for each of the three item slips: chicken, soup and rice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM xxAPLOG WHERE ActionID = '補印菜條'")).toInt(), 3);
}

TEST_P(PageStationSlipTest, PortionsSplitIntoOneSlipEach) {
    addOrder(QStringLiteral("A1-1"), QStringLiteral("A1"), 1, 1, 2);
    // A PS row of three portions; its slips are headed 0001-1 to 0001-3 under a single item
    // number.
    Item dumplings{QStringLiteral("水餃"), QStringLiteral("PS"), 3, 300, 100};
    addItems(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {dumplings});
    PrintContext ctx = context();
    std::vector<PageDocument> docs;
    qint64 no = 0;
    const StationCall call{QStringLiteral("A1-1"), QStringLiteral("12:30:00"), QStringLiteral("PK"),
                         QStringLiteral("KITCHEN"), QStringLiteral("N"), QStringLiteral("Y")};
    ASSERT_TRUE(buildStationSlips(ctx, SlipFormSettings(), call, false, &docs, &no));
    ASSERT_EQ(docs.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const QStringList dump = docs[size_t(i)].dump();
        EXPECT_TRUE(dump.contains(QStringLiteral("text \"熱炒-0001-%1  A1-1\"").arg(i + 1))) << i;
        EXPECT_TRUE(dump.contains(QStringLiteral("table \"<2800|^850;\" \"水餃|1;\""))) << i;
        // Only the first slip of the call sounds the buzzer.
        EXPECT_EQ(dump.contains(QStringLiteral("font \"control\"")), i == 0) << i;
    }
}

TEST_P(PageStationSlipTest, AlertQuantityAndOrderLayouts) {
    dineInBatch();
    SlipFormSettings alert;
    alert.KPortFORM = QStringLiteral("KPAlertQty");
    // KPAlertQty puts the quantity column first and the price caption before the name. The
    // returned and rush rows show 退! and 快! as their quantity.
    QStringList dump = build(alert, QStringLiteral("Y"), QStringLiteral("N"))[0].dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"<650|<3000\" \"數量|        品名;\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"<650|<3000\" \"1|大*宮保雞丁;\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"<650|<3000\" \"退!|酸辣湯 退1份;\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"<650|<3000\" \"快!|白飯 0份;\"")));

    SlipFormSettings order;
    order.KPortFORM = QStringLiteral("ORDER");
    // ORDER adds an amount column, so the returned soup shows -80.
    dump = build(order, QStringLiteral("Y"), QStringLiteral("N"))[0].dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"<2150|^650|>850\" \"      品名|數量|金額;\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("table \"2170|^570|^910\" \"宮保雞丁-大|1|340;\"")));
    // The rows start at 13 points; after a red notice they go back to the kitchen font size.
    const int soupRow = int(dump.indexOf(QStringLiteral("table \"2170|^570|^910\" \"酸辣湯 退1份|退|-80;\"")));
    // Must be greater than 3 so that mid(soupRow - 4, 4) starts inside the list.
    ASSERT_GT(soupRow, 3);
    EXPECT_EQ(dump.mid(soupRow - 4, 4),
              (QStringList{QStringLiteral("text \"  ..<<通知>>.. \\r\\n\""), QStringLiteral("markline"),
                           QStringLiteral("font \"Arial\""), QStringLiteral("size 12")}));
    // The red mark ends with a black mark that does not move.
    EXPECT_EQ(dump.mid(soupRow + 1, 5),
              (QStringList{QStringLiteral("font \"8 cpi\""), QStringLiteral("size 12"), QStringLiteral("markline"),
                           QStringLiteral("font \"Arial\""), QStringLiteral("size 12")}));
}

TEST_P(PageStationSlipTest, LongItemSlips) {
    addOrder(QStringLiteral("A6-1"), QStringLiteral("A6"), 1, 6, 2);
    Item set{QStringLiteral("商業午餐"), QStringLiteral("S1"), 1, 200, 200};
    Item egg{QStringLiteral("加蛋"), QStringLiteral("A1"), 1, 10, 10};
    Item soup{QStringLiteral("酸辣湯"), QStringLiteral("NM"), -1, -80, 80};
    addItems(QStringLiteral("A6-1"), QStringLiteral("12:30:00"), {set, egg, soup});
    SlipFormSettings longSize;
    longSize.KPLongSize = QStringLiteral("Y");
    // Long slips for order A6-1, with no station slip.
    const auto docs = build(longSize, QStringLiteral("N"), QStringLiteral("Y"), nullptr, false, QStringLiteral("A6-1"));
    // The set takes its add-on along; the total counts the rows of the batch (no station slip).
    ASSERT_EQ(docs.size(), 2u);
    // The slip's number heads its name and first line, and 第1項 gives its position. The add-on
    // prints as -(加蛋) under the set, and 共3項 counts all three rows of the batch. Only this first
    // slip carries the buzzer text.
    const QStringList expected = {
        QStringLiteral("docname \".出菜條號: 0001\""),
        QStringLiteral("start"),
        QStringLiteral("spacing 50"),
        QStringLiteral("linespacing 110"),
        QStringLiteral("align 0"),
        QStringLiteral("bold 1"),
        QStringLiteral("size 16"),
        QStringLiteral("x 300"),
        QStringLiteral("text \"0001  桌號: A6-1\\r\\n\""),
        QStringLiteral("bold 0"),
        QStringLiteral("size 10"),
        QStringLiteral("align 6"),
        QStringLiteral("text \" 點單時間:12:30    印單時間:12:34:56\\r\\n\""),
        QStringLiteral("y+50"),
        QStringLiteral("text \" 服務員: POS1\\r\\n\""),
        QStringLiteral("y+50"),
        QStringLiteral("bold 1"),
        QStringLiteral("size 14"),
        QStringLiteral("text \"  第1項\\r\\n\""),
        QStringLiteral("y+20"),
        QStringLiteral("font \"Arial\""),
        QStringLiteral("bold 1"),
        QStringLiteral("size 18"),
        QStringLiteral("align 6"),
        QStringLiteral("border 3"),
        QStringLiteral("spacing 50"),
        QStringLiteral("linespacing 110"),
        QStringLiteral("table \"<2800|^850;\" \"商業午餐|1;\""),
        QStringLiteral("text \"    -(加蛋)\\r\\n\""),
        QStringLiteral("y+50"),
        QStringLiteral("size 12"),
        QStringLiteral("text \"  <2025/01/02> 共3項\""),
        QStringLiteral("font \"control\""),
        QStringLiteral("text \"C\""),
        QStringLiteral("end"),
        QStringLiteral("docname \"tcpsrv\""),
    };
    EXPECT_EQ(docs[0].dump(), expected);
    const QStringList soupSlip = docs[1].dump();
    const int server = int(soupSlip.indexOf(QStringLiteral("text \" 服務員: POS1\\r\\n\"")));
    ASSERT_GT(server, 0);
    // On the returned row's slip the red font starts just before the 服務員 line.
    EXPECT_EQ(soupSlip[server - 1], QStringLiteral("font \"8 cpi (RED)\""));
    EXPECT_TRUE(soupSlip.contains(QStringLiteral("text \"  第2項\\r\\n\"")));
    EXPECT_TRUE(soupSlip.contains(QStringLiteral("table \"<2800|^850;\" \"[退]酸辣湯 1份|[退];\"")));
    EXPECT_FALSE(soupSlip.contains(QStringLiteral("font \"control\"")));
    // Long slips number their rows; the add-on keeps no number of its own.
    EXPECT_EQ(scalar(QStringLiteral("SELECT KSMark FROM ORDERI WHERE ItemName = '商業午餐'")), QStringLiteral("0001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KSMark FROM ORDERI WHERE ItemName = '酸辣湯'")), QStringLiteral("0002"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KSMark FROM ORDERI WHERE ItemName = '加蛋'")), QString());
}

TEST_P(PageStationSlipTest, MenuOrderItemSlipsAreNumberedAndReprinted) {
    addOrder(QStringLiteral("A7-1"), QStringLiteral("A7"), 1, 7, 2);
    // Two plain items with no add-ons.
    addItems(QStringLiteral("A7-1"), QStringLiteral("12:30:00"),
             {Item{QStringLiteral("麻婆豆腐")}, Item{QStringLiteral("炒青菜")}});
    SlipFormSettings menuOrder;
    menuOrder.KPSortByType = QStringLiteral("S");
    // Station slip plus one item slip per dish, so three documents.
    auto docs = build(menuOrder, QStringLiteral("Y"), QStringLiteral("Y"), nullptr, true, QStringLiteral("A7-1"));
    ASSERT_EQ(docs.size(), 3u);
    for (size_t i = 1; i < docs.size(); ++i) {
        const QStringList dump = docs[i].dump();
        // Item slips take numbers 0001 and 0002 in both their document names and their headings.
        EXPECT_TRUE(dump.front().endsWith(QStringLiteral("[桌次_A7-1] 菜條號: 000%1\"").arg(i))) << dump.front().toStdString();
        EXPECT_TRUE(dump.contains(QStringLiteral("text \"熱炒-000%1  A7-1\"").arg(i))) << i;
        EXPECT_TRUE(dump.contains(QStringLiteral("text \" 點單: U01          印單時間:12:34:56\\r\\n\""))) << i;
    }
    // Every row keeps its item number, so the next call reprints them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT KSMark) FROM ORDERI WHERE OrderPID = 'A7-1' AND KSMark <> ''")).toInt(), 2);
    exec(QStringLiteral("UPDATE ORDERI SET KPMark = '0001' WHERE OrderPID = 'A7-1'"));
    // The same call after KPMark prints 補0001 and 補0002, keeping the rows' stored numbers.
    docs = build(menuOrder, QStringLiteral("Y"), QStringLiteral("Y"), nullptr, true, QStringLiteral("A7-1"));
    ASSERT_EQ(docs.size(), 3u);
    for (size_t i = 1; i < docs.size(); ++i)
        EXPECT_TRUE(docs[i].dump().contains(QStringLiteral("text \"熱炒-補000%1  A7-1\"").arg(i))) << i;
    // NoNext 3 after the two first-call draws shows that the reprint drew nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = 'SK' AND NoBy = '20250102'")).toInt(), 3);
}

TEST_P(PageStationSlipTest, ContinuationPageAtThreeDashes) {
    addOrder(QStringLiteral("A2-1"), QStringLiteral("A2"), 1, 2, 0);
    addItems(QStringLiteral("A2-1"), QStringLiteral("12:30:00"),
             {Item{QStringLiteral("炒青菜")}, Item{QStringLiteral("---")}, Item{QStringLiteral("麻婆豆腐")}});
    PrintContext ctx = context();
    std::vector<PageDocument> docs;
    qint64 no = 0;
    const StationCall call{QStringLiteral("A2-1"), QStringLiteral("12:30:00"), QStringLiteral("PK"),
                         QStringLiteral("KITCHEN"), QStringLiteral("Y"), QStringLiteral("N")};
    ASSERT_TRUE(buildStationSlips(ctx, SlipFormSettings(), call, true, &docs, &no));
    const QStringList dump = docs[0].dump();
    const int page = int(dump.indexOf(QStringLiteral("newpage")));
    ASSERT_GT(page, 0);
    // The page closes with (續次頁), and the next one opens with the continuation head.
    EXPECT_EQ(dump[page - 1], QStringLiteral("para \"      (續次頁)\""));
    EXPECT_EQ(dump[page + 1], QStringLiteral("para \"熱炒出菜單-0001  A2-1 (續)\""));
    EXPECT_TRUE(dump.contains(QStringLiteral("text \"    A2-1\\r\\n\"")));  // no guests: the order number alone
    // The total counts the two dishes but not the --- row; with no guests, spaces stand where the
    // guest count would be.
    EXPECT_TRUE(dump.contains(QStringLiteral("para \"[共2項]") + QString(17, u' ') + u'"'));
}

TEST_P(PageStationSlipTest, MissingHeaderFailsAndEmptyStationPrintsNothing) {
    PrintContext ctx = context();
    std::vector<PageDocument> docs;
    qint64 no = 0;
    StationCall call{QStringLiteral("Z9-1"), QStringLiteral("12:30:00"), QStringLiteral("PK"), QStringLiteral("KITCHEN"),
                   QStringLiteral("Y"), QStringLiteral("Y")};
    // No order header exists yet, so the build fails.
    EXPECT_FALSE(buildStationSlips(ctx, SlipFormSettings(), call, false, &docs, &no));
    addOrder(QStringLiteral("Z9-1"), QStringLiteral("Z9"), 1, 9, 1);
    // With a header but no items, the build succeeds and yields no documents, unlike
    // buildOrderTicketS1, which returns false in that case.
    EXPECT_TRUE(buildStationSlips(ctx, SlipFormSettings(), call, false, &docs, &no));
    EXPECT_TRUE(docs.empty());
}

TEST_P(PageStationSlipTest, SummedRowsAndOneSlipPerSummedItem) {
    addOrder(QStringLiteral("A3-1"), QStringLiteral("A3"), 1, 3, 2);
    addItems(QStringLiteral("A3-1"), QStringLiteral("13:00:00"),
             {Item{QStringLiteral("白飯"), QStringLiteral("NS"), 1, 15, 15}, Item{QStringLiteral("炒青菜")},
              Item{QStringLiteral("白飯"), QStringLiteral("NS"), 1, 15, 15}});
    PrintContext ctx = context();
    std::vector<PageDocument> docs;
    qint64 no = 0;
    const StationCall call{QStringLiteral("A3-1"), QStringLiteral("13:00:00"), QStringLiteral("PK"),
                         QStringLiteral("KITCHEN"), QStringLiteral("Y"), QStringLiteral("Y")};
    SlipFormSettings summed;
    summed.KPSortByType = QStringLiteral("Y");
    // KPSortByType Y sums the rice rows into 白飯|2 on the station slip, while item slips stay one
    // per row, so four documents.
    ASSERT_TRUE(buildStationSlips(ctx, summed, call, true, &docs, &no));
    // The station slip sums equal items; the item slips still go one per row.
    ASSERT_EQ(docs.size(), 4u);
    const QStringList slip = docs[0].dump();
    EXPECT_TRUE(slip.contains(QStringLiteral("table \"<3000|<650\" \"白飯|2;\"")));
    // Two counted rows after summing: the rice and the vegetables.
    EXPECT_TRUE(slip.contains(QStringLiteral("para \"[共2項]") + QString(5, u' ') + QStringLiteral("     人數: 2\"")));

    // Clears the item numbers the first run wrote, so the ITEM run starts from rows that have
    // none.
    exec(QStringLiteral("UPDATE ORDERI SET KSMark = ''"));
    SlipFormSettings perItem;
    perItem.KPSortByType = QStringLiteral("ITEM");
    ASSERT_TRUE(buildStationSlips(ctx, perItem, call, true, &docs, &no));
    ASSERT_EQ(docs.size(), 3u);  // the station slip, then one slip per summed item
    QStringList bodies;
    for (size_t i = 1; i < docs.size(); ++i)
        for (const QString& line : docs[i].dump())
            if (line.startsWith(QStringLiteral("table \"<2800|^850;\"")))
                bodies << line.section(u' ', 2);
    EXPECT_TRUE(bodies.contains(QStringLiteral("\"白飯|2;\""))) << bodies.join(u',').toStdString();
    // A summed item's slip still names its order and table.
    for (size_t i = 1; i < docs.size(); ++i) {
        const QStringList dump = docs[i].dump();
        EXPECT_TRUE(dump.front().contains(QStringLiteral("[桌次_A3-1]"))) << dump.front().toStdString();
        const auto heading = std::find_if(dump.begin(), dump.end(), [](const QString& line) {
            return line.startsWith(QStringLiteral("text \"熱炒-"));
        });
        ASSERT_NE(heading, dump.end());
        EXPECT_TRUE(heading->endsWith(QStringLiteral("  A3-1\""))) << heading->toStdString();
    }
    // Both rows of the summed item carry its number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT KSMark) FROM ORDERI WHERE ItemName = '白飯'")).toInt(), 1);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT KSMark FROM ORDERI WHERE ItemName = '白飯'")).isEmpty());
}

// Runs every test of the suite once for each value in TICKET_DBS.
INSTANTIATE_TEST_SUITE_P(Db, PageStationSlipTest, TICKET_DBS);

}  // namespace
