#include "support/qstring_printer.h"
#include "db/quoting.h"
#include "db_fixture.h"

using namespace tcpsrv;

// Statements whose values travel apart from their text (a backend may prepare the text once)
// against their twins with the literals written in.
class BoundStatements : public DbTest {
protected:
    // The first column of the first row of a bound query as scalar() gives it ("<failed>" and
    // the failure when it fails).
    QString boundScalar(const BoundSql& sql) const {
        Failure failure;
        std::unique_ptr<DbResult> r = conn->queryBound(sql, &failure);
        if (!r) return QStringLiteral("<failed> ") + failure.description;
        return r->next() ? r->text(0) : QString();
    }
};
INSTANTIATE_TEST_SUITE_P(All, BoundStatements, DB_BACKENDS);

TEST_P(BoundStatements, ValuesStoreAndCompareAsTheirLiteralsDo) {
    exec(QStringLiteral("CREATE TABLE t_lit (k VARCHAR(10), c VARCHAR(40), n NUMERIC(30,4), i INTEGER, b BIGINT)"));
    struct Case {
        QString column, literal;
    };
    // Texts that look like numbers, numbers past int8, negative ones, a text for an integer:
    // the same texts run again and again with other values (and other kinds of values).
    const Case cases[] = {
        {QStringLiteral("c"), QStringLiteral("'007'")},
        {QStringLiteral("c"), QStringLiteral("'-12.50'")},
        {QStringLiteral("n"), QStringLiteral("'12.50'")},
        {QStringLiteral("n"), QStringLiteral("123456789012345678901234")},
        {QStringLiteral("n"), QStringLiteral("-0.0001")},
        {QStringLiteral("n"), QStringLiteral("NULL")},
        {QStringLiteral("i"), QStringLiteral("-2147483648")},
        {QStringLiteral("i"), QStringLiteral("-5")},
        {QStringLiteral("i"), QStringLiteral("'42'")},
        {QStringLiteral("b"), QStringLiteral("5000000000")},
        {QStringLiteral("b"), QStringLiteral("-9223372036854775808")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal.toStdString());
        const QString bound = QStringLiteral("b%1").arg(n), literal = QStringLiteral("l%1").arg(n++);
        const BoundSql insert = BoundSql(QStringLiteral("INSERT INTO t_lit (k, ") + c.column + QStringLiteral(") VALUES ("))
                                    .bind(QuotStr(bound)).append(u", ").bind(c.literal).append(u")");
        Failure failure;
        ASSERT_TRUE(conn->executeBound(insert, nullptr, &failure)) << failure.description.toStdString();
        exec(BoundSql(QStringLiteral("INSERT INTO t_lit (k, ") + c.column + QStringLiteral(") VALUES ("))
                 .bind(QuotStr(literal)).append(u", ").bind(c.literal).append(u")").inlined());
        const QString stored = QStringLiteral("SELECT ") + c.column + QStringLiteral(" FROM t_lit WHERE k = ");
        EXPECT_EQ(boundScalar(BoundSql(stored).bind(QuotStr(bound))), scalar(stored + QuotStr(literal)));
        if (c.column == u"c") EXPECT_EQ(scalar(stored + QuotStr(bound)), quotedText(c.literal));

        // Found again by the value in WHERE, as the literal finds it.
        const BoundSql count = BoundSql(QStringLiteral("SELECT COUNT(*) FROM t_lit WHERE ") + c.column + QStringLiteral(" = "))
                                   .bind(c.literal);
        EXPECT_EQ(boundScalar(count), scalar(count.inlined()));
        EXPECT_EQ(boundScalar(count), c.literal == u"NULL" ? QStringLiteral("0") : QStringLiteral("2"));
    }
}

TEST_P(BoundStatements, ANumberKeepsTheTypeOfItsLiteralInArithmetic) {
    // A whole number divides as an integer, a number with a point as a decimal; a text takes
    // the type of what it meets.
    const struct {
        QString literal, quotient;
    } cases[] = {
        {QStringLiteral("7"), QStringLiteral("3")},        {QStringLiteral("-7"), QStringLiteral("-3")},
        {QStringLiteral("7.0"), QStringLiteral("3.5")},    {QStringLiteral("5000000001"), QStringLiteral("2500000000")},
        {QStringLiteral("'7'"), QStringLiteral("3")},
    };
    for (const auto& c : cases) {
        const BoundSql sql = BoundSql(QStringLiteral("SELECT ")).bind(c.literal).append(u" / 2 FROM SHIFT WHERE ShiftID = ").bind(QStringLiteral("'1'"));
        EXPECT_EQ(boundScalar(sql), c.quotient) << c.literal.toStdString();
        EXPECT_EQ(scalar(sql.inlined()), c.quotient) << c.literal.toStdString();
    }
}

TEST_P(BoundStatements, AllColumnsAfterANewColumnIncludeIt) {
    exec(QStringLiteral("CREATE TABLE t_wide (k VARCHAR(10), a INTEGER)"));
    exec(QStringLiteral("INSERT INTO t_wide (k, a) VALUES ('x', 1)"));
    const BoundSql all = BoundSql(QStringLiteral("SELECT * FROM t_wide WHERE k = ")).bind(QStringLiteral("'x'"));
    Failure failure;
    std::unique_ptr<DbResult> before = conn->queryBound(all, &failure);
    ASSERT_TRUE(before && before->next()) << failure.description.toStdString();
    EXPECT_EQ(before->columnCount(), 2);
    before.reset();

    exec(QStringLiteral("ALTER TABLE t_wide ADD COLUMN extra VARCHAR(10)"));
    exec(QStringLiteral("UPDATE t_wide SET extra = 'new'"));
    std::unique_ptr<DbResult> after = conn->queryBound(all, &failure);
    ASSERT_TRUE(after && after->next()) << failure.description.toStdString();
    EXPECT_EQ(after->columnCount(), 3);
    EXPECT_EQ(after->text(QStringLiteral("extra")), QStringLiteral("new"));
    EXPECT_EQ(after->text(QStringLiteral("a")), QStringLiteral("1"));
    after.reset();

    // Another connection adds a column while this one is in a transaction: the statement
    // still runs, and the transaction goes on.
    std::unique_ptr<DbConnection> other = connectAgain();
    ASSERT_TRUE(other && other->execute(QStringLiteral("ALTER TABLE t_wide ADD COLUMN later INTEGER"), nullptr, &failure))
        << failure.description.toStdString();
    ASSERT_TRUE(conn->begin(&failure)) << failure.description.toStdString();
    std::unique_ptr<DbResult> inside = conn->queryBound(all, &failure);
    ASSERT_TRUE(inside && inside->next()) << failure.description.toStdString();
    EXPECT_EQ(inside->columnCount(), 4);
    inside.reset();
    exec(QStringLiteral("UPDATE t_wide SET a = 2"));
    EXPECT_TRUE(conn->commit(&failure)) << failure.description.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT a FROM t_wide")), QStringLiteral("2"));
}

TEST_P(BoundStatements, AFailureInsideATransactionEndsItAsTheInlinedStatementDoes) {
    exec(QStringLiteral("CREATE TABLE t_tx (k VARCHAR(10) PRIMARY KEY, n INTEGER)"));
    exec(QStringLiteral("INSERT INTO t_tx (k, n) VALUES ('dup', 0)"));
    const auto insertInto = [](const QString& table, const QString& key) {
        return BoundSql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (k, n) VALUES ("))
            .bind(QuotStr(key)).append(u", ").bind(QStringLiteral("1")).append(u")");
    };
    struct Outcome {
        bool failed = false, transactionFailed = false, laterStatementRan = false, earlierRowKept = false;
        QString failure;
        bool operator==(const Outcome&) const = default;
    };
    // One failing statement (the server refuses its text, or its values at run time) between
    // two good ones, then the transaction is rolled back.
    const auto run = [&](const BoundSql& failing, bool bound) {
        Outcome out;
        EXPECT_TRUE(conn->begin(nullptr));
        const QString earlier = bound ? QStringLiteral("e1") : QStringLiteral("e2");
        EXPECT_TRUE(conn->executeBound(insertInto(QStringLiteral("t_tx"), earlier), nullptr, nullptr));
        Failure failure;
        out.failed = bound ? !conn->executeBound(failing, nullptr, &failure) : !conn->execute(failing.inlined(), nullptr, &failure);
        out.failure = failure.description;
        out.transactionFailed = conn->transactionFailed();
        out.laterStatementRan = conn->executeBound(insertInto(QStringLiteral("t_tx"), earlier + u'b'), nullptr, nullptr);
        EXPECT_TRUE(conn->rollback(nullptr));
        out.earlierRowKept = scalar(QStringLiteral("SELECT COUNT(*) FROM t_tx WHERE k = '") + earlier + u'\'') != u"0";
        return out;
    };
    const BoundSql cases[] = {insertInto(QStringLiteral("no_such_table"), QStringLiteral("x")),
                              insertInto(QStringLiteral("t_tx"), QStringLiteral("dup"))};
    for (const BoundSql& failing : cases) {
        SCOPED_TRACE(failing.inlined().toStdString());
        const Outcome bound = run(failing, true), inlined = run(failing, false);
        EXPECT_TRUE(bound.failed);
        EXPECT_FALSE(bound.failure.isEmpty());
        EXPECT_FALSE(bound.earlierRowKept);
        EXPECT_EQ(bound.failure, inlined.failure);
        EXPECT_EQ(bound.transactionFailed, inlined.transactionFailed);
        EXPECT_EQ(bound.laterStatementRan, inlined.laterStatementRan);
    }
}

// The statements libpq prepares for the bound ones, as the server lists them.
class PgPreparedStatements : public DbTest {
protected:
    int prepared() const {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE 'tcpsrv_s%'")).toInt();
    }
};
INSTANTIATE_TEST_SUITE_P(Pg, PgPreparedStatements, testing::Values(Backend::Libpq), backendName);

TEST_P(PgPreparedStatements, OnePerTextAndKindsOfValuesBoundedAndPreparedAgainWhenLost) {
    const auto plus = [](int i, const QString& literal) {
        return BoundSql(QStringLiteral("SELECT %1 + ").arg(i)).bind(literal);
    };
    const auto sum = [&](int i, const QString& literal) {
        std::unique_ptr<DbResult> r = conn->queryBound(plus(i, literal), nullptr);
        return r && r->next() ? r->text(0) : QStringLiteral("<failed>");
    };
    EXPECT_EQ(prepared(), 0);
    EXPECT_EQ(sum(1, QStringLiteral("2")), QStringLiteral("3"));
    EXPECT_EQ(sum(1, QStringLiteral("5")), QStringLiteral("6"));
    EXPECT_EQ(prepared(), 1);
    EXPECT_EQ(sum(1, QStringLiteral("0.5")), QStringLiteral("1.5"));  // a numeric value: a statement of its own
    EXPECT_EQ(prepared(), 2);

    for (int i = 0; i < 60; ++i) EXPECT_EQ(sum(i, QStringLiteral("1")), QString::number(i + 1));
    const int kept = prepared();
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 48);

    // A client's DEALLOCATE ALL on the same connection: the statements are prepared again.
    exec(QStringLiteral("DEALLOCATE ALL"));
    EXPECT_EQ(sum(59, QStringLiteral("2")), QStringLiteral("61"));
    EXPECT_EQ(prepared(), 1);
}
