// LTABLE, LFIELD, SCHEMA and LSTIDX end to end.
#include "query_server.h"

namespace {

// Each test starts with table sx (five columns), two indexes on it (one with a descending key) and
// a view over it. The tests then send the listing requests and compare the raw replies.
class Schema : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        // Stops when the base fixture skipped or failed, so no statement is sent to a server that
        // is not running.
        if (IsSkipped() || HasFatalFailure()) return;
        // dateTimeType() gives each backend its own column type for d, filled into %1.
        srv.exec(QStringLiteral("CREATE TABLE sx (id INTEGER, name VARCHAR(20), amt NUMERIC(12,2), d %1, memo TEXT)")
                     .arg(srv.dateTimeType()));
        srv.exec(QStringLiteral("CREATE INDEX ix_sx_d_name ON sx (d, name)"));
        // The DESC key on id is what makes the SQLite index listing show "name-id" in
        // ListIndexNumbersTheIndexesOfEachTable.
        srv.exec(QStringLiteral("CREATE INDEX ix_sx_name_id ON sx (name, id DESC)"));
        // The view exists only so that the listings can be shown to leave views out.
        srv.exec(QStringLiteral("CREATE VIEW v_sx AS SELECT id FROM sx"));
    }
    bool sqlite() const { return srv.backend == Backend::Sqlite; }
    // PostgreSQL keeps unquoted names in lower case.
    QString name(const QString& n) const { return sqlite() ? n : n.toLower(); }
};

TEST_P(Schema, LTableListsUserTablesOnly) {
    const QString reply = srv.request(QStringLiteral("VQ35LTABLE00"));
    ASSERT_TRUE(reply.startsWith(QStringLiteral("VQ35LTable00"))) << reply.toStdString();
    // The first 18 characters are the header: "VQ35", the six-letter command, a two-digit code and
    // a six-digit count. For example, "VQ35LTable00000002orderh;orderi" leaves "orderh;orderi"
    // here.
    const QStringList names = reply.mid(18).split(QLatin1Char(';'));
    // The count field is the number of names, zero-padded to six digits, so 2 names give "000002".
    EXPECT_EQ(reply.mid(12, 6), QStringLiteral("%1").arg(names.size(), 6, 10, QLatin1Char('0')));
    EXPECT_TRUE(names.contains(name(QStringLiteral("ORDERH"))));
    EXPECT_TRUE(names.contains(name(QStringLiteral("ORDERI"))));
    EXPECT_TRUE(names.contains(QStringLiteral("sx")));
    EXPECT_FALSE(names.contains(QStringLiteral("v_sx")));
    EXPECT_FALSE(names.contains(QStringLiteral("sqlite_sequence")));
    EXPECT_FALSE(names.contains(QStringLiteral("pg_class")));
    // An empty entry would appear only if the list ended with, or doubled, the ";" separator.
    EXPECT_FALSE(names.contains(QString()));  // no trailing ";"
}

TEST_P(Schema, LFieldListsColumnNames) {
    // Each column name is followed by a blank and the names are separated by commas. The count
    // field stays "000000" for this command.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35LFIELD00sx")), QStringLiteral("VQ35LField00000000id ,name ,amt ,d ,memo "));
    // The table is found whatever the letter case the client writes.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35LFIELD00SX")), QStringLiteral("VQ35LField00000000id ,name ,amt ,d ,memo "));
}

TEST_P(Schema, LFieldTableNamesCannotChangeTheStatement) {
    // The quoted name contains a blank. Because the body is used as the whole table name, the
    // request below finds it.
    srv.exec(QStringLiteral("CREATE TABLE \"odd name\" (a INTEGER)"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35LFIELD00odd name")), QStringLiteral("VQ35LField00000000a "));

    // Two bodies that carry a second statement, an unknown table and an empty body must all fail
    // the same way.
    for (const QString& body : {QStringLiteral("sx; DROP TABLE sx"), QStringLiteral("sx\" ; DROP TABLE sx; --"),
                                QStringLiteral("no_such_table"), QString()}) {
        const QString reply = srv.request(QStringLiteral("VQ35LFIELD00") + body);
        // Code 09 marks the failure, and the header keeps the request's upper-case "LFIELD" rather
        // than the "LField" of a success.
        EXPECT_TRUE(reply.startsWith(QStringLiteral("VQ35LFIELD09000000"))) << reply.toStdString();
        // More than 18 characters means some message text follows the header.
        EXPECT_GT(reply.size(), 18) << body.toStdString();
    }
    // sx still lists its columns, which shows the DROP text in the bodies above never ran.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35LFIELD00sx")), QStringLiteral("VQ35LField00000000id ,name ,amt ,d ,memo "));
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("fmTCPSrv_MsgLField")));
}

TEST_P(Schema, SchemaListsColumnDefinitionsOfOneTable) {
    // The two backends differ in the title ("TableName" or "Table Name"), in the type names and in
    // the sizes: PostgreSQL gives -1 for numeric and text. Rows are joined by ";" with none at the
    // end.
    const QString expected =
        sqlite() ? QStringLiteral("TableName\tField Name\tType\tSize;sx\tid\tLong\t4;sx\tname\tText\t20;"
                                  "sx\tamt\tDecimal12,2\t16;sx\td\tDate\t8;sx\tmemo\tMemo\t0")
                 : QStringLiteral("Table Name\tField Name\tType\tSize;sx\tid\tint4\t4;sx\tname\tvarchar\t20;"
                                  "sx\tamt\tnumeric(12,2)\t-1;sx\td\ttimestamp\t8;sx\tmemo\ttext\t-1");
    // The first six body characters are not a filter; what follows them ("sx") limits the listing
    // to that table.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SCHEMA00......sx")), QStringLiteral("VQ35SCHEMA00000000") + expected);
}

TEST_P(Schema, SchemaWithoutFilterListsEveryTable) {
    // A body of exactly six characters, with nothing after them, lists the columns of every table.
    const QString reply = srv.request(QStringLiteral("VQ35SCHEMA00ABCDEF"));
    EXPECT_TRUE(reply.contains(QStringLiteral(";sx\tmemo\t")));
    EXPECT_TRUE(reply.contains(QLatin1Char(';') + name(QStringLiteral("ORDERH")) + QLatin1Char('\t') +
                               name(QStringLiteral("OrderPID")) + QLatin1Char('\t')));
    // Columns of the view are not listed.
    EXPECT_FALSE(reply.contains(QStringLiteral(";v_sx\t")));
}

TEST_P(Schema, ListIndexNumbersTheIndexesOfEachTable) {
    // LSTIDX skips nine body characters before the table name.
    const QString reply = srv.request(QStringLiteral("VQ35LSTIDX00123456789sx"));
    // The reply to LSTIDX carries a SCHEMA header.
    const QString title = QStringLiteral("VQ35SCHEMA00000000TableName\tIndex No\tIndex Name\tField");
    ASSERT_TRUE(reply.startsWith(title)) << reply.toStdString();
    QStringList lines = reply.mid(title.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << reply.toStdString();
    // Numbered 1 and 2 in the order the catalogue lists them.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("sx\t1\t")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("sx\t2\t")));
    // mid(5) removes "sx\t1\t" (five characters), leaving "index name\tkeys", so the two lines can
    // be sorted and compared without their numbers.
    for (QString& line : lines) line = line.mid(5);
    lines.sort();
    // The file-database listing marks a descending key with "-".
    EXPECT_EQ(lines, QStringList({QStringLiteral("ix_sx_d_name\td+name"),
                                  sqlite() ? QStringLiteral("ix_sx_name_id\tname-id") : QStringLiteral("ix_sx_name_id\tname+id")}));
}

TEST_P(Schema, ShortBodiesAreFormatErrors) {
    // A five-character SCHEMA body answers code 13 and an eight-character LSTIDX body answers code
    // 19.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SCHEMA0012345")), QStringLiteral("VQ35SCHEMA13000000指令格式錯誤"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35LSTIDX0012345678")), QStringLiteral("VQ35LSTIDX19000000指令格式錯誤"));
    // Exactly nine characters list every table's indexes.
    EXPECT_TRUE(srv.request(QStringLiteral("VQ35LSTIDX00123456789")).contains(QStringLiteral(";sx\t")));
}

// QUERY_BACKENDS runs every Schema test once per backend.
QUERY_BACKENDS(Schema);

// SubCode "04" lists the menu database, here a database with two small tables.
class SchemaOnMenu : public QueryTest {
protected:
    void beforeLaunch() override {
        QString error;
        // The menu database is created without the schema, so it starts with no tables at all.
        ASSERT_TRUE(srv.createDatabase(QStringLiteral("menu"), &error, /*withSchema=*/false)) << error.toStdString();
        srv.home.setIni(QStringLiteral("PARAM"), QStringLiteral("GCNTMENU"), srv.connectionString(QStringLiteral("menu")));
    }
    // Opens its own connection to the menu database for each statement, and stops the test if
    // opening or executing fails.
    void menuExec(const QString& sql) {
        auto menu = srv.open(QStringLiteral("menu"));
        ASSERT_TRUE(menu);
        tcpsrv::Failure failure;
        ASSERT_TRUE(menu->execute(sql, nullptr, &failure)) << failure.description.toStdString();
    }
};

TEST_P(SchemaOnMenu, ListsTheMenuDatabase) {
    if (srv.backend == Backend::Sqlite) {
        // A database file without any table has an empty catalogue.
        EXPECT_EQ(srv.request(QStringLiteral("VQ35LTABLE04")), QStringLiteral("VQ35LTABLE08000000資料庫內沒有TABLE"));
    }
    menuExec(QStringLiteral("CREATE VIEW v_only AS SELECT 1 AS a"));
    // A catalogue holding only a view is not an error: a success header with count 000000 and no
    // names.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35LTABLE04")), QStringLiteral("VQ35LTable00000000"));

    menuExec(QStringLiteral("CREATE TABLE orderi (b INTEGER)"));
    menuExec(QStringLiteral("CREATE TABLE orderh (a INTEGER)"));
    // orderi was created first but is listed second, so the reply is not in creation order.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35LTABLE04")), QStringLiteral("VQ35LTable00000002orderh;orderi"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35LFIELD04orderh")), QStringLiteral("VQ35LField00000000a "));
    const QString columns = srv.backend == Backend::Sqlite ? QStringLiteral(";orderh\ta\tLong\t4;orderi\tb\tLong\t4")
                                                           : QStringLiteral(";orderh\ta\tint4\t4;orderi\tb\tint4\t4");
    const QString schema = srv.request(QStringLiteral("VQ35SCHEMA04ABCDEF"));
    EXPECT_TRUE(schema.endsWith(columns)) << schema.toStdString();
}

QUERY_BACKENDS(SchemaOnMenu);

// A menu database that does not open: the "04" listings fail before their header.
class SchemaMenuClosed : public QueryTest {
protected:
    void beforeLaunch() override {
        // The directory "missing" does not exist, so the menu connection cannot open.
        srv.home.setIni(QStringLiteral("PARAM"), QStringLiteral("GCNTMENU"),
                        QStringLiteral("Provider=SQLite;Data Source=") + srv.home.file(QStringLiteral("missing/menu.db")));
    }
};

TEST_P(SchemaMenuClosed, AnswersTheFailureCodes) {
    // SCHEMA and LSTIDX answer their failure codes with nothing after the header. LTABLE and
    // LFIELD are checked only by prefix, so any text that follows them is left unchecked.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SCHEMA04ABCDEF")), QStringLiteral("VQ35SCHEMA13000000"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35LSTIDX04ABCDEFGHI")), QStringLiteral("VQ35LSTIDX19000000"));
    EXPECT_TRUE(srv.request(QStringLiteral("VQ35LTABLE04")).startsWith(QStringLiteral("VQ35LTABLE08000000")));
    EXPECT_TRUE(srv.request(QStringLiteral("VQ35LFIELD04ORDERH")).startsWith(QStringLiteral("VQ35LFIELD09000000")));
}

// Runs on SQLite alone, since the menu connection string names an SQLite file.
INSTANTIATE_TEST_SUITE_P(Db, SchemaMenuClosed, testing::Values(Backend::Sqlite), backendName);

}  // namespace
