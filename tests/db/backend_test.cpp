/*
 * Runs one set of database tests against every backend in DB_BACKENDS through the parameterized
 * DbTest fixture, using its conn, exec and scalar helpers on the seeded demo data. The tests cover
 * how results stream: column classes, NULL versus empty text, the date text form, and results that
 * stay open across nested queries or outlive their connection. Other tests cover rows affected,
 * failures that leave the connection usable, identities, transactions, and texts sent again after
 * the table changes. They also check bound statements against twins with their literals written
 * in. One SQLite-only test opens its own temporary database.
 */
#include <QDateTime>
#include <QRegularExpression>
#include "db/db_kind.h"
#include "db/quoting.h"
#include "db_fixture.h"

using namespace tcpsrv;

// An empty subclass, so the fixture gets a suite of its own that can be instantiated once per
// backend.
class Backends : public DbTest {};
// Each TEST_P below runs once for every value in DB_BACKENDS.
INSTANTIATE_TEST_SUITE_P(All, Backends, DB_BACKENDS);

TEST_P(Backends, StreamsColumnClassesValuesNullsAndDates) {
    exec(QStringLiteral("CREATE TABLE t_types (id INTEGER, d TIMESTAMP, c VARCHAR(20), n NUMERIC(12,2))"));
    // Row 1 carries a doubled quote. Row 2 has NULL text and number, with the time at midnight.
    // Row 3 has a NULL date and an empty string, so the checks can tell NULL apart from empty
    // text.
    exec(QStringLiteral("INSERT INTO t_types VALUES (1, '2005/03/01 12:34:56', 'O''Neil', 25.5), "
                        "(2, '2005/03/02 00:00:00', NULL, NULL), (3, NULL, '', 7)"));
    Failure failure;
    // On error query returns null and fills failure, whose description is streamed into the
    // assertion message.
    std::unique_ptr<DbResult> r = conn->query(QStringLiteral("SELECT id, d, c, n FROM t_types ORDER BY id"), &failure);
    ASSERT_TRUE(r) << failure.description.toStdString();
    ASSERT_EQ(r->columnCount(), 4);
    // The name is compared lowercased, so the check holds whatever letter case the backend
    // reports.
    EXPECT_EQ(r->columnName(1).toLower(), QStringLiteral("d"));
    EXPECT_EQ(r->columnClass(0), ColumnClass::Number);
    EXPECT_EQ(r->columnClass(1), ColumnClass::Date);
    EXPECT_EQ(r->columnClass(2), ColumnClass::Text);
    EXPECT_EQ(r->columnClass(3), ColumnClass::Number);

    ASSERT_TRUE(r->next());
    EXPECT_EQ(r->value(0).toLongLong(), 1);
    EXPECT_EQ(r->value(1).toDateTime(), QDateTime(QDate(2005, 3, 1), QTime(12, 34, 56)));
    // A date with a time reads as text in the form "yyyy/MM/dd hh:mm:ss".
    EXPECT_EQ(r->text(1), QStringLiteral("2005/03/01 12:34:56"));
    // The lookup is by the uppercase name "C" for column c, so name lookup ignores case.
    EXPECT_EQ(r->text(QStringLiteral("C")), QStringLiteral("O'Neil"));
    EXPECT_DOUBLE_EQ(r->value(3).toDouble(), 25.5);
    // NUMERIC(12,2) 25.5 reads back as "25.5", with no trailing zero.
    EXPECT_EQ(r->text(3), QStringLiteral("25.5"));

    ASSERT_TRUE(r->next());
    // At midnight the time part is left out and only the date remains.
    EXPECT_EQ(r->text(1), QStringLiteral("2005/03/02"));
    EXPECT_TRUE(r->isNull(2));
    EXPECT_TRUE(r->value(3).isNull());
    // NULL reads as an empty QString, just as row 3's '' does, so isNull is the only way to tell
    // them apart.
    EXPECT_EQ(r->text(3), QString());

    ASSERT_TRUE(r->next());
    EXPECT_TRUE(r->isNull(1));
    EXPECT_FALSE(r->isNull(2));
    EXPECT_EQ(r->text(2), QString());
    EXPECT_EQ(r->text(3), QStringLiteral("7"));

    EXPECT_FALSE(r->next());
    // Running off the end is not a failure.
    EXPECT_FALSE(r->failure().isSet());
}

// The server's SQL Server-style left, right and len must work on every backend. left(ItemName, 2)
// must give two characters, not two bytes.
TEST_P(Backends, ReadsTheDemoRestaurantWithTheSqlFunctionsTheServerUses) {
    std::unique_ptr<DbResult> r = conn->query(
        QStringLiteral("SELECT left(ItemName, 2) AS L, right(ItemCode, 3) AS R, len(ItemCode) AS N "
                       "FROM MENUITEM WHERE ItemCode = 'A001'"),
        nullptr);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->next());
    EXPECT_EQ(r->text(0), QStringLiteral("宮保"));
    EXPECT_EQ(r->text(1), QStringLiteral("001"));
    EXPECT_EQ(r->text(2), QStringLiteral("4"));
    EXPECT_EQ(scalar(QStringLiteral("Select ParamValue From xxPARAM Where ParamID = 'OPDATE'")), QStringLiteral("2025/01/02"));
}

TEST_P(Backends, ExecuteReportsRowsAffected) {
    // The value is preset to -2, so the check proves execute wrote it.
    qint64 rows = -2;
    Failure failure;
    ASSERT_TRUE(conn->execute(QStringLiteral("UPDATE TBLINFO SET SeqCount = SeqCount + 1 WHERE AreaNo = 1"), &rows, &failure))
        << failure.description.toStdString();
    // Five seeded tables are in area 1.
    EXPECT_EQ(rows, 5);
    // Matching no row still succeeds and reports 0, and failure may be null.
    ASSERT_TRUE(conn->execute(QStringLiteral("UPDATE TBLINFO SET SeqCount = 0 WHERE TblName = 'none'"), &rows, nullptr));
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(conn->execute(QStringLiteral("UPDATE no_such_table SET x = 1"), &rows, &failure));
    EXPECT_TRUE(failure.isSet());
}

TEST_P(Backends, AStatementWithoutResultSetRunsButQueryReportsIt) {
    Failure failure;
    // query refuses a statement without a result set, yet the DELETE has already run, as the count
    // of 0 shows.
    EXPECT_FALSE(conn->query(QStringLiteral("DELETE FROM MENUNOTE WHERE TypeNo = 3"), &failure));
    EXPECT_TRUE(failure.isSet());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MENUNOTE WHERE TypeNo = 3")), QStringLiteral("0"));

    // Cleared, so isSet below reflects only the next call.
    failure = Failure{};
    EXPECT_FALSE(conn->query(QStringLiteral("SELECT * FROM no_such_table"), &failure));
    EXPECT_TRUE(failure.isSet());
    // The connection stays usable after a failed statement.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MENUTYPE")), QStringLiteral("4"));
}

TEST_P(Backends, EmptyResultKnowsItsColumns) {
    // The condition is always false. Column metadata is still available with no row.
    std::unique_ptr<DbResult> r = conn->query(QStringLiteral("SELECT TypeNo, TypeName FROM MENUTYPE WHERE 1 <> 1"), nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->columnCount(), 2);
    EXPECT_FALSE(r->next());
    EXPECT_FALSE(r->failure().isSet());
}

TEST_P(Backends, IdentityOfTheLastInsertMatchesTheKindsIdentityQuery) {
    exec(QStringLiteral("INSERT INTO xxAPLOG (UserID, LogMsg) VALUES ('a', 'one')"));
    qint64 first = 0;
    // lastIdentity is read right after each insert. Consecutive inserts give consecutive values,
    // and the kind's DbIdentitySQL must return the same number.
    ASSERT_TRUE(conn->lastIdentity(&first, nullptr));
    exec(QStringLiteral("INSERT INTO xxAPLOG (UserID, LogMsg) VALUES ('a', 'two')"));
    qint64 second = 0;
    ASSERT_TRUE(conn->lastIdentity(&second, nullptr));
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(scalar(kindOf(*conn).DbIdentitySQL), QString::number(second));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LogMsg FROM xxAPLOG WHERE RNo = %1").arg(second)), QStringLiteral("two"));
}

// inTransaction follows begin and rollback. The rolled-back insert leaves no row, while the same
// insert after commit stays.
TEST_P(Backends, TransactionsCommitAndRollBack) {
    EXPECT_FALSE(conn->inTransaction());
    ASSERT_TRUE(conn->begin(nullptr));
    EXPECT_TRUE(conn->inTransaction());
    exec(QStringLiteral("INSERT INTO SHIFT (ShiftID, ShiftName) VALUES ('9', 'gone')"));
    ASSERT_TRUE(conn->rollback(nullptr));
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SHIFT WHERE ShiftID = '9'")), QStringLiteral("0"));

    ASSERT_TRUE(conn->begin(nullptr));
    exec(QStringLiteral("INSERT INTO SHIFT (ShiftID, ShiftName) VALUES ('9', 'kept')"));
    ASSERT_TRUE(conn->commit(nullptr));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ShiftName FROM SHIFT WHERE ShiftID = '9'")), QStringLiteral("kept"));
}

// The outer result stays open while inner queries run on the same connection. Four types with 11
// items in total shows neither result was cut short.
TEST_P(Backends, ANestedQueryWhileStreamingKeepsBothResultsWhole) {
    std::unique_ptr<DbResult> types = conn->query(QStringLiteral("SELECT TypeNo FROM MENUTYPE ORDER BY TypeNo"), nullptr);
    ASSERT_TRUE(types);
    int items = 0, categories = 0;
    while (types->next()) {
        ++categories;
        std::unique_ptr<DbResult> r = conn->query(
            QStringLiteral("SELECT ItemNo FROM MENUITEM WHERE TypeNo = %1").arg(types->text(0)), nullptr);
        ASSERT_TRUE(r);
        while (r->next()) ++items;
    }
    EXPECT_FALSE(types->failure().isSet());
    EXPECT_EQ(categories, 4);
    EXPECT_EQ(items, 11);
}

TEST_P(Backends, ProviderAndDataSourceComeFromTheConnectionString) {
    // SQLite reports its provider and the database path. Libpq reports PostgreSQL, and any other
    // backend MSDASQL, each with the host as data source.
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(conn->providerName(), QStringLiteral("SQLite"));
        EXPECT_TRUE(conn->dataSource().endsWith(QLatin1String("data/tcpsrv.db")));
    } else {
        EXPECT_EQ(conn->providerName(), GetParam() == Backend::Libpq ? QStringLiteral("PostgreSQL") : QStringLiteral("MSDASQL"));
        EXPECT_EQ(conn->dataSource(), pgEnv().host);
    }
    EXPECT_EQ(conn->connectionString(), connectionString);
    EXPECT_FALSE(conn->isBroken());
}

// Not parameterized. An empty file in a temporary directory lets ConnectADO open a fresh SQLite
// database. now(), getDate() and GETDATE() must all give the stored date text form, whatever the
// letter case.
TEST(SqliteBackend, NowAndGetDateGiveTheStoredDateForm) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.db"));
    QFile(file).open(QIODevice::WriteOnly);
    std::unique_ptr<DbConnection> conn;
    ASSERT_TRUE(ConnectADO(QStringLiteral("Provider=SQLite;Data Source=") + file, &conn));
    const QRegularExpression form(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    std::unique_ptr<DbResult> r = conn->query(QStringLiteral("SELECT now(), getDate(), GETDATE()"), nullptr);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->next());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(form.match(r->text(i)).hasMatch()) << r->text(i).toStdString();
    r.reset();
    // Stored in a DATETIME column it reads back as a date.
    ASSERT_TRUE(conn->execute(QStringLiteral("CREATE TABLE t (d DATETIME); INSERT INTO t VALUES (now())"), nullptr, nullptr));
    r = conn->query(QStringLiteral("SELECT d FROM t"), nullptr);
    ASSERT_TRUE(r && r->next());
    EXPECT_EQ(r->columnClass(0), ColumnClass::Date);
    // The value read back is a local date within five seconds of the current time.
    EXPECT_LT(std::abs(r->value(0).toDateTime().secsTo(QDateTime::currentDateTime())), 5);
}

TEST_P(Backends, AResultOutlivingItsConnectionKeepsItsRows) {
    std::unique_ptr<DbResult> r = conn->query(QStringLiteral("SELECT TypeNo FROM MENUTYPE ORDER BY TypeNo"), nullptr);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->next());
    // The connection is gone after the first row, yet the remaining three rows still stream. Past
    // the end, text gives an empty string.
    conn.reset();
    int rest = 0;
    while (r->next()) ++rest;
    EXPECT_EQ(rest, 3);
    EXPECT_EQ(r->text(0), QString());
}

// The same texts come again and again (kept prepared on SQLite): each run is a run of its
// own, results of one text open at once stay apart, a failed run leaves the text usable,
// and a changed table is seen.
TEST_P(Backends, ATextSentAgainRunsAgainOnTheTableAsItIsNow) {
    const QString update = QStringLiteral("UPDATE SHIFT SET ShiftName = ShiftName || 'x' WHERE ShiftID = '1'");
    // Each run appends one 'x' and touches one row, so three runs leave the name ending in "xxx".
    for (int i = 0; i < 3; ++i) {
        qint64 rows = 0;
        ASSERT_TRUE(conn->execute(update, &rows, nullptr));
        EXPECT_EQ(rows, 1);
    }
    EXPECT_TRUE(scalar(QStringLiteral("SELECT ShiftName FROM SHIFT WHERE ShiftID = '1'")).endsWith(QLatin1String("xxx")));

    const QString types = QStringLiteral("SELECT TypeNo FROM MENUTYPE ORDER BY TypeNo");
    std::unique_ptr<DbResult> outer = conn->query(types, nullptr);
    ASSERT_TRUE(outer && outer->next());
    // Running the same text again while outer is open still gives all four rows each time, and
    // outer keeps its remaining three.
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<DbResult> inner = conn->query(types, nullptr);
        int n = 0;
        while (inner && inner->next()) ++n;
        EXPECT_EQ(n, 4);
    }
    int rest = 0;
    while (outer->next()) ++rest;
    EXPECT_EQ(rest, 3);
    outer.reset();

    const QString duplicate = QStringLiteral("INSERT INTO SHIFT (ShiftID, ShiftName) VALUES ('8', 'late')");
    EXPECT_TRUE(conn->execute(duplicate, nullptr, nullptr));
    Failure failure;
    // The same insert again fails. After the row is deleted it succeeds, so a failed run does not
    // spoil the text.
    EXPECT_FALSE(conn->execute(duplicate, nullptr, &failure));
    EXPECT_TRUE(failure.isSet());
    exec(QStringLiteral("DELETE FROM SHIFT WHERE ShiftID = '8'"));
    EXPECT_TRUE(conn->execute(duplicate, nullptr, nullptr));

    if (GetParam() == Backend::Sqlite) {
        // A query runs the first statement of a text; the same text executed runs all of it.
        const QString two = QStringLiteral("SELECT 1; UPDATE SHIFT SET ShiftName = 'both' WHERE ShiftID = '8'");
        std::unique_ptr<DbResult> first = conn->query(two, nullptr);
        ASSERT_TRUE(first && first->next());
        first.reset();
        EXPECT_TRUE(conn->execute(two, nullptr, nullptr));
        EXPECT_EQ(scalar(QStringLiteral("SELECT ShiftName FROM SHIFT WHERE ShiftID = '8'")), QStringLiteral("both"));
        exec(QStringLiteral("UPDATE SHIFT SET ShiftName = 'late' WHERE ShiftID = '8'"));
    }

    const QString all = QStringLiteral("SELECT * FROM SHIFT WHERE ShiftID = '8'");
    std::unique_ptr<DbResult> before = conn->query(all, nullptr);
    ASSERT_TRUE(before);
    const int columns = before->columnCount();
    before.reset();
    // After the ALTER the same SELECT * sees the new column last. Its index equals the old count,
    // and name lookup ignores case.
    exec(QStringLiteral("ALTER TABLE SHIFT ADD COLUMN Extra VARCHAR(10)"));
    std::unique_ptr<DbResult> after = conn->query(all, nullptr);
    ASSERT_TRUE(after && after->next());
    EXPECT_EQ(after->columnCount(), columns + 1);
    EXPECT_EQ(after->columnIndex(QStringLiteral("extra")), columns);
    EXPECT_EQ(after->text(QStringLiteral("SHIFTNAME")), QStringLiteral("late"));
}

TEST_P(Backends, AStatementWithValuesApartStoresAndFindsWhatItsLiteralsWould) {
    exec(QStringLiteral("CREATE TABLE t_bound (k VARCHAR(10), c VARCHAR(40), n NUMERIC(18,4), i BIGINT, d TIMESTAMP)"));
    const DbKind kind = kindOf(*conn);
    const QDateTime when(QDate(2025, 1, 2), QTime(13, 4, 5));
    // Each literal goes through bind. Plain ones travel as values, and whatever QuotDate writes
    // for this kind stays in the text if it is not plain.
    const auto row = [&](const QString& key, const QString& text, const QString& number, const QString& whole) {
        return BoundSql(QStringLiteral("INSERT INTO t_bound (k, c, n, i, d) VALUES ("))
            .bind(QuotStr(key)).append(u", ").bind(QuotStr(text)).append(u", ").bind(number).append(u", ")
            .bind(whole).append(u", ").bind(QuotDate(when, kind)).append(u")");
    };
    const QString select = QStringLiteral("SELECT c, n, i, d FROM t_bound WHERE k = ");
    const auto rowText = [&](const QString& key) {
        std::unique_ptr<DbResult> r = conn->query(select + QuotStr(key), nullptr);
        QStringList fields;
        if (!r || !r->next()) return fields;
        // NULL is shown as "<null>", so a NULL and an empty string compare as different.
        for (int i = 0; i < r->columnCount(); ++i) fields << (r->isNull(i) ? QStringLiteral("<null>") : r->text(i));
        return fields;
    };
    struct Case {
        QString text, number, whole;
    };
    const Case cases[] = {
        {QStringLiteral("O'Neil 宮保"), QStringLiteral("12.5"), QStringLiteral("7")},
        {QString(), QStringLiteral("-0.0625"), QStringLiteral("-9223372036854775807")},
        {QStringLiteral(" padded "), QStringLiteral("3"), QStringLiteral("NULL")},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The same text runs again with each case's values; its twin goes in with the literals written in.
        const QString bound = QStringLiteral("b%1").arg(n), literal = QStringLiteral("l%1").arg(n++);
        Failure failure;
        qint64 rows = 0;
        ASSERT_TRUE(conn->executeBound(row(bound, c.text, c.number, c.whole), &rows, &failure)) << failure.description.toStdString();
        EXPECT_EQ(rows, 1);
        exec(row(literal, c.text, c.number, c.whole).inlined());
        EXPECT_EQ(rowText(bound), rowText(literal)) << c.text.toStdString();
        // The stored text is the case's text trimmed, so " padded " reads back as "padded".
        EXPECT_EQ(rowText(bound).value(0), c.text.trimmed());

        // The bound row must also be found through WHERE by its text and number values.
        std::unique_ptr<DbResult> found = conn->queryBound(
            BoundSql(select).bind(QuotStr(bound)).append(u" AND c = ").bind(QuotStr(c.text)).append(u" AND n = ").bind(c.number),
            &failure);
        ASSERT_TRUE(found) << failure.description.toStdString();
        EXPECT_TRUE(found->next()) << c.text.toStdString();
    }

    // A "?" written into the text itself has no value: the statement fails rather than take
    // another mark's value.
    BoundSql stray(QStringLiteral("SELECT c FROM t_bound WHERE k = ? AND c = "));
    stray.bind(QuotStr(QStringLiteral("b0")));
    Failure failure;
    EXPECT_FALSE(conn->queryBound(stray, &failure));
    EXPECT_TRUE(failure.isSet());
}
