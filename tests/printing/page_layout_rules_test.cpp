// What a cook reads at a glance, checked on the laid-out documents of every page form:
// no two texts of a page overlap, nothing lies outside the page or the frame, add-ons
// follow their dish, continuation pages start with the heading, bold prints bold.
#include <QFile>
#include <QFontInfo>
#include <QProcess>
#include <QFontMetricsF>
#include "page_ticket_fixture.h"
#include "printing/page_kitchen_list.h"
#include "printing/page_layout.h"
#include "page_layout_checks.h"
#include "printing/page_layout_text.h"
#include "printing/page_order_ticket.h"
#include "printing/page_pack_tickets.h"
#include "printing/print_settings.h"
#include "printing/station_slips.h"
#include "printing/ticket_numbers.h"

using namespace tcpsrv;

namespace {

// "p1 'a' / 'b'" for every two texts of a page whose boxes overlap by more than a twip.
QStringList overlaps(const LaidOutDocument& doc) {
    // Pairs are compared only within one page and each pair only once, with j starting after i.
    // Texts on different pages are never reported, however their boxes lie.
    QStringList out;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        // texts() keeps only Text items, so rules and frame lines never count as overlapping a
        // text or each other.
        const auto items = texts(doc.pages[p]);
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j) {
                const QRectF common = itemBox(*items[i]).intersected(itemBox(*items[j]));
                // A shared strip of 1 or less in either direction passes. For example, two rows
                // whose boxes share a strip 3800 wide but 0.5 high are not reported, so rows that
                // only touch stay clean.
                if (common.width() > 1 && common.height() > 1)
                    out << QStringLiteral("p%1 '%2' / '%3'").arg(p + 1).arg(items[i]->text, items[j]->text);
            }
    }
    return out;
}

// Every item outside `area` (one twip of tolerance, half a line width for rules).
QStringList outside(const LaidOutDocument& doc, const QRectF& area, bool textOnly = false) {
    QStringList out;
    // The area is widened by 8 on every side. A box counts as inside only when all four of its
    // edges lie within the widened rectangle, so a rule starting at x = -5 passes and one at x =
    // -9 is reported.
    const QRectF loose = area.adjusted(-8, -8, 8, 8);
    const auto inside = [&loose](const QRectF& box) {
        return box.left() >= loose.left() && box.right() <= loose.right() && box.top() >= loose.top() &&
               box.bottom() <= loose.bottom();
    };
    for (size_t p = 0; p < doc.pages.size(); ++p)
        for (const PageItem& item : doc.pages[p].items) {
            // With textOnly set, every non-text item such as a line is skipped. Only text boxes
            // are then held to the area.
            if (textOnly && item.kind != PageItem::Kind::Text)
                continue;
            const QRectF box = itemBox(item);
            // Each report gives the page, the text and the box as x,y and width x height, so a
            // failure shows how far the item strays.
            if (!inside(box))
                out << QStringLiteral("p%1 '%2' at %3,%4 %5x%6")
                           .arg(p + 1)
                           .arg(item.text)
                           .arg(box.x())
                           .arg(box.y())
                           .arg(box.width())
                           .arg(box.height());
        }
    return out;
}

// The whole sheet, from the origin to the geometry's width and height, is used as the default
// bound in expectClean.
QRectF pageArea(const LaidOutDocument& doc) { return QRectF(0, 0, doc.geometry.width, doc.geometry.height); }

// The first text of a page (the topmost, then the leftmost).
const PageItem* firstText(const LaidOutPage& page) {
    // A text whose y is within 1 of the current best counts as the same line, and the smaller x
    // wins. Otherwise only a y more than 1 smaller replaces it. The result is nullptr when the
    // page has no text at all.
    const PageItem* first = nullptr;
    for (const PageItem* item : texts(page))
        if (!first || item->at.y() < first->at.y() - 1 ||
            (std::abs(item->at.y() - first->at.y()) <= 1 && item->at.x() < first->at.x()))
            first = item;
    return first;
}

// Returns the first text whose string matches exactly, scanning pages in order and each page in
// drawing order, so with duplicates only the earliest is seen. When page is given, it receives the
// 0-based page index. The result is nullptr when nothing matches.
const PageItem* findText(const LaidOutDocument& doc, const QString& text, size_t* page = nullptr) {
    for (size_t p = 0; p < doc.pages.size(); ++p)
        for (const PageItem* item : texts(doc.pages[p]))
            if (item->text == text) {
                if (page)
                    *page = p;
                return item;
            }
    return nullptr;
}

// The three checks are the layout's own problem list, overlapping texts and items off the sheet.
// Each is tagged with what, so a failure names the form and the offset.
void expectClean(const LaidOutDocument& doc, const std::string& what) {
    EXPECT_TRUE(doc.problems.isEmpty()) << what;
    EXPECT_EQ(overlaps(doc), QStringList()) << what;
    EXPECT_EQ(outside(doc, pageArea(doc)), QStringList()) << what;
}

// The table bodies of a document in order (blocks included), without their format.
QStringList tableBodies(const PageDocument& doc) {
    // For a table op, the text between the third and fourth double quote is kept, which is the
    // second quoted argument. For example, table "<2800|^850;" "宮保雞丁|1;" yields 宮保雞丁|1;. Rule ops
    // are kept whole so separators show where they fall, and all other ops are dropped.
    QStringList out;
    for (const QString& line : doc.dump()) {
        const QString op = line.trimmed();
        if (op.startsWith(QStringLiteral("table ")))
            out << op.section(u'"', 3, 3);
        else if (op.startsWith(QStringLiteral("rule ")))
            out << op;
    }
    return out;
}

// The helpers build documents through the real builders on the fixture's database. The suite runs
// once per database listed in TICKET_DBS.
class PageLayoutRulesTest : public PageTicketTest {
protected:
    // The build is checked with EXPECT rather than ASSERT, so a failed build still returns a
    // laid-out document and the test goes on. When built is given, it receives the unlaid
    // document, which lets a test read its ops through tableBodies. Layout always uses Arial.
    LaidOutDocument kitchenList(const QString& orderPID, const QString& orderTime, const SlipFormSettings& s,
                                PageDocument* built = nullptr) {
        PrintContext ctx = context();
        PageDocument doc;
        EXPECT_TRUE(buildKitchenList(ctx, s, orderPID, orderTime, QStringLiteral("PASS"), true, &doc));
        if (built)
            *built = doc;
        return layoutDocument(doc, QStringLiteral("Arial"));
    }

    // Returns every document the builder produced for one call on "PK" and "KITCHEN". The number
    // written to no is discarded. The items argument defaults to "N", and tests that also want the
    // per-dish slips pass "Y".
    std::vector<PageDocument> stationSlips(const QString& orderPID, const QString& orderTime, const SlipFormSettings& s,
                                           const QString& items = QStringLiteral("N")) {
        PrintContext ctx = context();
        std::vector<PageDocument> docs;
        qint64 no = 0;
        const StationCall call{orderPID, orderTime, QStringLiteral("PK"), QStringLiteral("KITCHEN"), QStringLiteral("Y"), items};
        EXPECT_TRUE(buildStationSlips(ctx, s, call, true, &docs, &no));
        return docs;
    }

    // Many dishes, some with a remark long enough to wrap.
    void longBatch(const QString& orderPID, int count) {
        // The table name passed to addOrder is the text before the first '-', so "A9-1" gives
        // "A9".
        addOrder(orderPID, orderPID.section(u'-', 0, 0), 1, 9, 6);
        std::vector<Item> items;
        for (int i = 0; i < count; ++i) {
            // The names are numbered with two zero-padded digits, 招牌菜01 up to 招牌菜60, so every dish
            // is distinct and none are summed together.
            Item dish{QStringLiteral("招牌菜%1").arg(i + 1, 2, 10, QLatin1Char('0'))};
            // i % 7 == 3 gives the remark to i = 3, 10, 17 and so on, which is about one dish in
            // seven. That is enough wrapped remarks to spread over several pages.
            if (i % 7 == 3)
                dish.remark = QStringLiteral("少油 少鹽 不要香菜 醬汁另外裝 謝謝");
            items.push_back(dish);
        }
        addItems(orderPID, QStringLiteral("20:00:00"), items);
    }
};

TEST_P(PageLayoutRulesTest, KitchenListRowsKeepTheirBandsAroundRedAndReturnedRows) {
    addOrder(QStringLiteral("A5-3"), QStringLiteral("A5"), 1, 5, 4, QStringLiteral("VIP"));
    addOrder(QStringLiteral("外帶-7"), QStringLiteral("外帶"), 90, 0, 1, QStringLiteral("自取 18:30"));
    Item rice{QStringLiteral("白飯"), QStringLiteral("NS"), 2, 30, 15};
    // The returned row repeats 白飯 with a negative count and value. The list must show it as its
    // own row rather than merge it into the row before.
    Item back{QStringLiteral("白飯"), QStringLiteral("NS"), -1, -15, 15};
    Item hot{QStringLiteral("麻婆豆腐!R")};
    const std::vector<Item> batch = {Item{QStringLiteral("宮保雞丁")}, rice, back, hot, Item{QStringLiteral("炒青菜")}};
    addItems(QStringLiteral("A5-3"), QStringLiteral("12:30:00"), batch);
    addItems(QStringLiteral("外帶-7"), QStringLiteral("12:40:00"), batch);
    // The two offsets and the two orders give four layouts. Each must be clean and fit on a single
    // page.
    for (const double offset : {0.0, 300.0}) {
        SlipFormSettings s;
        s.TMXLT = offset;
        for (const QString& order : {QStringLiteral("A5-3"), QStringLiteral("外帶-7")}) {
            // The label reads, for example, "外帶-7 TMXLT 300", so a failure names the case.
            const std::string what = order.toStdString() + " TMXLT " + std::to_string(int(offset));
            // Each order is laid out for the batch time it was added with: 12:30:00 for A5-3 and
            // 12:40:00 for 外帶-7.
            const LaidOutDocument laid = kitchenList(order, order == QLatin1String("A5-3") ? QStringLiteral("12:30:00")
                                                                                            : QStringLiteral("12:40:00"),
                                                     s);
            expectClean(laid, what);
            ASSERT_EQ(laid.pages.size(), 1u) << what;
            // The returned row is red and lies below the row before it, the row after it is black.
            const PageItem* returned = findText(laid, QStringLiteral("退單"));
            const PageItem* amount = findText(laid, QStringLiteral("30"));
            const PageItem* after = findText(laid, QStringLiteral("炒青菜"));
            ASSERT_TRUE(returned && amount && after) << what;
            EXPECT_TRUE(returned->red) << what;
            EXPECT_FALSE(amount->red) << what;
            EXPECT_FALSE(after->red) << what;
            // The returned row's top may sit at most 1 above the bottom of the row before it. This
            // keeps the red band from rising into the black row.
            EXPECT_GE(itemBox(*returned).top(), itemBox(*amount).bottom() - 1) << what;
            // A dish whose name ends in "!R" must print red in both orders. The result of findText
            // is dereferenced directly, so the name must be present.
            EXPECT_TRUE(findText(laid, QStringLiteral("麻婆豆腐!R"))->red) << what;
            // The title is red only for the take-away order; its remark line stays below it.
            const PageItem* title = findText(laid, QStringLiteral("(菜口單) ") + order);
            ASSERT_TRUE(title) << what;
            // The title's red flag must equal order != "A5-3": black for the table order, red for
            // the take-away.
            EXPECT_EQ(title->red, order != QLatin1String("A5-3")) << what;
            // Rules and rows start at the form's offset.
            const PageItem* first = findText(laid, QStringLiteral("宮保雞丁"));
            // The first dish starts at the same 40 inset used by the table cells, added to the
            // offset: 40 at TMXLT 0 and 340 at TMXLT 300.
            EXPECT_NEAR(first->at.x(), offset + 40, 1) << what;
        }
    }
    // The station slip's red heading and its red rows keep their bands as well.
    setKp(QStringLiteral("chkPrintKPortRED"), QStringLiteral("Y"));
    // Default slip settings with the default items "N" give exactly one document for this order.
    const auto slips = stationSlips(QStringLiteral("外帶-7"), QStringLiteral("12:40:00"), SlipFormSettings());
    ASSERT_EQ(slips.size(), 1u);
    const LaidOutDocument slip = layoutDocument(slips[0], QStringLiteral("Arial"));
    expectClean(slip, "station slip");
    // The heading text must match exactly, including the five spaces and the -0001 number.
    EXPECT_TRUE(findText(slip, QStringLiteral("KITCHEN     熱炒出菜單-0001"))->red);
    EXPECT_FALSE(findText(slip, QStringLiteral("宮保雞丁"))->red);
    EXPECT_TRUE(findText(slip, QStringLiteral("麻婆豆腐!R"))->red);
    EXPECT_FALSE(findText(slip, QStringLiteral("炒青菜"))->red);
}

// The batch mixes dishes with "A1" add-ons, a separator dish "------", an "S1" set followed by an
// "S2" item and two equal "NS" rows. This lets both summing and ordering be seen in one list.
TEST_P(PageLayoutRulesTest, AddOnsSetComponentsAndSeparatorsStayWithTheirDishInMenuOrder) {
    addOrder(QStringLiteral("A8-1"), QStringLiteral("A8"), 1, 8, 2);
    Item soup{QStringLiteral("酸辣湯")};
    Item mild{QStringLiteral("少辣"), QStringLiteral("A1"), 1, 0, 0};
    Item chicken{QStringLiteral("宮保雞丁")};
    Item egg{QStringLiteral("加蛋"), QStringLiteral("A1"), 2, 20, 10};
    Item set{QStringLiteral("商業午餐"), QStringLiteral("S1"), 1, 200, 200};
    Item drink{QStringLiteral("紅茶"), QStringLiteral("S2"), 1, 0, 0};
    Item rice{QStringLiteral("白飯"), QStringLiteral("NS"), 1, 15, 15};
    addItems(QStringLiteral("A8-1"), QStringLiteral("13:00:00"),
             {soup, mild, chicken, egg, Item{QStringLiteral("------")}, set, drink, rice, rice});

    // The kitchen list summed per item: equal dishes summed, add-ons right after their dish.
    SlipFormSettings summed;
    // KPSortByType "Y" asks the kitchen list to sum equal items.
    summed.KPSortByType = QStringLiteral("Y");
    PageDocument list;
    // Only the built document is used here, and the layout result is discarded.
    kitchenList(QStringLiteral("A8-1"), QStringLiteral("13:00:00"), summed, &list);
    QStringList rows = tableBodies(list);
    // Returns the row after the first row that starts with dish. It returns an empty string when
    // dish is missing or is the last row, so a misplaced row fails with "" in the message.
    const auto after = [](const QStringList& rows, const QString& dish) {
        for (int at = 0; at + 1 < rows.size(); ++at)
            if (rows[at].startsWith(dish))
                return rows[at + 1];
        return QString();
    };
    // In the kitchen list, the add-on follows its dish as its own row in parentheses, with
    // quantity and value columns, for example " (加蛋)|2|20;".
    EXPECT_EQ(after(rows, QStringLiteral("酸辣湯|")), QStringLiteral(" (少辣)|1|0;")) << rows.join(u'\n').toStdString();
    EXPECT_EQ(after(rows, QStringLiteral("宮保雞丁|")), QStringLiteral(" (加蛋)|2|20;")) << rows.join(u'\n').toStdString();
    // The "------" item becomes the op "rule 0 3000", directly after the add-on of the dish before
    // it.
    EXPECT_EQ(after(rows, QStringLiteral(" (加蛋)|")), QStringLiteral("rule 0 3000"));
    // The "S2" item follows its set as a row with a leading "-".
    EXPECT_EQ(after(rows, QStringLiteral("商業午餐|")), QStringLiteral("-紅茶|1|0;"));
    // The two "NS" rows are summed into one row: 白飯|2|30;.
    EXPECT_TRUE(rows.contains(QStringLiteral("白飯|2|30;"))) << rows.join(u'\n').toStdString();

    // The station slip in menu order ("S") and summed ("Y"): the folded add-on line and the
    // separator follow their dish; the item slips of "S" fold the right add-ons.
    for (const QString& mode : {QStringLiteral("S"), QStringLiteral("Y")}) {
        // KSMark is cleared on every ORDERI row before each mode, so both the "S" and the "Y"
        // build start from the same unmarked rows.
        exec(QStringLiteral("UPDATE ORDERI SET KSMark = ''"));
        SlipFormSettings s;
        s.KPSortByType = mode;
        // Items "Y" makes the builder also produce per-dish slips. docs[0] is taken as the station
        // slip.
        const auto docs = stationSlips(QStringLiteral("A8-1"), QStringLiteral("13:00:00"), s, QStringLiteral("Y"));
        ASSERT_FALSE(docs.empty());
        rows = tableBodies(docs[0]);
        // On the station slip, add-ons are folded into a second cell with a leading "-". A
        // quantity above one is written as "*2", as in "|-加蛋*2 |;".
        EXPECT_EQ(after(rows, QStringLiteral("酸辣湯|")), QStringLiteral("|-少辣 |;")) << mode.toStdString();
        EXPECT_EQ(after(rows, QStringLiteral("宮保雞丁|")), QStringLiteral("|-加蛋*2 |;")) << mode.toStdString();
        // The separator here is "rule 0 3680", wider than the 3000 used on the kitchen list.
        EXPECT_EQ(after(rows, QStringLiteral("|-加蛋*2 |")), QStringLiteral("rule 0 3680")) << mode.toStdString();
        EXPECT_EQ(after(rows, QStringLiteral("商業午餐|")), QStringLiteral(" -紅茶|1;")) << mode.toStdString();
        // The rice rows are summed only in mode "Y". In "S" they stay as separate rows, so "白飯|2;"
        // must be absent.
        EXPECT_EQ(rows.contains(QStringLiteral("白飯|2;")), mode == QLatin1String("Y")) << mode.toStdString();
        // Each per-dish slip is recognised by the exact table op of its dish. The same document
        // must then carry that dish's own folded add-on, so 加蛋 is checked only with 宮保雞丁 and 少辣
        // only with 酸辣湯.
        for (const PageDocument& slip : docs) {
            const QStringList dump = slip.dump();
            if (dump.contains(QStringLiteral("table \"<2800|^850;\" \"宮保雞丁|1;\"")))
                EXPECT_TRUE(dump.contains(QStringLiteral("table \"150|3500;\" \"|/加蛋*2;\""))) << mode.toStdString();
            if (dump.contains(QStringLiteral("table \"<2800|^850;\" \"酸辣湯|1;\"")))
                EXPECT_TRUE(dump.contains(QStringLiteral("table \"150|3500;\" \"|/少辣;\""))) << mode.toStdString();
        }
    }
}

TEST_P(PageLayoutRulesTest, ContinuationPagesStartWithTheHeading) {
    // Sixty dishes, some with wrapping remarks, force the kitchen list, the station slip and the
    // S1 ticket onto several pages.
    longBatch(QStringLiteral("A9-1"), 60);
    SlipFormSettings s;
    const LaidOutDocument list = kitchenList(QStringLiteral("A9-1"), QStringLiteral("20:00:00"), s);
    expectClean(list, "kitchen list");
    ASSERT_GE(list.pages.size(), 2u);
    // Starting at index 1, every page after the first is checked.
    for (size_t p = 1; p < list.pages.size(); ++p) {
        // The topmost, then leftmost, text of a continuation page must be the title with "(續)".
        // firstText returns nullptr on a page without text, and that pointer is dereferenced.
        EXPECT_EQ(firstText(list.pages[p])->text, QStringLiteral("(菜口單) A9-1 (續)")) << p;
        // The column header "數量" must appear again among each continuation page's items.
        EXPECT_TRUE(std::any_of(list.pages[p].items.begin(), list.pages[p].items.end(),
                                [](const PageItem& i) { return i.text == QStringLiteral("數量"); }));
    }

    const auto slips = stationSlips(QStringLiteral("A9-1"), QStringLiteral("20:00:00"), s);
    ASSERT_EQ(slips.size(), 1u);
    const LaidOutDocument slip = layoutDocument(slips[0], QStringLiteral("Arial"));
    expectClean(slip, "station slip");
    ASSERT_GE(slip.pages.size(), 2u);
    // The continuation heading of the station slip carries the slip number before the order, e.g.
    // "熱炒出菜單-0001  A9-1 (續)".
    for (size_t p = 1; p < slip.pages.size(); ++p)
        EXPECT_EQ(firstText(slip.pages[p])->text, QStringLiteral("熱炒出菜單-0001  A9-1 (續)")) << p;

    PrintContext ctx = context();
    OrderTicketNumber number;
    PageDocument ticket;
    ASSERT_TRUE(buildOrderTicketS1(ctx, ReceiptFormSettings(), QStringLiteral("A9-1"), QStringLiteral("20:00:00"), number, &ticket));
    // The S1 ticket is laid out in 細明體, not Arial as the kitchen forms are.
    const LaidOutDocument s1 = layoutDocument(ticket, QStringLiteral("細明體"));
    expectClean(s1, "S1 ticket");
    ASSERT_GE(s1.pages.size(), 2u);
    for (size_t p = 1; p < s1.pages.size(); ++p) {
        EXPECT_EQ(firstText(s1.pages[p])->text, QStringLiteral("桌次: A9-1 (續)")) << p;
        // findText scans the whole document, so this checks that the ticket number text appears
        // somewhere in the ticket.
        EXPECT_TRUE(findText(s1, QStringLiteral("點單號 - 0001")));
    }
}

TEST_P(PageLayoutRulesTest, EveryPageFormStaysOnThePaperAtBothOffsets) {
    // A 30-dish order fills the framed II ticket beyond one page. A take-away order with an add-on
    // and a long dish name covers the pack ticket and the slips.
    longBatch(QStringLiteral("B2-1"), 30);
    addOrder(QStringLiteral("外帶-9"), QStringLiteral("外帶"), 90, 0, 1);
    addItems(QStringLiteral("外帶-9"), QStringLiteral("11:00:00"),
             {Item{QStringLiteral("蛋炒飯")}, Item{QStringLiteral("加蛋"), QStringLiteral("A1"), 1, 10, 10},
              Item{QStringLiteral("滷肉飯大碗加滷蛋加青菜再加一份豆腐")}});
    // Each form is built at TMXLT 0 and 300, so every bound is checked both flush left and
    // shifted.
    for (const int offset : {0, 300}) {
        ReceiptFormSettings r;
        r.TMXLT = offset;
        const std::string at = " TMXLT " + std::to_string(offset);
        PrintContext ctx = context();
        OrderTicketNumber number;
        PageDocument doc;
        ASSERT_TRUE(buildOrderTicketII(ctx, r, QStringLiteral("B2-1"), QStringLiteral("20:00:00"), number, &doc));
        const LaidOutDocument ii = layoutDocument(doc, QStringLiteral("細明體"));
        // expectClean only holds items to the sheet. The checks that follow hold the II ticket to
        // its own frame.
        expectClean(ii, "II" + at);
        ASSERT_GE(ii.pages.size(), 2u);
        // Every text of every page inside the frame, and no row running into the tail.
        const QRectF frame(offset, 100, 3800, 8000);
        EXPECT_EQ(outside(ii, frame, true), QStringList()) << at;
        for (const LaidOutPage& page : ii.pages)
            for (const PageItem* item : texts(page))
                EXPECT_LE(itemBox(*item).bottom(), 7850 + 1) << item->text.toStdString() << at;
        // The item numbers are inside the frame, right of its left line.
        const PageItem* one = findText(ii, QStringLiteral("1"));
        ASSERT_TRUE(one);
        EXPECT_GT(itemBox(*one).left(), offset);

        // doc is reset before each builder, so the ops of one form never carry over into the next.
        doc = PageDocument();
        ASSERT_TRUE(buildOrderTicketS1(ctx, r, QStringLiteral("B2-1"), QStringLiteral("20:00:00"), number, &doc));
        expectClean(layoutDocument(doc, QStringLiteral("細明體")), "S1" + at);

        doc = PageDocument();
        ASSERT_TRUE(buildPackTicket(ctx, r, QStringLiteral("外帶"), QStringLiteral("9"), QStringLiteral("11:00:00"), &doc));
        expectClean(layoutDocument(doc, QStringLiteral("細明體")), "pack" + at);

        SlipFormSettings s;
        s.TMXLT = offset;
        expectClean(kitchenList(QStringLiteral("B2-1"), QStringLiteral("20:00:00"), s), "kitchen list" + at);
        // Every document built for 外帶-9 with items "Y", the station slip and each per-dish slip,
        // must be clean.
        for (const PageDocument& slip : stationSlips(QStringLiteral("外帶-9"), QStringLiteral("11:00:00"), s, QStringLiteral("Y")))
            expectClean(layoutDocument(slip, QStringLiteral("Arial")), "slips" + at);
    }
}

TEST_P(PageLayoutRulesTest, TitlesNumbersAndItemNamesPrintInABoldFace) {
    addOrder(QStringLiteral("A5-3"), QStringLiteral("A5"), 1, 5, 4);
    addItems(QStringLiteral("A5-3"), QStringLiteral("12:30:00"), {Item{QStringLiteral("宮保雞丁")}});
    PrintContext ctx = context();
    OrderTicketNumber number;
    PageDocument doc;
    ASSERT_TRUE(buildOrderTicketS1(ctx, ReceiptFormSettings(), QStringLiteral("A5-3"), QStringLiteral("12:30:00"), number, &doc));
    const LaidOutDocument s1 = layoutDocument(doc, QStringLiteral("細明體"));
    const PageItem* title = findText(s1, QStringLiteral("桌次: A5-3"));
    ASSERT_TRUE(title);
    // On failure, the message shows the family the title's font actually resolved to.
    EXPECT_TRUE(drawnBold(*title)) << QFontInfo(title->font).family().toStdString();
    // Dish names on the S1 ticket are expected to print in the regular face.
    EXPECT_FALSE(drawnBold(*findText(s1, QStringLiteral("宮保雞丁"))));

    const auto docs = stationSlips(QStringLiteral("A5-3"), QStringLiteral("12:30:00"), SlipFormSettings(), QStringLiteral("Y"));
    // With items "Y" and a single dish, exactly two documents come back: the station slip and one
    // per-dish slip.
    ASSERT_EQ(docs.size(), 2u);
    const LaidOutDocument slip = layoutDocument(docs[0], QStringLiteral("Arial"));
    // The text must match exactly, including one leading and two trailing spaces.
    EXPECT_TRUE(drawnBold(*findText(slip, QStringLiteral(" A5-3  "))));
    const LaidOutDocument item = layoutDocument(docs[1], QStringLiteral("Arial"));
    EXPECT_TRUE(drawnBold(*findText(item, QStringLiteral("宮保雞丁"))));

    // The pack ticket's table name and total.
    setKp(QStringLiteral("chkPrintOrderTotal"), QStringLiteral("Y"));
    addOrder(QStringLiteral("外帶-5"), QStringLiteral("外帶"), 90, 0, 1);
    addItems(QStringLiteral("外帶-5"), QStringLiteral("11:00:00"), {Item{QStringLiteral("蛋炒飯")}});
    // A fresh context is taken after the setting and the new take-away order are in place.
    PrintContext packCtx = context();
    PageDocument pack;
    ASSERT_TRUE(buildPackTicket(packCtx, ReceiptFormSettings(), QStringLiteral("外帶"), QStringLiteral("5"),
                                QStringLiteral("11:00:00"), &pack));
    const LaidOutDocument packed = layoutDocument(pack, QStringLiteral("細明體"));
    // The assert stops the test before drawnBold would dereference a missing text.
    ASSERT_TRUE(findText(packed, QStringLiteral("點單金額:")));
    EXPECT_TRUE(drawnBold(*findText(packed, QStringLiteral("點單金額:"))));
    EXPECT_TRUE(drawnBold(*findText(packed, QStringLiteral("外帶 - 5"))));

    // A copy of the framed ticket shows the copy mark beside its number.
    OrderTicketNumber copy{true, QStringLiteral("0007")};
    PageDocument ii;
    ASSERT_TRUE(buildOrderTicketII(packCtx, ReceiptFormSettings(), QStringLiteral("A5-3"), QStringLiteral("12:30:00"), copy, &ii));
    EXPECT_TRUE(findText(layoutDocument(ii, QStringLiteral("細明體")), QStringLiteral("     點菜單號 - 0007 [副本]")));
}

// Every TEST_P of this suite runs once per database in TICKET_DBS.
INSTANTIATE_TEST_SUITE_P(Db, PageLayoutRulesTest, TICKET_DBS);

TEST(PageLayoutRules, WrappedRemarksHangUnderTheirFirstCharacter) {
    PageDocument doc;
    doc.fontName(QStringLiteral("細明體"));
    doc.fontSize(13);
    doc.tableBorder(0);
    const QString remark = QStringLiteral(" -> 少油 少鹽 不要香菜 醬汁另外裝 蔥花多一點 謝謝");
    // The table has a single 3680-wide left-aligned column and one row. The body ends with ';' to
    // close the row.
    doc.table(QStringLiteral("<3680;"), remark + u';');
    const LaidOutDocument laid = layoutDocument(doc, QStringLiteral("細明體"));
    // The remark is longer than its cell, so it must wrap into at least two texts.
    const auto items = texts(laid.pages[0]);
    ASSERT_GE(items.size(), 2u);
    EXPECT_TRUE(items[0]->text.startsWith(QStringLiteral(" -> 少油")));  // the marker stays with the remark
    // The hang is the first line's x plus the width of " -> " in that line's font. Each further
    // line must start within 0.5 of it, under the first character after the marker.
    const double hang = items[0]->at.x() + QFontMetricsF(items[0]->font).horizontalAdvance(QStringLiteral(" -> "));
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_NEAR(items[i]->at.x(), hang, 0.5) << items[i]->text.toStdString();
    EXPECT_EQ(overlaps(laid), QStringList());
}

TEST(PageLayoutRules, TablesStartAtTheCurrentPositionWhateverTheAlignment) {
    PageDocument doc;
    // With a left edge of 300 and centre alignment, the table must still start at 300 plus the 40
    // cell inset. The paragraph after it is centred on the page width.
    doc.leftEdge(300);
    doc.align(PageDocument::kAlignCenter);
    doc.tableBorder(0);
    doc.table(QStringLiteral("<1000|>900"), QStringLiteral("雞排|1;"));
    doc.paragraph(QStringLiteral("置中"));
    const LaidOutDocument laid = layoutDocument(doc, QStringLiteral("Arial"));
    const auto items = texts(laid.pages[0]);
    // There are three texts: the two cells 雞排 and 1, then 置中.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_NEAR(items[0]->at.x(), 300 + 40, 0.5);
    const double w = QFontMetricsF(items[2]->font).horizontalAdvance(items[2]->text);
    EXPECT_NEAR(items[2]->at.x() + w / 2, laid.geometry.width / 2, 1);  // text still centres
}

TEST(PageLayoutRules, ColourMarksDoNotMoveAndColourTheNextRowOnly) {
    PageDocument doc;
    doc.fontName(QStringLiteral("Arial"));
    doc.fontSize(12);
    doc.paragraph(QStringLiteral("before"));
    // Each mark switches to an 8-point device font, draws a mark line, and returns to Arial 12.
    // This keeps the paragraphs around it in the same font and size.
    const auto mark = [&doc](const QString& font) {
        doc.fontName(font);
        doc.fontSize(8);
        doc.markLine();
        doc.fontName(QStringLiteral("Arial"));
        doc.fontSize(12);
    };
    mark(QStringLiteral("8 cpi (RED)"));
    doc.paragraph(QStringLiteral("red row"));
    mark(QStringLiteral("8 cpi"));
    doc.paragraph(QStringLiteral("after"));
    const LaidOutDocument laid = layoutDocument(doc, QStringLiteral("Arial"));
    const auto items = texts(laid.pages[0]);
    ASSERT_EQ(items.size(), 3u);
    const double lh = QFontMetricsF(items[0]->font).lineSpacing();
    // The marks add no height. Each row lies exactly one Arial 12 line spacing below the one
    // before, within 0.01.
    EXPECT_NEAR(items[1]->at.y() - items[0]->at.y(), lh, 0.01);
    EXPECT_NEAR(items[2]->at.y() - items[1]->at.y(), lh, 0.01);
    EXPECT_FALSE(items[0]->red);
    // The red mark colours only the row after it, and the following black mark ends the red.
    EXPECT_TRUE(items[1]->red);
    EXPECT_FALSE(items[2]->red);
}

TEST(PageLayoutRules, LayoutTextListsEveryItemOnALine) {
    PageDocument doc;
    doc.fontName(QStringLiteral("細明體"));
    doc.fontSize(15);
    doc.bold(true);
    doc.paragraph(QStringLiteral("桌次: A5-3"));
    doc.rule(0, 3680);
    // The bold title and the rule each give one line of layout text.
    const QStringList lines = layoutText(layoutDocument(doc, QStringLiteral("細明體")));
    ASSERT_EQ(lines.size(), 2);
    // A text line has ten tab-separated fields. The checks show field 6 carrying the font size 15,
    // field 7 the bold flag as 1, field 8 the colour and field 9 the text.
    const QStringList title = lines[0].split(u'\t');
    ASSERT_EQ(title.size(), 10);
    EXPECT_EQ(title[0], QStringLiteral("1"));
    EXPECT_EQ(title[6], QStringLiteral("15"));
    EXPECT_EQ(title[7], QStringLiteral("1"));
    EXPECT_EQ(title[8], QStringLiteral("black"));
    EXPECT_EQ(title[9], QStringLiteral("桌次: A5-3"));
    // The rule is listed with "line" as one of its fields.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\tline\t")));
}

}  // namespace

namespace {

// `--render-tickets ... --layout-text` on the embedded database: the service's parameters
// decide the forms (PrintOrderNoAmt, OPDATE), and every PNG has its layout text beside it.
class RenderTicketsTest : public PageTicketTest {};

TEST_P(RenderTicketsTest, PicturesCarryTheirLayoutTextAndTheServiceParameters) {
    addOrder(QStringLiteral("A5-3"), QStringLiteral("A5"), 1, 5, 4);
    addItems(QStringLiteral("A5-3"), QStringLiteral("12:30:00"),
             {Item{QStringLiteral("宮保雞丁")}, Item{QStringLiteral("加蛋"), QStringLiteral("A1"), 2, 20, 10}});
    // Both parameters are deleted before being inserted, so only the test's values exist when the
    // program reads them.
    exec(QStringLiteral("DELETE FROM xxPARAM WHERE ParamID IN ('PrintOrderNoAmt', 'OPDATE')"));
    // PrintOrderNoAmt "y" should drop the amount column from the order ticket. OPDATE is the date
    // the ticket must show.
    exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamName, ParamValue, Remark) VALUES ('PrintOrderNoAmt', '', 'y', '')"));
    exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamName, ParamValue, Remark) VALUES ('OPDATE', '', '2025/03/04', '')"));
    // The printer names RECEIPT and PASS later tell the output files apart, since receipt files
    // contain "-RECEIPT-" in their path.
    setKp(QStringLiteral("PrintOrder"), QStringLiteral("TM-88S1"));
    setKp(QStringLiteral("OPrinter"), QStringLiteral("RECEIPT"));
    setKp(QStringLiteral("OPrinter2"), QStringLiteral("PASS"));
    // The program's home folder gets a minimal INI with a [PARAM] section and CRLF line ends.
    QFile ini(dir.filePath(QStringLiteral("tcpsrv.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[PARAM]\r\nPORTNO=3599\r\n");
    ini.close();
    conn.reset();  // the program opens the file itself

    const QString out = dir.filePath(QStringLiteral("pictures"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child process render pictures without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // The child renders the tickets of A5-3 at 12:30:00 into the pictures folder. With
    // --layout-text, it writes a text file beside each PNG.
    p.start(QStringLiteral(TCPSRV_BINARY),
            {QStringLiteral("--home"), dir.path(), QStringLiteral("--settings"), dir.filePath(QStringLiteral("settings.ini")),
             QStringLiteral("--layout-text"), QStringLiteral("--render-tickets"), QStringLiteral("A5-3"),
             QStringLiteral("12:30:00"), out});
    // The test waits up to 60 seconds. A non-zero exit prints the child's stderr.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Standard output lists one PNG path per line, and empty lines are skipped.
    const QStringList pngs = QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(pngs.size(), 2);  // the kitchen list and the order ticket
    QString all, receipt;
    for (const QString& png : pngs) {
        // The text file's path is the PNG path with its last four characters, ".png", replaced by
        // ".txt".
        QFile text(png.left(png.size() - 4) + QStringLiteral(".txt"));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << text.fileName().toStdString();
        const QString content = QString::fromUtf8(text.readAll());
        for (const QString& line : content.split(u'\n', Qt::SkipEmptyParts))
            EXPECT_EQ(line.split(u'\t').size(), 10) << line.toStdString();
        all += content;
        // Only files whose path contains "-RECEIPT-" count as the order ticket for the checks
        // below.
        if (png.contains(QStringLiteral("-RECEIPT-")))
            receipt += content;
    }
    // The S1 ticket without amounts (PrintOrderNoAmt "y"), dated with the service's OPDATE,
    // its title in bold.
    EXPECT_TRUE(receipt.contains(QStringLiteral("\t15\t1\tblack\t桌次: A5-3\n"))) << receipt.toStdString();
    // The quantity header must be present and no 金額 may appear anywhere on the receipt.
    EXPECT_TRUE(receipt.contains(QStringLiteral("\t數量\n"))) << receipt.toStdString();
    EXPECT_FALSE(receipt.contains(QStringLiteral("金額"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("[2025/03/04]"))) << receipt.toStdString();
    // The dish name must end some line in at least one of the files.
    EXPECT_TRUE(all.contains(QStringLiteral("\t宮保雞丁\n")));
}

// The program reads the embedded database of its program folder.
INSTANTIATE_TEST_SUITE_P(Db, RenderTicketsTest, testing::Values(TicketDb::Sqlite), ticketDbName);

}  // namespace
