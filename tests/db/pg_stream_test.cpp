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
