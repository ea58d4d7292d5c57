/*
 * Checks the SQL literal helpers: QuotStr's quoting of text, QuotDate's rendering of a date-time
 * for each database kind chosen by provider name, and Encrypt's repeating-key XOR over character
 * codes, which undoes itself when applied twice.
 */
#include <gtest/gtest.h>
#include <QDate>
#include "db/db_kind.h"
#include "db/quoting.h"

using namespace tcpsrv;

TEST(QuotStr, DoublesApostrophesAndTrimsBlanksOnly) {
    // Only spaces count as blanks: a leading tab survives while the trailing space after it is
    // trimmed. Every apostrophe, including ones at the trimmed edges, is doubled before the outer
    // quotes are added, so two apostrophes become six characters.
    const struct {
        QString given, quoted;
    } cases[] = {
        {QStringLiteral("O'Neil"), QStringLiteral("'O''Neil'")},
        {QStringLiteral("   leading and trailing  "), QStringLiteral("'leading and trailing'")},
        {QString(), QStringLiteral("''")},
        {QStringLiteral("\ttab stays "), QStringLiteral("'\ttab stays'")},
        {QStringLiteral("宮保雞丁"), QStringLiteral("'宮保雞丁'")},
        {QStringLiteral("''"), QStringLiteral("''''''")},
        {QStringLiteral(" 'a' b' "), QStringLiteral("'''a'' b'''")},
    };
    for (const auto& c : cases) EXPECT_EQ(QuotStr(c.given), c.quoted) << c.given.toStdString();
}

TEST(QuotDate, WritesTheLiteralOfTheKind) {
    const QDateTime when(QDate(2005, 3, 1), QTime(12, 34, 56));
    const struct {
        const char* provider;
        QString literal;
    } cases[] = {
        {"PostgreSQL", QStringLiteral("'2005/03/01 12:34:56'")},
        {"SQLite", QStringLiteral("'2005/03/01 12:34:56'")},
        {"Microsoft.Jet.OLEDB.4.0", QStringLiteral("#2005/03/01 12:34:56#")},
        {"MSDAORA", QStringLiteral("TO_DATE('2005/03/01 12:34:56','YYYY/MM/DD HH24:MI:SS')")},
    };
    for (const auto& c : cases) {
        // The kind is resolved from both the provider name and a connection string naming it. Each
        // kind picks its own delimiters, and the MSDAORA provider wraps the text in a TO_DATE call
        // with a matching format.
        const DbKind kind = kindFor(QString::fromUtf8(c.provider), QStringLiteral("Provider=") + QString::fromUtf8(c.provider));
        EXPECT_EQ(QuotDate(when, kind), c.literal) << c.provider;
    }
    const DbKind sqlite = kindFor(QStringLiteral("SQLite"), QStringLiteral("Provider=SQLite"));
    // A bare QDate and a date-only string both take a midnight time.
    EXPECT_EQ(QuotDate(QDate(2025, 1, 2), sqlite), QStringLiteral("'2025/01/02 00:00:00'"));
    EXPECT_EQ(QuotDate(QStringLiteral("2025/01/02"), sqlite), QStringLiteral("'2025/01/02 00:00:00'"));
    // Empty, unparsable or non-date variants, an integer included, give the unquoted NULL keyword
    // rather than an empty literal.
    for (const QVariant& notADate : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("abc")), QVariant(42)})
        EXPECT_EQ(QuotDate(notADate, sqlite), QStringLiteral("NULL"));
}

TEST(Encrypt, XorsBig5CodesWithTheKeyAndUndoesItself) {
    // Each output character is the input code XORed with the key code: 0x41 ^ 0x42 gives character
    // 3.
    EXPECT_EQ(Encrypt(QStringLiteral("A"), QStringLiteral("B")), QString(QChar(0x41 ^ 0x42)));
    const QString key = QStringLiteral("TZR_VQ");
    for (const QString& password : {QStringLiteral("qzqz"), QStringLiteral("Secret-2025!"), QString()}) {
        const QString scrambled = Encrypt(password, key);
        EXPECT_EQ(scrambled.size(), password.size());
        if (!password.isEmpty()) {
            EXPECT_NE(scrambled, password);
        }
        // Applying the same key twice restores the text, and the length never changes, so an empty
        // password stays empty.
        EXPECT_EQ(Encrypt(scrambled, key), password);
    }
    // The key repeats over a longer text.
    EXPECT_EQ(Encrypt(QStringLiteral("aaaa"), QStringLiteral("ab")), QString(QChar(0)) + QChar(3) + QChar(0) + QChar(3));
}
