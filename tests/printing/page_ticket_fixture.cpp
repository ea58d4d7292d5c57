/*
 * Implements the PageTicketTest fixture. SetUp opens a settings store and log files inside a
 * temporary directory and starts a PrinterSink over the shared ServerState. It then connects
 * either to an embedded SQLite database built from the db scripts or to a freshly recreated
 * PostgreSQL database with a unique name. Tests seed ORDERH and ORDERI rows through addOrder and
 * addItems, both of which go through exec, and read values back with scalar. context() builds a
 * PrintContext and rereads the configuration on every call. TearDown stops the sink, clears the
 * log targets, closes the connection and drops any PostgreSQL database it created.
 */
#include "page_ticket_fixture.h"

#include <QCoreApplication>
#include <atomic>
#include "core/logs.h"
#include "core/settings_store.h"
#include "db/db_kind.h"
#include "db/embedded_database.h"
#include "db/quoting.h"
#include "support/pg_env.h"

using namespace tcpsrv;

// Gives the parameterised tests readable name suffixes; any value other than Sqlite is named
// Postgres.
std::string ticketDbName(const testing::TestParamInfo<TicketDb>& info) {
    return info.param == TicketDb::Sqlite ? "Sqlite" : "Postgres";
}

void PageTicketTest::SetUp() {
    const QString scripts = QStringLiteral(TCPSRV_SOURCE_DIR "/db");
    store.open(dir.filePath(QStringLiteral("settings.ini")));
    setLogTargets(LogTargets{dir.filePath(QStringLiteral("tcpsrv.LOG")), dir.filePath(QStringLiteral("tcpsrv.ERR")),
                             QStringLiteral("tcpsrv"), &console});
    // Created before any database step; TearDown still checks for null before stopping it.
    sink = std::make_unique<PrinterSink>(state);
    QString connectionString;
    if (GetParam() == TicketDb::Sqlite) {
        Failure failure;
        // A fatal failure here leaves SetUp, and gtest then skips the test body.
        ASSERT_TRUE(ensureEmbeddedDatabase(dir.filePath(QStringLiteral("data/tcpsrv.db")), scripts, &failure))
            << failure.description.toStdString();
        connectionString = embeddedDatabaseConnectionString(dir.path());
    } else {
        const PgEnv env = pgEnv();
        REQUIRE_PG(env);
        static std::atomic<int> counter{0};
        // The process id plus a per-process atomic counter keeps names distinct across parallel
        // test processes and across tests in one process, for example tcpsrv_page_4242_1 and then
        // tcpsrv_page_4242_2.
        pgDatabase_ = QStringLiteral("tcpsrv_page_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        QString error;
        ASSERT_TRUE(env.recreateDatabase(pgDatabase_, pgDemoScripts(), &error))
            << error.toStdString();
        connectionString = env.oleDbString(pgDatabase_);
    }
    Failure failure;
    // exec and scalar dereference conn without checking it, so they depend on this connection
    // succeeding.
    ASSERT_TRUE(ConnectADO(connectionString, &conn, &failure)) << failure.description.toStdString();
}

void PageTicketTest::TearDown() {
    // Stops the sink with a limit of 10 s so pending deliveries do not outlast the test.
    if (sink) sink->stop(10000);
    // Clears the global log targets so nothing keeps writing into this directory once
    // QTemporaryDir removes it.
    setLogTargets(LogTargets{});
    conn.reset();
    // pgDatabase_ is set only on the PostgreSQL path. conn was already reset above, and FORCE
    // drops the database even if other sessions remain.
    if (!pgDatabase_.isEmpty())
        pgEnv().psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(pgDatabase_));
}

void PageTicketTest::exec(const QString& sql) {
    Failure failure;
    // Because ASSERT returns only from this helper, the calling test keeps running after a failed
    // statement.
    ASSERT_TRUE(conn->execute(sql, nullptr, &failure)) << sql.toStdString() << ": " << failure.description.toStdString();
}

QString PageTicketTest::scalar(const QString& sql) {
    Failure failure;
    auto result = conn->query(sql, &failure);
    EXPECT_TRUE(result) << failure.description.toStdString();
    // A failed query or an empty result yields a null QString; EXPECT is used because this
    // function must return a value.
    return result && result->next() ? result->text(0) : QString();
}

void PageTicketTest::setKp(const QString& key, const QString& value) {
    store.set(QStringLiteral("VQ3"), QStringLiteral("KP"), key, value);
}

void PageTicketTest::addOrder(const QString& orderPID, const QString& tblName, int areaNo, int tblNo,
                              double custTotal, const QString& remark, const QString& checkNo) {
    // Each arg call fills the lowest remaining placeholder, so the chain follows %1 to %8. TblSeq
    // is the text after the last '-' of orderPID, inserted unquoted, so "A1-7" gives 7.
    exec(QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, OrderAmt, "
                        "CheckNo, BillTime, CustTotal, ServID, UserID, Remark, POSID, StoreID) VALUES "
                        "(NULL, %1, '2025/01/02', %2, %3, %4, %5, 0, %6, '', %7, 'POS1', 'U01', %8, 'POS1', '001')")
             .arg(QuotStr(orderPID))
             .arg(areaNo)
             .arg(tblNo)
             .arg(QuotStr(tblName), orderPID.section(u'-', -1))
             .arg(QuotStr(checkNo))
             .arg(custTotal)
             .arg(QuotStr(remark)));
}

void PageTicketTest::addItems(const QString& orderPID, const QString& orderTime, const std::vector<Item>& items,
                              const QString& user) {
    // ListNo numbers the items 1, 2, … in vector order.
    int listNo = 0;
    for (const Item& it : items) {
        // TblName is orderPID without its last '-' part, so "A1-3" stores "A1". Two-digit
        // placeholders %10 to %18 are filled only after %1 to %9 are used up, which is why this
        // argument order matches the column list.
        exec(QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, OrderDate, OrderTime, TblName, TblSeq, TypeNo, ListNo, "
                            "ItemName, ItemType, Price, Qty, Amt, PriceType, PriceCap, KPort, POSID, DelMark, KPMark, "
                            "Remark, ItemCode, OrderUserID, RefCheckNo, RefKPType, ServType, KSMark, StoreID) VALUES "
                            "(NULL, %1, '2025/01/02', %2, %3, 1, 1, %4, %5, %6, %7, %8, %9, '1', %10, %11, 'POS1', %12, "
                            "%13, %14, '', %15, '', %16, %17, %18, '')")
                 .arg(QuotStr(orderPID), QuotStr(orderTime), QuotStr(orderPID.section(u'-', 0, -2)))
                 .arg(++listNo)
                 .arg(QuotStr(it.name), QuotStr(it.type))
                 .arg(it.price)
                 .arg(it.qty)
                 .arg(it.amt)
                 .arg(QuotStr(it.priceCap), QuotStr(it.kport), QuotStr(it.delMark), QuotStr(it.kpMark),
                      QuotStr(it.remark), QuotStr(user), QuotStr(it.refKPType), QuotStr(it.servType))
                 .arg(QuotStr(it.ksMark)));
    }
}

PrintContext PageTicketTest::context() {
    // Earlier contexts keep their configuration and snapshot alive.
    keepAlive_.push_back({config, service});
    // The configuration is reread on each call, so INI changes made between calls take effect.
    config = loadServerConfig(ConfigSources{.programFolder = dir.path(),
                                            .installFolder = QStringLiteral(TCPSRV_SOURCE_DIR "/tools")});
    service = std::make_shared<const ServiceSnapshot>(
        ServiceSnapshot{.kind = kindOf(*conn), .curOpDate = QStringLiteral("2025/01/02"), .printOrderNoAmt = printOrderNoAmt});
    // The fixed business date and clock time agree with the OrderDate that addOrder and addItems
    // write and with the snapshot's curOpDate.
    return PrintContext{*conn,   *config, *service,  state, console, store, forms, *sink, QStringLiteral("20250102"),
                        QStringLiteral("2025/01/02"), QDateTime(QDate(2025, 1, 2), QTime(12, 34, 56))};
}
