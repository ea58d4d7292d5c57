#include "db_fixture.h"
#include "qstring_printer.h"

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

// A large query is read in another form (libpq: a COPY of its rows). Left in the middle, left
// while other work starts, or read to its end with a failure after the first rows: the rows
// are the ones the database gives and the connection stays usable.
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

namespace {

// Everything a reader can ask of a result, row by row, as one text to compare.
QString everything(DbResult& r) {
    QString out;
    for (int c = 0; c < r.columnCount(); ++c)
        out += r.columnName(c) + u'|' + QString::number(int(r.columnClass(c))) + u'|' + r.columnTypeName(c) + u'\n';
    while (r.next()) {
        for (int c = 0; c < r.columnCount(); ++c) {
            QString text;
            r.appendStreamText(c, text);
            QByteArray bytes;
            r.appendStreamBytes(c, bytes);
            out += (r.isNull(c) ? QStringLiteral("null") : r.value(c).toString()) + u'|' + text + u'|' +
                   QString::fromLatin1(bytes.toHex()) + u'\n';
        }
    }
    if (r.failure().isSet()) out += QStringLiteral("failure\n");
    return out;
}

}  // namespace

// A large query gives the same columns, values and stream text as the same statement read
// row by row, whatever its values hold (the backend may read it in another form: COPY text
// with its escapes), and statements such a read does not take run as they are, once.
TEST_P(PgStreams, LargeQueriesGiveWhatTheRowByRowReadGives) {
    exec(QStringLiteral("CREATE TABLE t_odd (id integer, t text, b bytea, n numeric(12,2), d timestamp, j json)"));
    exec(QStringLiteral(
        "INSERT INTO t_odd VALUES "
        "(1, E'tab\\there', E'\\\\x5c09', 1.25, '2025-01-02 03:04:05', '{\"a\": \"b\\\\tc\"}'), "
        "(2, E'line\\nbreak\\rret', NULL, NULL, NULL, NULL), "
        "(3, E'back\\\\slash \\\\N', E'\\\\x00', -0.5, '2025-01-02', 'null'), "
        "(4, E'\\\\N', E'\\\\x4e', 0, NULL, '[]'), "
        "(5, '', '', 1e9, '1999-12-31 23:59:59', '\"\"'), "
        "(6, E'\\b\\f\\v\\x01 宮保雞丁;x', NULL, 12.3, NULL, NULL), "
        "(7, NULL, NULL, NULL, NULL, NULL)"));
    const QString statements[] = {
        QStringLiteral("SELECT id, t, b, n, d, j FROM t_odd ORDER BY id"),
        QStringLiteral("SELECT * FROM t_odd ORDER BY id ;  \n"),  // ends with its own semicolon
        QStringLiteral("SELECT t AS \"a;b\", id AS \"x y\", id FROM t_odd WHERE id > 2 ORDER BY id -- a comment"),
        QStringLiteral("SELECT id FROM t_odd WHERE id < 0"),  // no rows
        QStringLiteral("EXPLAIN SELECT id FROM t_odd"),       // rows, but not a query COPY takes
        QStringLiteral("SELECT g, g * 1.5 AS h FROM generate_series(1, 5000) g"),
    };
    // Twice: a statement that gave few rows may be read another way the next time.
    for (int round = 0; round < 2; ++round) {
        for (const QString& sql : statements) {
            Failure failure;
            std::unique_ptr<DbResult> byRow = conn->query(sql, &failure);
            ASSERT_TRUE(byRow) << sql.toStdString() << ": " << failure.description.toStdString();
            const QString expected = everything(*byRow);
            byRow.reset();
            std::unique_ptr<DbResult> large = conn->queryLarge(sql, &failure);
            ASSERT_TRUE(large) << sql.toStdString() << ": " << failure.description.toStdString();
            EXPECT_EQ(everything(*large).toStdString(), expected.toStdString()) << sql.toStdString();
        }
    }

    // A statement whose few rows became many, and the other way round.
    const QString growing = QStringLiteral("SELECT id, t FROM t_odd ORDER BY id, t");
    const auto rowCount = [&] {
        std::unique_ptr<DbResult> r = conn->queryLarge(growing, nullptr);
        qint64 n = 0;
        while (r && r->next()) ++n;
        return n;
    };
    EXPECT_EQ(rowCount(), 7);
    exec(QStringLiteral("INSERT INTO t_odd (id, t) SELECT g, 'more' FROM generate_series(100, 1099) g"));
    EXPECT_EQ(rowCount(), 1007);
    EXPECT_EQ(rowCount(), 1007);
    exec(QStringLiteral("DELETE FROM t_odd WHERE id >= 100"));
    EXPECT_EQ(rowCount(), 7);
    EXPECT_EQ(rowCount(), 7);

    // Statements that write run once, with the outcome the row-by-row read gives them.
    Failure failure;
    std::unique_ptr<DbResult> deleted = conn->queryLarge(QStringLiteral("DELETE FROM t_odd WHERE id = 7 RETURNING id"), &failure);
    ASSERT_TRUE(deleted) << failure.description.toStdString();
    ASSERT_TRUE(deleted->next());
    EXPECT_EQ(deleted->value(0).toLongLong(), 7);
    EXPECT_FALSE(deleted->next());
    deleted.reset();
    EXPECT_FALSE(conn->queryLarge(QStringLiteral("SELECT id INTO t_copy FROM t_odd"), &failure));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM t_copy")), QStringLiteral("6"));
    EXPECT_FALSE(conn->queryLarge(QStringLiteral("DELETE FROM t_odd WHERE id = 6"), &failure));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM t_odd")), QStringLiteral("5"));
    EXPECT_FALSE(conn->queryLarge(QStringLiteral("SELECT nothing FROM no_such_table"), &failure));
    EXPECT_TRUE(failure.description.contains(QStringLiteral("no_such_table"))) << failure.description.toStdString();
    EXPECT_FALSE(conn->inTransaction());
}
