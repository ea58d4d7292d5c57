// SELECT end to end: the record stream as the client receives it, on both databases.
#include "query_server.h"

namespace {

// Each test gets table qt with two rows: row 1 has a midnight date and 12.5, row 2 has NULL name
// and amount and a date with a time of day.
class Select : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        srv.exec(QStringLiteral("CREATE TABLE qt (rno INTEGER, name VARCHAR(20), d %1, amt NUMERIC(12,2))")
                     .arg(srv.dateTimeType()));
        srv.exec(QStringLiteral("INSERT INTO qt VALUES (1, '宮保雞丁', '2025/01/02 00:00:00', 12.5)"));
        srv.exec(QStringLiteral("INSERT INTO qt VALUES (2, NULL, '2025/01/02 18:05:09', NULL)"));
    }
};

// Fields are separated by tabs and records by ";", and "RECORD_n" closes the stream with the row
// count. The midnight date loses its time, and NULLs become empty fields.
const QString kTwoRows = QStringLiteral("1\t宮保雞丁\t2025/01/02\t12.5;2\t\t2025/01/02 18:05:09\t;RECORD_2");

TEST_P(Select, SubCode00SendsNamesAndRecordsWithoutTypes) {
    // SubCode 00 sends the header, then the column names, then the records.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT00select rno, name, d, amt from qt order by rno")),
              QStringLiteral("VQ35SELECT00000000rno\tname\td\tamt;") + kTwoRows);
}

TEST_P(Select, OtherSubCodesAddTheTypeSegment) {
    // Every other subcode adds a segment after the names: "DBType_" followed by one letter per
    // column, N for the integer and numeric columns, C for text and D for the date.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT01select rno, name, d, amt from qt order by rno")),
              QStringLiteral("VQ35SELECT00000000rno\tname\td\tamt;DBType_N\tC\tD\tN;") + kTwoRows);
}

TEST_P(Select, NoRowsIsTheBareHeader) {
    // The comma operator sends first and then reads the raw bytes, which include the \x03 that
    // ends every reply.
    const QByteArray raw = (srv.client.send(QStringLiteral("VQ35SELECT01select * from qt where rno > 99")),
                            srv.client.readRawReply());
    // With no rows there are no names, no type segment and no "RECORD_0", only the header and the
    // terminator.
    EXPECT_EQ(raw, QByteArray("VQ35SELECT00000000\x03"));
}

TEST_P(Select, DatesComputedByTheStatementAreDates) {
    // min and max of a date column are still typed D, and count(*) is typed N.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT01select min(d) as first, max(d) as last, count(*) as n from qt")),
              QStringLiteral("VQ35SELECT00000000first\tlast\tn;DBType_D\tD\tN;2025/01/02\t2025/01/02 18:05:09\t2;RECORD_1"));
}

TEST_P(Select, AmountsAreWrittenOutInFull) {
    // 100000 and 99999.5 check that large amounts are printed without exponent notation.
    srv.exec(QStringLiteral("INSERT INTO qt VALUES (3, 'a', NULL, 100000), (4, 'b', NULL, 99999.5)"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT00select rno, amt from qt where rno > 2 order by rno")),
              QStringLiteral("VQ35SELECT00000000rno\tamt;3\t100000;4\t99999.5;RECORD_2"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT00select sum(amt) as total from qt where rno > 2")),
              QStringLiteral("VQ35SELECT00000000total;199999.5;RECORD_1"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT00select sum(amt) + 100000.5 as total from qt where rno = 3")),
              QStringLiteral("VQ35SELECT00000000total;200000.5;RECORD_1"));
    // An integral product prints as "200000", with no decimal part.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT00select amt * 2 as total from qt where rno = 3")),
              QStringLiteral("VQ35SELECT00000000total;200000;RECORD_1"));
}

TEST_P(Select, ValuesWithDelimitersCannotSplitTheStream) {
    // chr(9) is a tab and chr(3) the reply terminator. The expected reply shows each of them, and
    // the ";", turned into a blank.
    srv.exec(QStringLiteral("INSERT INTO qt VALUES (3, 'a;b' || %1 || 'c' || %2 || 'd', NULL, 1)")
                 .arg(srv.chr(9), srv.chr(3)));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT00select name from qt where rno = 3")),
              QStringLiteral("VQ35SELECT00000000name;a b c d;RECORD_1"));
    // Nothing more arrives afterwards, so the embedded \x03 did not cut the reply short and leave
    // bytes behind.
    EXPECT_TRUE(srv.client.silentFor(300));
}

TEST_P(Select, BadStatementsAnswer06AndTheServerGoesOn) {
    struct Case { const char* body; const char* reply; };
    const Case cases[] = {
        {"select 1", "VQ35SELECT06000000不正確的SQL 查詢指令"},
        {"update qt set amt = 0", "VQ35SELECT06000000不正確的SQL 查詢指令"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT01") + QString::fromUtf8(c.body)), QString::fromUtf8(c.reply));

    // Syntax errors and statements without rows answer 06 with the database's message.
    for (const QString& body : {QStringLiteral("selec * fromm qt"), QStringLiteral("select * from no_such_table"),
                                QStringLiteral("delete from qt where rno = 2")}) {
        // Each fails with code 06 followed by some text, hence the length above 18.
        const QString reply = srv.request(QStringLiteral("VQ35SELECT01") + body);
        EXPECT_TRUE(reply.startsWith(QStringLiteral("VQ35SELECT06000000"))) << reply.toStdString();
        EXPECT_GT(reply.size(), 18) << body.toStdString();
    }
    // The delete ran, as the relay runs any statement containing "from".
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT00select count(*) as n from qt")),
              QStringLiteral("VQ35SELECT00000000n;1;RECORD_1"));
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("fmTCPSrv_MsgSelect")));
}

// PostgreSQL reads a SELECT through a read-only cursor; a statement that writes is refused
// there before it changes anything and then runs once as it is.
TEST_P(Select, AStatementThatWritesRunsOnceAsItIs) {
    if (srv.backend != Backend::Postgres) GTEST_SKIP() << "SQLite reads every statement one way";
    // The sequence counts how many times the statement runs: one run per request draws 1 and then
    // 2.
    srv.exec(QStringLiteral("CREATE SEQUENCE qt_draw"));
    for (const char* drawn : {"1", "2"})
        EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT00select nextval('qt_draw') as v from qt where rno = 1")),
                  QStringLiteral("VQ35SELECT00000000v;%1;RECORD_1").arg(QLatin1String(drawn)));
    // A FOR UPDATE read still returns its row in the normal format.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT00select rno from qt where rno = 1 for update")),
              QStringLiteral("VQ35SELECT00000000rno;1;RECORD_1"));
}

TEST_P(Select, FailureRepliesEchoTheRequestHeader) {
    // A lower-case command is refused with 06, and the header echoes it exactly as sent.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35select01select 1")),
              QStringLiteral("VQ35select06000000不正確的SQL 查詢指令"));
}

QUERY_BACKENDS(Select);

// SubCode "04" runs the statement on the menu database (GCNTMENU).
class SelectOnMenu : public QueryTest {
protected:
    void beforeLaunch() override {
        QString error;
        ASSERT_TRUE(srv.createDatabase(QStringLiteral("menu"), &error)) << error.toStdString();
        std::unique_ptr<tcpsrv::DbConnection> menu;
        // ConnectADO fills menu with an open connection, used to add one user row before the
        // server starts.
        ASSERT_TRUE(tcpsrv::ConnectADO(srv.connectionString(QStringLiteral("menu")), &menu));
        ASSERT_TRUE(menu->execute(QStringLiteral("INSERT INTO ID_USER (UserID, UserName, UserPWD, GrpID) "
                                                 "VALUES ('M1', '菜單', 'x', 'A')"), nullptr, nullptr));
        srv.home.setIni(QStringLiteral("PARAM"), QStringLiteral("GCNTMENU"), srv.connectionString(QStringLiteral("menu")));
    }
};

TEST_P(SelectOnMenu, SubCode04ReadsTheMenuDatabaseWithTypes) {
    // SubCode 04 includes the type segment, like 01.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT04select UserID as uid, UserName as uname from ID_USER")),
              QStringLiteral("VQ35SELECT00000000uid\tuname;DBType_C\tC;M1\t菜單;RECORD_1"));
}

QUERY_BACKENDS(SelectOnMenu);

// A menu database that does not open: "04" requests fail with the reason, others still run.
class SelectMenuClosed : public QueryTest {
protected:
    void beforeLaunch() override {
        srv.home.setIni(QStringLiteral("PARAM"), QStringLiteral("GCNTMENU"),
                        QStringLiteral("Provider=SQLite;Data Source=") + srv.home.file(QStringLiteral("missing/menu.db")));
    }
};

TEST_P(SelectMenuClosed, SubCode04FailsWithAReason) {
    const QString reply = srv.request(QStringLiteral("VQ35SELECT04select UserID from ID_USER"));
    // The failure carries a reason after the 06 header.
    EXPECT_TRUE(reply.startsWith(QStringLiteral("VQ35SELECT06000000"))) << reply.toStdString();
    EXPECT_GT(reply.size(), 18);
    // SubCode 01 on the same statement still runs on the main database.
    EXPECT_TRUE(srv.request(QStringLiteral("VQ35SELECT01select UserID from ID_USER")).startsWith(QStringLiteral("VQ35SELECT00")));
}

QUERY_BACKENDS(SelectMenuClosed);

}  // namespace
