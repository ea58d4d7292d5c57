// Pure pieces of the query handlers: amount format, display width, DAO type texts, store
// connection strings.
#include <gtest/gtest.h>
#include "core/amount_format.h"
#include "handlers/query/dao_field_type.h"
#include "handlers/query/store_routing.h"

using namespace tcpsrv;

// Each case pairs a value and a format pattern with the exact text formatAmount must return:
// halves round away from zero (999.5 to "1,000", -1234.5 to "-1,235"), a negative that rounds to
// zero prints "0" with no sign, optional "#" decimals vanish when zero, literal text around the
// digits is kept, "000" pads 3 to "003", and a positive value uses the part before ";".
TEST(AmountFormat, FormatsLikeTheAmountSetting) {
    struct Case { double value; const char* format; const char* text; };
    // The doubles 2.675 and 12.345 are stored slightly below their decimal values, so "2.68" and
    // "12.35" are only reached if rounding works on the decimal form rather than the raw binary
    // value.
    const Case cases[] = {
        {0, "#,##0", "0"},
        {1234567, "#,##0", "1,234,567"},
        {999.5, "#,##0", "1,000"},
        {-1234.5, "#,##0", "-1,235"},
        {-0.4, "#,##0", "0"},
        {12.345, "#,##0.00", "12.35"},
        {2.675, "0.00", "2.68"},
        {1234.5, "0.0", "1234.5"},
        {7, "#,##0.##", "7"},
        {7.25, "#,##0.##", "7.25"},
        {1500, "$#,##0元", "$1,500元"},
        {3, "000", "003"},
        {12, "#,##0;(#,##0)", "12"},
    };
    // Streaming the value and the pattern names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(formatAmount(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.value << " in " << c.format;
}

// roundAmount takes its decimal count from the pattern: "#,##0" keeps none, so 12.5 becomes 13 and
// -12.5 becomes -13, away from zero on both sides; "#,##0.00" keeps two, so 12.345 becomes 12.35.
TEST(AmountFormat, RoundsTheWayItFormats) {
    EXPECT_EQ(roundAmount(12.5, QStringLiteral("#,##0")), 13);
    EXPECT_EQ(roundAmount(-12.5, QStringLiteral("#,##0")), -13);
    // EXPECT_DOUBLE_EQ allows a few units of last-place error, since 12.35 has no exact binary
    // form.
    EXPECT_DOUBLE_EQ(roundAmount(12.345, QStringLiteral("#,##0.00")), 12.35);
}

// Each CJK character counts as two columns and each ASCII character, space included, as one: four
// CJK characters give 8, and "A1 班" gives 1+1+1+2 = 5.
TEST(DisplayWidth, CountsTwoColumnsForDoubleByteCharacters) {
    EXPECT_EQ(displayWidth(QStringLiteral("當班收銀")), 8);
    EXPECT_EQ(displayWidth(QStringLiteral("A1 班")), 5);
    // padToColumns appends spaces until the display width reaches the target: five CJK characters
    // are 10 columns, so 4 spaces make 14; "1,200" is 5 columns, so 5 spaces make 10.
    EXPECT_EQ(padToColumns(QStringLiteral("未買單金額"), 14), QStringLiteral("未買單金額    "));
    EXPECT_EQ(padToColumns(QStringLiteral("1,200"), 10), QStringLiteral("1,200     "));
    // Wider than the column: kept whole.
    EXPECT_EQ(padToColumns(QStringLiteral("一二三四五六七八"), 14), QStringLiteral("一二三四五六七八"));
}

// Matching ignores letter case ("int") and a space before the parenthesis ("nvarchar (40)"). A
// length in parentheses becomes the Text size, while a bare CHAR gets 255. Precision and scale go
// into the Decimal text, defaulting to 18,0. An empty declaration falls to OLE, and an unknown one
// gives "Type:0" with size 0.
TEST(DaoFieldType, MapsDeclaredTypesToFileDatabaseTypeTexts) {
    struct Case { const char* declared; const char* text; int size; };
    const Case cases[] = {
        {"INTEGER", "Long", 4},
        {"int", "Long", 4},
        {"BIGINT", "Big Int", 8},
        {"SMALLINT", "Integer", 2},
        {"TINYINT", "Byte", 1},
        {"BOOLEAN", "Boolean", 1},
        {"BIT", "Boolean", 1},
        {"VARCHAR(20)", "Text", 20},
        {"nvarchar (40)", "Text", 40},
        {"CHAR", "Text", 255},
        {"TEXT", "Memo", 0},
        {"CLOB", "Memo", 0},
        {"DATETIME", "Date", 8},
        {"TIMESTAMP", "Date", 8},
        {"NUMERIC(12,2)", "Decimal12,2", 16},
        {"DECIMAL(18, 4)", "Decimal18,4", 16},
        {"NUMERIC", "Decimal18,0", 16},
        {"REAL", "Double", 8},
        {"DOUBLE PRECISION", "Double", 8},
        {"SINGLE", "Single", 4},
        {"MONEY", "Currency", 8},
        {"BLOB", "OLE", 0},
        {"", "OLE", 0},
        {"UUID", "GUID", 16},
        {"JSONB", "Type:0", 0},
    };
    for (const Case& c : cases) {
        const DaoField field = daoFieldForDeclaredType(QString::fromUtf8(c.declared));
        EXPECT_EQ(daoTypeText(field), QString::fromUtf8(c.text)) << c.declared;
        // Size is checked on its own because one type text, such as "Text", carries different
        // sizes.
        EXPECT_EQ(field.size, c.size) << c.declared;
    }
}

// The first standalone "use" in any case ends the statement, with the space before it dropped, and
// everything after it is the store, so "A USE B" stays one store name; "user_list" only contains
// the letters, so there is no split and the call returns false.
TEST(StoreStatement, SplitsAtTheFirstUseInAnyCase) {
    QString sql, store;
    ASSERT_TRUE(splitStoreStatement(QStringLiteral("select * from ORDERH use 002"), &sql, &store));
    EXPECT_EQ(sql, QStringLiteral("select * from ORDERH"));
    EXPECT_EQ(store, QStringLiteral("002"));
    ASSERT_TRUE(splitStoreStatement(QStringLiteral("select 1 from t USE A USE B"), &sql, &store));
    EXPECT_EQ(store, QStringLiteral("A USE B"));
    EXPECT_FALSE(splitStoreStatement(QStringLiteral("select * from user_list"), &sql, &store));
}

// [DBNAME] becomes the store name, and a password key chosen by kind is appended: MS_SQL and
// SQLITE get "Password=", PG_SQL gets "PWD=". A ";" goes before the key only when the template
// lacks one, and another closes the string, so both templates end the same way.
TEST(StoreStatement, BuildsTheStoreConnectionStringByKind) {
    const QString tmpl = QStringLiteral("Provider=SQLOLEDB;Data Source=HQ;Initial Catalog=[DBNAME];User ID=sa");
    EXPECT_EQ(storeConnectionString(tmpl, QStringLiteral("S002"), QStringLiteral("MS_SQL"), QStringLiteral("pw")),
              QStringLiteral("Provider=SQLOLEDB;Data Source=HQ;Initial Catalog=S002;User ID=sa;Password=pw;"));
    EXPECT_EQ(storeConnectionString(tmpl + QLatin1Char(';'), QStringLiteral("S002"), QStringLiteral("PG_SQL"),
                                    QStringLiteral("pw")),
              QStringLiteral("Provider=SQLOLEDB;Data Source=HQ;Initial Catalog=S002;User ID=sa;PWD=pw;"));
    // The placeholder is replaced wherever it stands, in its exact letter case only.
    EXPECT_EQ(storeConnectionString(QStringLiteral("A=[DBNAME];B=[DBNAME];C=[dbname]"), QStringLiteral("x"),
                                    QStringLiteral("SQLITE"), QString()),
              QStringLiteral("A=x;B=x;C=[dbname];Password=;"));
}
