/*
 * Tests password hashing and verification, plus the missing-file case of readDefaultsFile. A hash
 * is a string starting with pbkdf2-sha256$ and salted at random, and verification ignores case. A
 * stored value that is not a well-formed hash is compared as clear text, also ignoring case.
 * constantTimeEquals is checked on equal, differing and different-length inputs.
 */
#include <gtest/gtest.h>

#include "core/defaults_file.h"
#include "core/password_hash.h"

using namespace tcpsrv;

TEST(PasswordHash, HashVerifiesCaseInsensitively) {
    const QString stored = hashPassword(QStringLiteral("Abc4826"));
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
    // The clear digits must not appear anywhere in the stored form.
    EXPECT_FALSE(stored.contains(QStringLiteral("4826")));
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("abc4826")));
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("ABC4826")));
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("ABC4826")));  // remembered check
    EXPECT_FALSE(verifyPassword(stored, QStringLiteral("abc482")));
    // An empty candidate does not match a real hash.
    EXPECT_FALSE(verifyPassword(stored, QString()));
}

TEST(PasswordHash, SaltMakesEveryHashDifferent) {
    const QString a = hashPassword(QStringLiteral("4826"));
    const QString b = hashPassword(QStringLiteral("4826"));
    // Two hashes of the same text differ because of the salt, yet each one verifies.
    EXPECT_NE(a, b);
    EXPECT_TRUE(verifyPassword(a, QStringLiteral("4826")));
    EXPECT_TRUE(verifyPassword(b, QStringLiteral("4826")));
}

TEST(PasswordHash, LegacyClearValues) {
    struct Case { const char* stored; const char* candidate; bool ok; };
    // Clear values match ignoring case, an empty value matches only an empty candidate, and a
    // non-ASCII value given as UTF-8 bytes matches itself.
    const Case cases[] = {
        {"4826", "4826", true},
        {"abcd", "ABCD", true},
        {"ABCD", "abcd", true},
        {"4826", "48260", false},
        {"", "", true},
        {"", "x", false},
        {"\xe5\xaf\x86\xe7\xa2\xbc", "\xe5\xaf\x86\xe7\xa2\xbc", true},
        {"pbkdf2-sha256$broken", "pbkdf2-sha256$BROKEN", true},  // not a well-formed hash: clear text
    };
    for (const auto& c : cases)
        EXPECT_EQ(verifyPassword(QString::fromUtf8(c.stored), QString::fromUtf8(c.candidate)), c.ok) << c.stored;
    EXPECT_FALSE(isPasswordHash(QStringLiteral("4826")));
    // The right prefix and a $-separated layout are not enough; this value still fails the format
    // check.
    EXPECT_FALSE(isPasswordHash(QStringLiteral("pbkdf2-sha256$10$zz$00")));
}

TEST(PasswordHash, ConstantTimeEquals) {
    EXPECT_TRUE(constantTimeEquals(QByteArray("abc"), QByteArray("abc")));
    EXPECT_TRUE(constantTimeEquals(QByteArray(), QByteArray()));
    EXPECT_FALSE(constantTimeEquals(QByteArray("abc"), QByteArray("abd")));
    // A trailing zero byte counts, so only arrays of the same length can be equal.
    EXPECT_FALSE(constantTimeEquals(QByteArray("abc"), QByteArray("abc\0", 4)));
    EXPECT_FALSE(constantTimeEquals(QByteArray("abc"), QByteArray()));
}

// A missing file returns false, sets the failure and leaves the map empty.
TEST(DefaultsFile, MissingFileIsAFailure) {
    QMap<QString, QString> values;
    Failure failure;
    EXPECT_FALSE(readDefaultsFile(QStringLiteral("/nonexistent/tcpsrv.defaults"), &values, &failure));
    EXPECT_TRUE(failure.isSet());
    EXPECT_TRUE(values.isEmpty());
}
