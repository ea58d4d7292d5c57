/*
 * Tests the drawing of numbers: the text form from formatNoStr, and getXXNo sequences kept in xxNO
 * per NoCode and NoBy. Other tests check that a draw joins the caller's transaction, that separate
 * connections drawing at once never share a number, and that a failure writes one application-log
 * row. Every TEST_P runs on all three backends.
 */
#include <QSet>
#include <thread>
#include "db/numbering.h"
#include "db_fixture.h"

using namespace tcpsrv;

class Numbering : public DbTest {};
INSTANTIATE_TEST_SUITE_P(All, Numbering, DB_BACKENDS);

// Below 1000 the number is padded to three digits after a hyphen. From 1000 on, its digits follow
// NoBy directly, so 1000 gives 202501021000.
TEST(FormatNoStr, HyphenAndThreeDigitsUpTo999ThenFourOrMoreDigits) {
    const struct {
        qint64 number;
        const char* text;
    } cases[] = {{1, "20250102-001"}, {42, "20250102-042"}, {999, "20250102-999"},
                 {1000, "202501021000"}, {12345, "2025010212345"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatNoStr(QStringLiteral("20250102"), c.number), QString::fromUtf8(c.text)) << c.number;
}

TEST_P(Numbering, ANewSequenceStartsAtOneAndAdvances) {
    qint64 number = 0;
    QString text;
    ASSERT_TRUE(getXXNo(*conn, QStringLiteral("O"), QStringLiteral("20250102"), &number, &text));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(text, QStringLiteral("20250102-001"));
    // NoNext holds the number the next call will hand out: 2 after handing out 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = 'O' AND NoBy = '20250102'")), QStringLiteral("2"));
    EXPECT_FALSE(scalar(QStringLiteral("SELECT FileDate FROM xxNO WHERE NoCode = 'O'")).isEmpty());

    ASSERT_TRUE(getXXNo(*conn, QStringLiteral("O"), QStringLiteral("20250102"), &number, &text));
    EXPECT_EQ(number, 2);
    EXPECT_EQ(text, QStringLiteral("20250102-002"));
    // Another NoBy is its own sequence.
    ASSERT_TRUE(getXXNo(*conn, QStringLiteral("O"), QStringLiteral("20250103"), &number, &text));
    EXPECT_EQ(number, 1);
}

TEST_P(Numbering, NumberAbove999HasNoHyphenAndAllItsDigits) {
    const struct {
        qint64 number;
        const char* text;
    } cases[] = {{999, "20250102-999"}, {1000, "202501021000"}, {10000, "2025010210000"}, {123456, "20250102123456"}};
    for (const auto& c : cases) {
        exec(QStringLiteral("DELETE FROM xxNO"));
        // Seeding NoNext with the case's number makes that exact number the next one drawn.
        exec(QStringLiteral("INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('PK', '20250102', %1)").arg(c.number));
        qint64 number = 0;
        QString text;
        ASSERT_TRUE(getXXNo(*conn, QStringLiteral("PK"), QStringLiteral("20250102"), &number, &text));
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

TEST_P(Numbering, JoinsTheCallersTransaction) {
    ASSERT_TRUE(conn->begin(nullptr));
    qint64 number = 0;
    QString text;
    ASSERT_TRUE(getXXNo(*conn, QStringLiteral("0105"), QStringLiteral("20250102"), &number, &text));
    EXPECT_EQ(number, 1);
    // getXXNo leaves the caller's transaction open, so its update is undone by the rollback below.
    EXPECT_TRUE(conn->inTransaction());
    ASSERT_TRUE(conn->rollback(nullptr));
    // Rolled back with the caller's work: the number is handed out again.
    ASSERT_TRUE(getXXNo(*conn, QStringLiteral("0105"), QStringLiteral("20250102"), &number, &text));
    EXPECT_EQ(number, 1);
}

// Each thread draws through its own connection. All 120 calls must succeed and give 120 distinct
// numbers, and with the highest at 120 they are exactly 1 to 120, with no gaps.
TEST_P(Numbering, TwoThreadsDrawingAtOnceNeverGetTheSameNumber) {
    constexpr int kPerThread = 60;
    std::vector<qint64> drawn[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            std::unique_ptr<DbConnection> own = connectAgain();
            if (!own) return;
            for (int i = 0; i < kPerThread; ++i) {
                qint64 number = 0;
                QString text;
                if (getXXNo(*own, QStringLiteral("O"), QStringLiteral("20250102"), &number, &text)) drawn[t].push_back(number);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    QSet<qint64> all;
    for (const auto& list : drawn)
        for (qint64 n : list) all.insert(n);
    EXPECT_EQ(drawn[0].size() + drawn[1].size(), size_t(2 * kPerThread));
    EXPECT_EQ(all.size(), 2 * kPerThread);
    EXPECT_EQ(*std::max_element(all.begin(), all.end()), 2 * kPerThread);
}

TEST_P(Numbering, AFailureWritesTheApplicationLogRowOfTheMethod) {
    // Break the method: SQLite updates xxNO directly, PostgreSQL calls getnonext.
    exec(isPostgres() ? QStringLiteral("DROP FUNCTION getnonext") : QStringLiteral("DROP TABLE xxNO"));
    qint64 number = -1;
    QString text = QStringLiteral("untouched");
    // On failure number and text keep their prior values, so callers must check the return value.
    EXPECT_FALSE(getXXNo(*conn, QStringLiteral("O"), QStringLiteral("20250102"), &number, &text));
    EXPECT_EQ(number, -1);
    EXPECT_EQ(text, QStringLiteral("untouched"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM xxAPLOG")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ActionID FROM xxAPLOG")),
              isPostgres() ? QStringLiteral("getNo_PGSQL") : QStringLiteral("getNoMDB"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LogMsg FROM xxAPLOG")), QStringLiteral("編號程序錯誤-NoCode:O/NoBy:20250102"));
}
