/*
 * Checks the two table parsers. parseTableFormat turns a '|'-separated list of columns into
 * TableColumn entries: each column is an optional sign (<, ^ or >) followed by a width, and an
 * optional trailing ';' is allowed. Malformed text must fail and leave no columns. parseTableBody
 * splits text into rows at ';' and into cells at a separator, which is '|' unless one is passed.
 * Each row is padded with empty cells or cut to the requested column count.
 */
#include <gtest/gtest.h>
#include "printing/page_table_format.h"

using namespace tcpsrv;

namespace {

// One expected parse: the raw format text and the columns, in order, that it must produce.
struct FormatCase {
    const char* format;
    std::vector<TableColumn> columns;
};

TEST(PageTableFormat, ParsesEveryFormatTheTicketsUse) {
    using A = CellAlign;
    // A column with no sign, such as the 2650 in "2650|>900", is expected to be Left, and a
    // trailing ';' adds no column, so "<3800;" gives exactly one.
    const std::vector<FormatCase> cases = {
        {"<2800|^850;", {{A::Left, 2800}, {A::Center, 850}}},
        {"<2650|>900", {{A::Left, 2650}, {A::Right, 900}}},
        {"2650|>900", {{A::Left, 2650}, {A::Right, 900}}},
        {"<2050|^650|>880", {{A::Left, 2050}, {A::Center, 650}, {A::Right, 880}}},
        {"2120|^580|>880", {{A::Left, 2120}, {A::Center, 580}, {A::Right, 880}}},
        {"^550|<1900|>600|<700;", {{A::Center, 550}, {A::Left, 1900}, {A::Right, 600}, {A::Left, 700}}},
        {">850|<1150|>880|<800;", {{A::Right, 850}, {A::Left, 1150}, {A::Right, 880}, {A::Left, 800}}},
        {"<200|<3100|350", {{A::Left, 200}, {A::Left, 3100}, {A::Left, 350}}},
        {"150|3500;", {{A::Left, 150}, {A::Left, 3500}}},
        {"<3800;", {{A::Left, 3800}}},
        {"2170|^570|^910", {{A::Left, 2170}, {A::Center, 570}, {A::Center, 910}}},
        {">1800|<1600;", {{A::Right, 1800}, {A::Left, 1600}}},
    };
    for (const FormatCase& c : cases) {
        TableFormat format;
        QString error;
        // ASSERT stops at the first failing case, and the format and the parser's error text are
        // streamed so that case can be identified.
        ASSERT_TRUE(parseTableFormat(QString::fromUtf8(c.format), &format, &error)) << c.format << " " << error.toStdString();
        // The count is checked first so the loop below never indexes past format.columns.
        ASSERT_EQ(format.columns.size(), c.columns.size()) << c.format;
        for (size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(format.columns[i].align, c.columns[i].align) << c.format << " column " << i;
            EXPECT_EQ(format.columns[i].width, c.columns[i].width) << c.format << " column " << i;
        }
    }
}

TEST(PageTableFormat, RejectsColumnsWithoutAWidth) {
    // Each input lacks a usable width: empty text, a lone ';', a sign with no digits, digits mixed
    // with a letter, a bare sign, an empty column between "||", a negative width, and an unknown
    // sign '*'.
    for (const char* bad : {"", ";", "<|^850", "<28a0", "^", "2800||850", "<-50", "*2800"}) {
        TableFormat format;
        QString error;
        EXPECT_FALSE(parseTableFormat(QString::fromUtf8(bad), &format, &error)) << bad;
        EXPECT_TRUE(format.columns.empty()) << bad;
    }
}

TEST(PageTableFormat, BodyRowsAreCutAtSemicolonsAndPaddedToTheColumns) {
    // Leading spaces stay in the cell, and the final ';' does not start an extra empty row.
    auto rows = parseTableBody(QStringLiteral("      品名|數量;"), 2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("      品名"), QStringLiteral("數量")}));

    // The second row has only two cells and gets one empty cell. The trailing "x" has no ';' but
    // still forms a third row, padded to three cells.
    rows = parseTableBody(QStringLiteral("牛肉麵|2|180;[退]魚|[退];x"), 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("牛肉麵"), QStringLiteral("2"), QStringLiteral("180")}));
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("[退]魚"), QStringLiteral("[退]"), QString()}));
    EXPECT_EQ(rows[2], (QStringList{QStringLiteral("x"), QString(), QString()}));

    // The folded add-on row "|-加蛋*2 |;" keeps its empty first and last cells.
    rows = parseTableBody(QStringLiteral("|-加蛋*2 |;"), 3);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (QStringList{QString(), QStringLiteral("-加蛋*2 "), QString()}));

    // Cells beyond the last column are dropped; the report preview's "#" separator works too.
    rows = parseTableBody(QStringLiteral("a|b|c;"), 2);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // With '#' as the separator, '|' is ordinary text, so "a#b|c" gives just two cells.
    rows = parseTableBody(QStringLiteral("a#b|c;"), 2, u'#');
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("a"), QStringLiteral("b|c")}));

    // A null body yields no rows, not one padded empty row.
    EXPECT_TRUE(parseTableBody(QString(), 2).empty());
}

}  // namespace
