// SELECT ... USE <store>: the statement runs on the store's own database.
#include "db/quoting.h"
#include "query_server.h"

namespace {

// The scrambling key of stored store-database passwords, as installed with the program.
const QString kStoreKey = QStringLiteral("TZR_VQ");

// An SQL text literal that keeps every character (scrambled passwords may start with a blank).
QString exactLiteral(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Each test gets a database store002 holding two ORDERH rows, a single Store row 002 whose CompNo
// names that database, and a single ID_APSYS row for "VQ" holding the connection template and the
// stored password.
class StoreRouting : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(srv.createDatabase(QStringLiteral("store002"), &error)) << error.toStdString();
        std::unique_ptr<tcpsrv::DbConnection> store;
        ASSERT_TRUE(tcpsrv::ConnectADO(srv.connectionString(QStringLiteral("store002")), &store));
        ASSERT_TRUE(store->execute(QStringLiteral("INSERT INTO ORDERH (OrderPID, TblName, OrderAmt) VALUES "
                                                  "('A1-001', 'A1', 360), ('A2-001', 'A2', 120)"),
                                   nullptr, nullptr));
        // Computed before the Store row is written, because that row stores it as CompNo.
        storeDbName = storeDatabaseName();
        srv.exec(QStringLiteral("DELETE FROM Store"));
        srv.exec(QStringLiteral("INSERT INTO Store (StoreID, StoreName, CompNo) VALUES ('002', '分店', ") +
                 tcpsrv::QuotStr(storeDbName) + QStringLiteral(")"));
        setTemplate(storeTemplate());
    }

    // The name the store's CompNo holds: the file's base name or the PostgreSQL database.
    QString storeDatabaseName() const {
        const QString full = srv.connectionString(QStringLiteral("store002"));
        // On SQLite the template names data/[DBNAME].db, so the base name is enough.
        if (srv.backend == Backend::Sqlite) return QStringLiteral("store002");
        // 16 is the length of "Initial Catalog=", so "…;Initial Catalog=abc;User…" yields "abc".
        // With no ";" after it, the negative length makes mid() return the rest of the string.
        const qsizetype at = full.indexOf(QStringLiteral("Initial Catalog=")) + 16;
        return full.mid(at, full.indexOf(QLatin1Char(';'), at) - at);
    }

    // The template with [DBNAME]; the server adds the password clause itself.
    QString storeTemplate() const {
        if (srv.backend == Backend::Sqlite)
            return QStringLiteral("Provider=SQLite;Data Source=") + srv.home.file(QStringLiteral("data/[DBNAME].db"));
        const PgEnv pg = pgEnv();
        // No password appears in the template; the server adds it from dbpwd.
        return QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=[DBNAME];User ID=%3")
            .arg(pg.host, pg.port, pg.user);
    }

    void setTemplate(const QString& tmpl) {
        // SQLite still gets a stored value, which it does not use.
        const QString password = srv.backend == Backend::Postgres ? pgEnv().password : QStringLiteral("unused");
        // Clears the table so that the lookup finds only this row.
        srv.exec(QStringLiteral("DELETE FROM ID_APSYS"));
        srv.exec(QStringLiteral("INSERT INTO ID_APSYS (APID, APName, adocntstr, dbpwd) VALUES ('VQ', 'x', ") +
                 tcpsrv::QuotStr(tmpl) + QStringLiteral(", ") + exactLiteral(tcpsrv::Encrypt(password, kStoreKey)) +
                 QStringLiteral(")"));
    }

    QString storeDbName;
};

TEST_P(StoreRouting, RunsThePartBeforeUseOnTheStoreDatabase) {
    // PostgreSQL folds unquoted names to lower case.
    const QString names = srv.backend == Backend::Sqlite ? QStringLiteral("OrderPID\tOrderAmt")
                                                         : QStringLiteral("orderpid\torderamt");
    // The suffix "use 002" is given in lower case, and the rows come from the store database, not
    // the main one.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT00select OrderPID, OrderAmt from ORDERH order by OrderPID use 002")),
              QStringLiteral("VQ35SELECT00000000") + names + QStringLiteral(";A1-001\t360;A2-001\t120;RECORD_2"));
    if (srv.backend == Backend::Postgres) {
        // The store connection ended with the request.
        const QString sessions = pgEnv().psql(QStringLiteral("postgres"),
            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1'").arg(storeDbName));
        // No session on the store database remains after the reply.
        EXPECT_EQ(sessions, QStringLiteral("0"));
    }
}

TEST_P(StoreRouting, EachLookupFailureHasItsText) {
    const QString unknown = srv.request(QStringLiteral("VQ35SELECT01select * from ORDERH USE 999"));
    // An unknown store answers its own text, and the log shows the Store lookup.
    EXPECT_EQ(unknown, QStringLiteral("VQ35SELECT06000000該分店未建檔"));
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.LOG")).contains(QStringLiteral("Select CompNo From Store")));

    // An empty template gives a different text from a missing ID_APSYS row.
    srv.exec(QStringLiteral("UPDATE ID_APSYS SET adocntstr = ''"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT01select * from ORDERH USE 002")),
              QStringLiteral("VQ35SELECT06000000未設定分店連線字串"));

    srv.exec(QStringLiteral("DELETE FROM ID_APSYS"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT01select * from ORDERH USE 002")),
              QStringLiteral("VQ35SELECT06000000未設定分店系統"));
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.LOG")).contains(QStringLiteral("from id_apsys where apid = 'VQ'")));

    // A statement without "from" is refused with the usual 06 text even when a store is named.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT01select 1 USE 002")),
              QStringLiteral("VQ35SELECT06000000不正確的SQL 查詢指令"));
}

TEST_P(StoreRouting, UnreachableStoreDatabase) {
    // CompNo now names a database that does not exist, so the connection fails.
    srv.exec(QStringLiteral("UPDATE Store SET CompNo = 'no_such_store_db'"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35SELECT01select * from ORDERH USE 002")),
              QStringLiteral("VQ35SELECT06000000連接002資料庫失敗"));
    const QString log = srv.home.readText(QStringLiteral("tcpsrv.LOG"));
    EXPECT_TRUE(log.contains(QStringLiteral("連接002資料庫失敗")));
    // The store's password never reaches a log.
    if (srv.backend == Backend::Postgres) {
        // Both log files are searched for the PostgreSQL password.
        EXPECT_FALSE(log.contains(pgEnv().password));
        EXPECT_FALSE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(pgEnv().password));
    }
}

TEST_P(StoreRouting, FailingStatementOnTheStoreAnswersWithTheDatabaseMessage) {
    const QString reply = srv.request(QStringLiteral("VQ35SELECT01select missing from no_such_table USE 002"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("VQ35SELECT06000000"))) << reply.toStdString();
    // The database's message names the missing table.
    EXPECT_TRUE(reply.contains(QStringLiteral("no_such_table"))) << reply.toStdString();
    // The server goes on serving.
    EXPECT_TRUE(srv.request(QStringLiteral("VQ35SELECT01select OrderPID from ORDERH USE 002"))
                    .endsWith(QStringLiteral(";RECORD_2")));
}

QUERY_BACKENDS(StoreRouting);

}  // namespace
