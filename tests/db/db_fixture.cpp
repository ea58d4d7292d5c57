/*
 * Gives each parameterised database test a fresh database and a connection to it. SetUp builds a
 * SQLite file from the scripts in a temporary folder, or recreates a uniquely named PostgreSQL
 * database with the demo scripts, then connects through ConnectADO. TearDown closes the connection
 * before dropping any PostgreSQL database, and scalar and exec run SQL on it.
 */
#include "db_fixture.h"

#include <QCoreApplication>
#include <atomic>
#include "db/db_kind.h"
#include "db/embedded_database.h"

std::string backendName(const testing::TestParamInfo<Backend>& info) {
    switch (info.param) {
    case Backend::Sqlite: return "Sqlite";
    case Backend::Libpq: return "Libpq";
    case Backend::Odbc: return "Odbc";
    }
    // Reached only for a value outside the three enumerators.
    return "Unknown";
}

// TCPSRV_SOURCE_DIR must be a string literal from the build, because it is joined to "/db" at
// compile time.
QString scriptsDir() { return QStringLiteral(TCPSRV_SOURCE_DIR "/db"); }

void DbTest::SetUp() {
    if (GetParam() == Backend::Sqlite) {
        const QString file = dir_.filePath(QStringLiteral("data/tcpsrv.db"));
        tcpsrv::Failure failure;
        ASSERT_TRUE(tcpsrv::ensureEmbeddedDatabase(file, scriptsDir(), &failure)) << failure.description.toStdString();
        connectionString = tcpsrv::embeddedDatabaseConnectionString(dir_.path());
    } else {
        const PgEnv env = pgEnv();
        REQUIRE_PG(env);
        // The process id and a counter shared by every test keep names apart across test processes
        // using one server. For example, the second test in process 4242 uses
        // tcpsrv_dbtest_4242_2.
        static std::atomic<int> counter{0};
        pgDatabase_ = QStringLiteral("tcpsrv_dbtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        QString error;
        ASSERT_TRUE(env.recreateDatabase(pgDatabase_, pgDemoScripts(), &error))
            << error.toStdString();
        // The two PostgreSQL backends differ only in the string form: OLE DB style for libpq and
        // ODBC style for ODBC.
        connectionString = GetParam() == Backend::Libpq ? env.oleDbString(pgDatabase_) : env.odbcString(pgDatabase_);
    }
    conn = connectAgain();
    ASSERT_TRUE(conn);
}

void DbTest::TearDown() {
    // The connection closes first, and FORCE also ends any sessions opened by connectAgain. For
    // SQLite, pgDatabase_ stays empty and the file leaves with the temporary folder.
    conn.reset();
    if (!pgDatabase_.isEmpty())
        pgEnv().psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(pgDatabase_));
}

std::unique_ptr<tcpsrv::DbConnection> DbTest::connectAgain() const {
    std::unique_ptr<tcpsrv::DbConnection> c;
    tcpsrv::Failure failure;
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a
    // value. The identity set next is what application-log rows record as user, workstation and
    // program.
    EXPECT_TRUE(tcpsrv::ConnectADO(connectionString, &c, &failure)) << failure.description.toStdString();
    if (c) c->setAppLogIdentity({QStringLiteral("tester"), QStringLiteral("till-1"), QStringLiteral("tcpsrv")});
    return c;
}

QString DbTest::scalar(const QString& sql) const {
    tcpsrv::Failure failure;
    std::unique_ptr<tcpsrv::DbResult> r = conn->query(sql, &failure);
    EXPECT_TRUE(r) << sql.toStdString() << ": " << failure.description.toStdString();
    // A failed query and an empty result both give "".
    if (!r || !r->next()) return QString();
    return r->text(0);
}

void DbTest::exec(const QString& sql) const {
    tcpsrv::Failure failure;
    // A failing ASSERT here returns only from this helper; the calling test goes on and is marked
    // failed.
    ASSERT_TRUE(conn->execute(sql, nullptr, &failure)) << sql.toStdString() << ": " << failure.description.toStdString();
}
