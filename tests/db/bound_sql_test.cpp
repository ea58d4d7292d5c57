/*
 * Checks BoundSql, built by alternating append for raw SQL and bind for a literal. bind turns a
 * plain literal into a "?" mark plus an entry in values(): a quoted string with doubled quotes, a
 * decimal number with an optional minus, or NULL. Any other literal is copied into the text.
 * inlined() puts every literal back, and numberedMarks numbers only the value marks. Typed
 * SqlValues must match their literal's type, integer and inlined text.
 */
#include <gtest/gtest.h>
#include "db/bound_sql.h"
#include "support/qstring_printer.h"

using namespace tcpsrv;

TEST(BoundSql, PlainLiteralsGoApartAndEverythingElseStaysInTheText) {
    struct Case {
        QString literal;
        bool plain;
    };
    const Case cases[] = {
        {QStringLiteral("'O''Neil'"), true}, {QStringLiteral("''"), true},          {QStringLiteral("'宮保'"), true},
        {QStringLiteral("12"), true},        {QStringLiteral("-3.25"), true},       {QStringLiteral("NULL"), true},
        {QStringLiteral("'a' || 'b'"), false}, {QStringLiteral("'it's'"), false}, {QStringLiteral("'"), false},
        {QStringLiteral("1e5"), false},      {QStringLiteral("1.2.3"), false},     {QStringLiteral("-"), false},
        {QStringLiteral("#2025/01/02#"), false}, {QStringLiteral("datetime('now')"), false},
        {QStringLiteral("TO_DATE('2025/01/02', 'YYYY/MM/DD')"), false}, {QString(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPlainLiteral(c.literal), c.plain) << c.literal.toStdString();
        BoundSql sql(QStringLiteral("SELECT "));
        sql.bind(c.literal).append(u" FROM t");
        EXPECT_EQ(sql.inlined(), QStringLiteral("SELECT ") + c.literal + QStringLiteral(" FROM t"));
        EXPECT_EQ(sql.values().size(), c.plain ? 1 : 0);
        // A plain literal leaves "SELECT ? FROM t". Otherwise the text equals the inlined form.
        EXPECT_EQ(sql.text(), c.plain ? QStringLiteral("SELECT ? FROM t") : sql.inlined());
    }
}

TEST(BoundSql, InlinedAndNumberedMarksTakeOnlyTheValuesOwnMarks) {
    // A "?" the text itself holds (inside a quoted pattern) is not a value's mark.
    BoundSql sql(QStringLiteral("UPDATE t SET a = "));
    // The bound '?' becomes a mark. The LIKE pattern arrives through append and stays in the text,
    // and now() is not plain, so it stays in the text too.
    sql.bind(QStringLiteral("'?'")).append(u" WHERE b LIKE '%?%' AND c = ").bind(QStringLiteral("7")).append(u" AND d = ");
    sql.bind(QStringLiteral("now()"));
    EXPECT_EQ(sql.text(), QStringLiteral("UPDATE t SET a = ? WHERE b LIKE '%?%' AND c = ? AND d = now()"));
    EXPECT_EQ(sql.inlined(), QStringLiteral("UPDATE t SET a = '?' WHERE b LIKE '%?%' AND c = 7 AND d = now()"));
    // Only the two value marks become $1 and $2, and the pattern's '?' is untouched.
    EXPECT_EQ(sql.numberedMarks(u"$"), QStringLiteral("UPDATE t SET a = $1 WHERE b LIKE '%?%' AND c = $2 AND d = now()"));
    EXPECT_EQ(BoundSql(QStringLiteral("SELECT 1")).inlined(), QStringLiteral("SELECT 1"));
    EXPECT_EQ(BoundSql(QStringLiteral("SELECT 1")).numberedMarks(u"$"), QStringLiteral("SELECT 1"));
}

TEST(BoundSql, ATypedValueIsItsLiteralsTwin) {
    // Each typed value stands where its literal would, with the same text once inlined.
    struct Case {
        SqlValue value;
        QString literal;
    };
    const Case cases[] = {
        {SqlValue::fromText(QStringLiteral("  O'Neil \t ")), QStringLiteral("'O''Neil \t'")},
        {SqlValue::fromText(QString()), QStringLiteral("''")},
        {SqlValue::fromText(QStringLiteral("宮保")), QStringLiteral("'宮保'")},
        {SqlValue::fromInteger(-12), QStringLiteral("-12")},
        {SqlValue::fromLiteral(QStringLiteral("007")), QStringLiteral("007")},
        {SqlValue::fromLiteral(QStringLiteral("2.50")), QStringLiteral("2.50")},
        {SqlValue::fromLiteral(QStringLiteral("99999999999999999999")), QStringLiteral("99999999999999999999")},
        {SqlValue(), QStringLiteral("NULL")},
    };
    for (const Case& c : cases) {
        BoundSql typed(QStringLiteral("SELECT ")), literal(QStringLiteral("SELECT "));
        typed.bind(c.value);
        literal.bind(c.literal);
        EXPECT_EQ(typed.inlined(), literal.inlined()) << c.literal.toStdString();
        EXPECT_EQ(typed.inlined(), QStringLiteral("SELECT ") + c.literal);
        ASSERT_EQ(literal.values().size(), 1u);
        EXPECT_EQ(typed.values()[0].type, literal.values()[0].type) << c.literal.toStdString();
        // The integer field must also agree, not only the type.
        EXPECT_EQ(typed.values()[0].integer, literal.values()[0].integer) << c.literal.toStdString();
    }
    // A 20-digit literal, too big for 64 bits, is still typed Number.
    EXPECT_EQ(SqlValue::fromLiteral(QStringLiteral("99999999999999999999")).type, SqlValue::Type::Number);
    // fromLiteral unquotes a string literal, turning the doubled quote back into one.
    EXPECT_EQ(SqlValue::fromLiteral(QStringLiteral("'it''s'")).text, QStringLiteral("it's"));
}
