#include "db_fixture.h"

using namespace tcpsrv;

// Results that stream from the server row by row (libpq single-row mode).
class PgStreams : public DbTest {};
INSTANTIATE_TEST_SUITE_P(Pg, PgStreams, testing::Values(Backend::Libpq, Backend::Odbc), backendName);

namespace {
const QString kLongResult = QStringLiteral("SELECT g, repeat('x', 100) AS pad FROM generate_series(1, 3000000) g");
}

TEST_P(PgStreams, AbandoningAResultMidStreamLeavesTheConnectionUsable) {
    std::unique_ptr<DbResult> r = conn->query(kLongResult, nullptr);
    ASSERT_TRUE(r);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(r->next());
        EXPECT_EQ(r->value(0).toLongLong(), i);
    }
    r.reset();
    EXPECT_FALSE(conn->isBroken());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MENUITEM")), QStringLiteral("11"));
}

TEST_P(PgStreams, AbandoningInsideATransactionKeepsTheTransaction) {
    ASSERT_TRUE(conn->begin(nullptr));
    exec(QStringLiteral("INSERT INTO SHIFT (ShiftID, ShiftName) VALUES ('7', 'kept')"));
    {
        std::unique_ptr<DbResult> r = conn->query(QStringLiteral("SELECT g FROM generate_series(1, 200000) g"), nullptr);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->next());
    }
    Failure failure;
    ASSERT_TRUE(conn->commit(&failure)) << failure.description.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ShiftName FROM SHIFT WHERE ShiftID = '7'")), QStringLiteral("kept"));
}

// A large query is read in batches (libpq: a cursor in a read-only transaction of its own).
// Left in the middle, left while other work starts, or read to its end with a failure in a
// later batch: the rows are the ones the database gives and the connection stays usable.
TEST_P(PgStreams, LargeQueriesInBatchesLeaveTheConnectionAsTheyFoundIt) {
    {
        std::unique_ptr<DbResult> r = conn->queryLarge(QStringLiteral("SELECT g FROM generate_series(1, 10000) g"), nullptr);
        ASSERT_TRUE(r);
        EXPECT_FALSE(conn->inTransaction());
        for (int i = 1; i <= 4500; ++i) {
            ASSERT_TRUE(r->next());
            ASSERT_EQ(r->value(0).toLongLong(), i);
        }
    }
    EXPECT_FALSE(conn->isBroken());
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MENUITEM")), QStringLiteral("11"));

    // Work that starts while a large result is open finds its rows kept.
    std::unique_ptr<DbResult> kept = conn->queryLarge(QStringLiteral("SELECT g FROM generate_series(1, 4001) g"), nullptr);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(conn->begin(nullptr));
    exec(QStringLiteral("INSERT INTO SHIFT (ShiftID, ShiftName) VALUES ('8', 'written')"));
    Failure failure;
    ASSERT_TRUE(conn->commit(&failure)) << failure.description.toStdString();
    qint64 rows = 0;
    while (kept->next()) ++rows;
    EXPECT_EQ(rows, 4001);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ShiftName FROM SHIFT WHERE ShiftID = '8'")), QStringLiteral("written"));

    // A failure after the first rows ends the rows with the database's reason (the ODBC
    // driver reads the whole result before the first row).
    if (GetParam() != Backend::Libpq) return;
    std::unique_ptr<DbResult> failing =
        conn->queryLarge(QStringLiteral("SELECT 1 / (5000 - g) FROM generate_series(1, 6000) g"), nullptr);
    ASSERT_TRUE(failing);
    while (failing->next()) {}
    EXPECT_TRUE(failing->failure().description.contains(QStringLiteral("division by zero")))
        << failing->failure().description.toStdString();
    failing.reset();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MENUITEM")), QStringLiteral("11"));
}

TEST_P(PgStreams, DateTextAndNumberTypesOfTheServer) {
    std::unique_ptr<DbResult> r = conn->query(
        QStringLiteral("SELECT DATE '2005-03-01' AS d, TIMESTAMP '2005-03-01 08:09:10' AS ts, "
                       "CAST('abc' AS char(5)) AS ch, CAST('v' AS text) AS tx, CAST(1.25 AS numeric(6,2)) AS nu, "
                       "CAST(7 AS bigint) AS bi"),
        nullptr);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->next());
    const ColumnClass expected[] = {ColumnClass::Date, ColumnClass::Date, ColumnClass::Text, ColumnClass::Text,
                                    ColumnClass::Number, ColumnClass::Number};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r->columnClass(i), expected[i]) << r->columnName(i).toStdString();
    EXPECT_EQ(r->text(0), QStringLiteral("2005/03/01"));
    EXPECT_EQ(r->text(1), QStringLiteral("2005/03/01 08:09:10"));
    EXPECT_EQ(r->text(2), QStringLiteral("abc  "));
    EXPECT_DOUBLE_EQ(r->value(4).toDouble(), 1.25);
    EXPECT_EQ(r->value(5).toLongLong(), 7);
}
