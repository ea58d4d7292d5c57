// tcpsrv --init-database [--demo]: the tables (and the demo restaurant) made by the program,
// a second run refused, then the server taking orders on the new database.
#include <gtest/gtest.h>

#include <QProcess>
#include "reserved_port.h"
#include "pg_env.h"
#include "server_process.h"
#include "temp_home.h"
#include "wire_client.h"

namespace {

// Exit status and both output streams of one --init-database run; status stays -1 when the process
// does not finish in time.
struct InitRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs the built binary headless on the temporary home and its settings file, waiting up to two
// minutes; on timeout the default InitRun comes back, so the caller's status check fails instead
// of hanging.
InitRun initDatabase(TempHome& home, bool demo) {
    QStringList args{QStringLiteral("--home"), home.path(), QStringLiteral("--headless"), QStringLiteral("--settings"),
                     home.settingsPath(), QStringLiteral("--init-database")};
    if (demo) args << QStringLiteral("--demo");
    QProcess p;
    p.start(QStringLiteral(TCPSRV_BINARY), args);
    if (!p.waitForFinished(120000)) return {};
    return InitRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

const QString kOrder = QStringLiteral(
    "VQ35ORDERB001\t1\tA1\t2\t120\tU01\tP01;A1\t1\t酸辣湯\tNM\t120\t1\t120\t1\t\tPK\tP01\t\t\tI1\tK1");

// Creates, refuses the second time, then serves an order on the database.
void initThenOrder(TempHome& home, const QString& shownDatabase) {
    // The first run, with demo data, must succeed and print which database it wrote to;
    // shownDatabase is the part of the connection text the caller expects in that line.
    const InitRun first = initDatabase(home, true);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("tcpsrv: database created (tables and demo data): "))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(shownDatabase)) << first.out.toStdString();
    // A password may appear in the printed connection only when masked as "Password=****".
    EXPECT_FALSE(first.out.contains(QStringLiteral("Password=")) && !first.out.contains(QStringLiteral("Password=****")));

    // A second run on the same database exits 1 and names ORDERH as a table already there, so
    // tables are never created twice.
    const InitRun second = initDatabase(home, true);
    EXPECT_EQ(second.status, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("tcpsrv: --init-database: the database already holds the tables (ORDERH)")))
        << second.err.toStdString();

    // The server then starts on the new database and, in one session, must accept the login, the
    // order, and a query over ORDERI.
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    ASSERT_EQ(client.login(), QStringLiteral("VQ35TCPCNT00000000"));
    client.send(kOrder);
    EXPECT_EQ(client.readReply(), QStringLiteral("VQ35SELECT00000000"));
    // The reply is a header row, then ";"-separated rows of tab-separated values, then RECORD_1;
    // the single row is the item the order just placed.
    EXPECT_EQ(client.request(QStringLiteral("VQ35SELECT00select OrderPID as pid, ItemName as item, Qty as qty from ORDERI")),
              QStringLiteral("VQ35SELECT00000000pid\titem\tqty;A1-1\t酸辣湯\t1;RECORD_1"));
}

TEST(InitDatabase, EmbeddedDatabaseWithDemoThenOrders) {
    TempHome home;
    // The embedded database is the file data/tcpsrv.db under the home, so that path must be
    // printed after "Data Source=".
    initThenOrder(home, QStringLiteral("Data Source=") + home.file(QStringLiteral("data/tcpsrv.db")));
}

// Without --demo the tables are made but left empty, so TBLAREA counts 0 rows and the server still
// starts on them.
TEST(InitDatabase, TablesOnlyWithoutDemo) {
    TempHome home;
    const InitRun run = initDatabase(home, false);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("tcpsrv: database created (tables): "))) << run.out.toStdString();
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    client.login();
    EXPECT_EQ(client.request(QStringLiteral("VQ35SELECT00select count(*) as n from TBLAREA")),
              QStringLiteral("VQ35SELECT00000000n;0;RECORD_1"));
}

// Runs only when a PostgreSQL server is set up in the environment; the catalog is recreated first,
// and PARAM/GCNT points the program at it.
TEST(InitDatabase, EmptyPostgresDatabaseThenOrders) {
    const PgEnv pg = pgEnv();
    REQUIRE_PG(pg);
    const QString database = QStringLiteral("tcpsrv_init_database");
    QString error;
    ASSERT_TRUE(pg.recreateDatabase(database, {}, &error)) << error.toStdString();
    TempHome home;
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("GCNT"), pg.oleDbString(database));
    initThenOrder(home, QStringLiteral("Initial Catalog=") + database);
}

// Nothing answers on the reserved port, so opening fails with status 1, and the error must not
// echo the password "secret" from the connection string.
TEST(InitDatabase, UnreachableDatabaseFails) {
    TempHome home;
    const ReservedPort deadPort;  // held, so no other test can answer in its place
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("GCNT"),
                QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1;Port=%1;Initial Catalog=x;User ID=u;Password=secret")
                    .arg(deadPort.port()));
    const InitRun run = initDatabase(home, true);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("tcpsrv: --init-database: cannot open "))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("secret"))) << run.err.toStdString();
}

}  // namespace
