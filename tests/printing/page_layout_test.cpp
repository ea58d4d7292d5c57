/*
 * Each test builds a small PageDocument through its calls, lays it out with layoutDocument in a
 * named font, and checks the result. The checks cover text positions read through texts(), finalX
 * and finalY, page counts, the number of line items, the problem list and the buzzer flag.
 * Expected positions are derived from QFontMetricsF of the item's own font or from lineHeight, so
 * they follow whatever face is installed. The last test checks the mapping from described font
 * names to substitute families and device fonts, and that the substitutes resolve.
 */
#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>
#include "printing/page_fonts.h"
#include "printing/page_layout.h"
#include "page_layout_checks.h"

using namespace tcpsrv;

namespace {

// The line spacing of the unstyled page font, with both flags false, is the unit all vertical
// expectations are measured in.
double lineHeight(const QString& font, double points) {
    return QFontMetricsF(pageFont(font, points, false, false)).lineSpacing();
}

TEST(PageLayout, TextAndParagraphsAdvanceTheCurrentPosition) {
    PageDocument doc;
    doc.startDoc();
    doc.fontSize(12);
    doc.setY(200);
    doc.setX(500);
    doc.text(QStringLiteral("點單時間:"));  // no line end: X moves, Y stays
    doc.text(QStringLiteral("12:30\r\n"));  // line end: back to the left edge, one line down
    doc.paragraph(QString());                // an empty paragraph is a blank line
    doc.lineSpacing(200);
    doc.paragraph(QStringLiteral("客數: 4"));
    doc.endDoc();
    const LaidOutDocument laid = layoutDocument(doc, QStringLiteral("細明體"));
    ASSERT_EQ(laid.pages.size(), 1u);
    const double lh = lineHeight(QStringLiteral("細明體"), 12);
    // Start at 200. The text ending in CRLF moves down one line and the empty paragraph one more.
    // The paragraph after lineSpacing(200) is expected to advance two lines, giving 200 + 4 × lh.
    EXPECT_NEAR(laid.finalY, 200 + lh + lh + 2 * lh, 0.01);
    EXPECT_EQ(laid.finalX, 0);
    const auto items = texts(laid.pages[0]);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->at.x(), 500);
    EXPECT_GT(items[1]->at.x(), 500);                 // continues the same line
    EXPECT_EQ(items[1]->at.y(), items[0]->at.y());
    EXPECT_EQ(items[2]->at.x(), 0);
    // 客數 sits 2 × lh below the first text. The enlarged spacing moves only the position after that
    // paragraph, not the paragraph itself.
    EXPECT_NEAR(items[2]->at.y() - items[0]->at.y(), 2 * lh, 0.01);
}

TEST(PageLayout, CentredTextIsCentredOnThePageWidth) {
    PageDocument doc;
    doc.align(PageDocument::kAlignCenter);
    doc.setX(590);
    doc.paragraph(QStringLiteral("桌次: A5-3"));
    const LaidOutDocument laid = layoutDocument(doc, QStringLiteral("細明體"));
    const auto items = texts(laid.pages[0]);
    ASSERT_EQ(items.size(), 1u);
    const double w = QFontMetricsF(items[0]->font).horizontalAdvance(items[0]->text);
    // The text's centre must be within 1 of half the page width, even though setX(590) was called
    // first.
    EXPECT_NEAR(items[0]->at.x() + w / 2, laid.geometry.width / 2, 1);
}

TEST(PageLayout, TablesWrapInsideTheirCellsAndMoveBelowThemselves) {
    PageDocument doc;
    doc.fontSize(12);
    doc.setY(1000);
    doc.tableBorder(0);
    doc.table(QStringLiteral("<1000|>900"), QStringLiteral("紅燒牛肉麵加大碗加辣加蛋|2;雞排|1;"));
    const LaidOutDocument laid = layoutDocument(doc, QStringLiteral("細明體"));
    ASSERT_TRUE(laid.problems.isEmpty());
    const double lh = lineHeight(QStringLiteral("細明體"), 12);
    const auto items = texts(laid.pages[0]);
    // The long name takes several lines inside its 1000-twip cell; the quantity stays on
    // the row's first line at the right edge of its column.
    int nameLines = 0;
    for (const PageItem* item : items) {
        const double w = QFontMetricsF(item->font).horizontalAdvance(item->text);
        if (item->text == QStringLiteral("2")) {
            // The quantity is right-aligned to its column's end, 1000 + 900, less the 40 inset.
            // Its y equals the row top plus the font's ascent, so at is the baseline.
            EXPECT_NEAR(item->at.x() + w, 1000 + 900 - 40, 0.5);
            EXPECT_NEAR(item->at.y(), 1000 + QFontMetricsF(item->font).ascent(), 0.5);
        } else if (item->text != QStringLiteral("雞排") && item->text != QStringLiteral("1")) {
            // Every wrapped name line must end at or before 960, the 1000-wide cell less its 40
            // inset.
            EXPECT_LE(item->at.x() + w, 1000 - 40 + 0.5);
            ++nameLines;
        }
    }
    EXPECT_GE(nameLines, 2);
    // The name rows plus one line for the 雞排 row give the final Y. For example, three name lines
    // give 1000 + 4 × lh.
    EXPECT_NEAR(laid.finalY, 1000 + (nameLines + 1) * lh, 0.01);
    EXPECT_EQ(laid.finalX, 0);
}

TEST(PageLayout, ThePreviewSeparatesColumnsWithHash) {
    PageDocument doc;
    // With '#' as the separator, '|' is kept as ordinary text inside the second cell.
    doc.setColumnSeparator(u'#');
    doc.table(QStringLiteral("<1500|<1500"), QStringLiteral("時間#內容|說明;"));
    const auto laid = layoutDocument(doc, QStringLiteral("標楷體"));
    const auto items = texts(laid.pages[0]);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text, QStringLiteral("時間"));
    EXPECT_EQ(items[1]->text, QStringLiteral("內容|說明"));
}

TEST(PageLayout, BorderCodesDrawTheirLines) {
    // Counts the Line items of a two-row table drawn with the given border code.
    const auto linesFor = [](int code) {
        PageDocument doc;
        doc.tableBorder(code);
        doc.table(QStringLiteral("<2800|^850;"), QStringLiteral("a|1;b|2;"));
        const LaidOutDocument laid = layoutDocument(doc, QStringLiteral("Arial"));
        int lines = 0;
        for (const PageItem& item : laid.pages[0].items)
            lines += item.kind == PageItem::Kind::Line;
        return lines;
    };
    EXPECT_EQ(linesFor(0), 0);
    EXPECT_EQ(linesFor(4), 2);       // a rule under each row
    EXPECT_EQ(linesFor(3), 4 + 3);   // the box: first row four sides, the next three more
    EXPECT_GT(linesFor(7), linesFor(3));  // the grid adds the column lines
}

TEST(PageLayout, NewPagesExplicitAndWhenThePageIsFull) {
    PageDocument doc;
    doc.paragraph(QStringLiteral("one"));
    doc.newPage();
    doc.paragraph(QStringLiteral("two"));
    LaidOutDocument laid = layoutDocument(doc, QStringLiteral("Arial"));
    ASSERT_EQ(laid.pages.size(), 2u);
    EXPECT_EQ(texts(laid.pages[1]).front()->text, QStringLiteral("two"));

    PageDocument full;
    full.setY(1100);  // "first" fits above 1500, "second" does not
    full.paragraph(QStringLiteral("first"));
    full.paragraph(QStringLiteral("second"));
    // Only the height of the default geometry is reduced, to 1500.
    PageGeometry small;
    small.height = 1500;
    laid = layoutDocument(full, QStringLiteral("Arial"), small);
    ASSERT_EQ(laid.pages.size(), 2u);
    EXPECT_EQ(texts(laid.pages[1]).front()->text, QStringLiteral("second"));
}

TEST(PageLayout, ConditionalPageBreakRunsOnlyPastItsLimitAndNumbersThePage) {
    // breakIfBelow(7400, head) is placed before "item". head starts a new page and prints a
    // page-number token, which must be replaced by the new page's number.
    const auto build = [](double y) {
        PageDocument doc;
        doc.setY(y);
        PageDocument head;
        head.newPage();
        head.paragraph(QStringLiteral("頁次:") + PageDocument::pageNumberToken());
        doc.breakIfBelow(7400, head);
        doc.paragraph(QStringLiteral("item"));
        return layoutDocument(doc, QStringLiteral("細明體"));
    };
    // At y 7000 the limit is not passed, so there is one page. At 7500 the head runs, and page 2
    // starts with "頁次:2".
    LaidOutDocument below = build(7000);
    EXPECT_EQ(below.pages.size(), 1u);
    LaidOutDocument past = build(7500);
    ASSERT_EQ(past.pages.size(), 2u);
    EXPECT_EQ(texts(past.pages[1]).front()->text, QStringLiteral("頁次:2"));
}

TEST(PageLayout, MinimumLengthOnlyMovesDown) {
    PageDocument doc;
    doc.setY(2000);
    doc.minY(3000);
    // minY moves Y down from 2000 to 3000. Below, it leaves a Y already at 3500 unchanged.
    EXPECT_EQ(layoutDocument(doc, QStringLiteral("Arial")).finalY, 3000);
    PageDocument longer;
    longer.setY(3500);
    longer.minY(3000);
    EXPECT_EQ(layoutDocument(longer, QStringLiteral("Arial")).finalY, 3500);
}

TEST(PageLayout, DeviceFontsColourTheirPrinterLineAndControlSoundsTheBuzzer) {
    PageDocument doc;
    // A red printer line, then the title written back over it in an ordinary font.
    doc.fontName(QStringLiteral("8 cpi (RED)"));
    doc.fontSize(8);
    doc.text(QStringLiteral(" \r\n"));
    // moveY(-250) goes back up, so the title overprints the red line. The device-font lines
    // produce no text items, which leaves exactly three.
    doc.moveY(-250);
    doc.fontName(QStringLiteral("Arial"));
    doc.fontSize(13);
    doc.text(QStringLiteral("PK     廚房出菜單-0001\r\n"));
    // A black printer line ends the red; the next row overprints it in black.
    doc.fontName(QStringLiteral("8 cpi"));
    doc.fontSize(8);
    doc.text(QStringLiteral(" \r\n"));
    doc.moveY(-300);
    doc.fontName(QStringLiteral("Arial"));
    doc.fontSize(12);
    doc.paragraph(QStringLiteral("black row"));
    doc.fontName(QStringLiteral("8 cpi (RED)"));
    // Text written in the red device font itself becomes a red text item.
    doc.paragraph(QStringLiteral("<RED>"));
    LaidOutDocument laid = layoutDocument(doc, QStringLiteral("Arial"));
    const auto items = texts(laid.pages[0]);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0]->red);
    EXPECT_FALSE(items[1]->red);
    EXPECT_TRUE(items[2]->red);
    EXPECT_FALSE(laid.buzzer);

    PageDocument bell;
    // Text in the control font draws nothing but sets the buzzer flag.
    bell.fontName(QStringLiteral("control"));
    bell.text(QStringLiteral("C"));
    laid = layoutDocument(bell, QStringLiteral("Arial"));
    EXPECT_TRUE(laid.buzzer);
    EXPECT_TRUE(laid.pages[0].items.empty());
}

TEST(PageLayout, BadTableFormatsAreReportedNotDrawn) {
    PageDocument doc;
    // "28x0" is not a valid width. The layout records exactly one problem and draws no item.
    doc.table(QStringLiteral("<28x0|^850"), QStringLiteral("a|1;"));
    const LaidOutDocument laid = layoutDocument(doc, QStringLiteral("Arial"));
    EXPECT_EQ(laid.problems.size(), 1);
    EXPECT_TRUE(laid.pages[0].items.empty());
}

TEST(PageFonts, TheDescribedFontsMapToInstalledFaces) {
    // The Ming-style fonts go to a CJK serif face with a real bold; AR PL UMing stands behind it.
    EXPECT_EQ(substituteFamilies(QStringLiteral("細明體")).front(), QStringLiteral("Noto Serif CJK TC"));
    EXPECT_EQ(substituteFamilies(QStringLiteral("新細明體")).front(), QStringLiteral("Noto Serif CJK TC"));
    EXPECT_TRUE(substituteFamilies(QStringLiteral("細明體")).contains(QStringLiteral("AR PL UMing TW")));
    EXPECT_EQ(substituteFamilies(QStringLiteral("標楷體")).front(), QStringLiteral("AR PL UKai TW"));
    EXPECT_EQ(substituteFamilies(QStringLiteral("Arial")).front(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(deviceFontOf(QStringLiteral("8 cpi (RED)")), DeviceFont::Red);
    EXPECT_EQ(deviceFontOf(QStringLiteral("8 cpi")), DeviceFont::Black);
    EXPECT_EQ(deviceFontOf(QStringLiteral("control")), DeviceFont::Control);
    EXPECT_EQ(deviceFontOf(QStringLiteral("Arial")), DeviceFont::None);
    // The substitutes are really installed: the resolved face is the one asked for.
    EXPECT_EQ(QFontInfo(pageFont(QStringLiteral("細明體"), 12, false, false)).family(), QStringLiteral("Noto Serif CJK TC"));
    // The bold page font must resolve to a weight of at least QFont::Bold.
    EXPECT_GE(QFontInfo(pageFont(QStringLiteral("細明體"), 12, true, false)).weight(), int(QFont::Bold));
    EXPECT_EQ(QFontInfo(pageFont(QStringLiteral("Arial"), 12, false, false)).family(), QStringLiteral("Liberation Sans"));
}

}  // namespace
