/*
 * Builds and tears down the per-test environment behind QueryTest. prepare chooses the main
 * database; on PostgreSQL it also recreates a per-process database from the demo scripts and
 * points the GCNT INI entry at it. launch then starts the server, opens a direct connection to the
 * same database and logs the client in. SetUp calls prepare, the beforeLaunch hook and launch in
 * that order. The destructor closes the client, stops the server, releases the direct connection
 * and drops every PostgreSQL database recorded.
 */
#include "query_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace {

QString sourceFile(const QString& relative) { return QStringLiteral(TCPSRV_SOURCE_DIR "/") + relative; }

// PostgreSQL names of one test process: tests run in parallel processes.
QString pgName(const QString& name) {
    // For example, test "QStoreReportsTheDay" in process 1234 becomes
    // "tq1234_qstorereportstheday". Every character outside [a-z0-9_] becomes '_' and the result
    // is cut to 60 characters.
    QString n = name.toLower();
    n.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return QStringLiteral("tq%1_%2").arg(QCoreApplication::applicationPid()).arg(n).left(60);
}

}  // namespace

std::string backendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

QueryServer::QueryServer() = default;

// The sessions on the databases are closed before the drops; FORCE ends any connection still open.
QueryServer::~QueryServer() {
    client.close();
    server.stop();
    db.reset();
    for (const QString& name : pgDatabases_)
        pgEnv().psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
}

QString QueryServer::connectionString(const QString& name) const {
    if (backend == Backend::Postgres) return pgEnv().oleDbString(pgName(name));
    return QStringLiteral("Provider=SQLite;Data Source=") + home.file(QStringLiteral("data/%1.db").arg(name));
}

bool QueryServer::createDatabase(const QString& name, QString* error, bool withSchema) {
    if (backend == Backend::Postgres) {
        // The name is recorded before creation, so the destructor drops the database even when
        // creation fails.
        pgDatabases_ << pgName(name);
        QStringList scripts;
        if (withSchema) scripts << sourceFile(QStringLiteral("db/postgresql/schema.sql"));
        return pgEnv().recreateDatabase(pgName(name), scripts, error);
    }
    QDir().mkpath(home.file(QStringLiteral("data")));
    // Opening for writing creates the file or truncates an existing one.
    QFile(home.file(QStringLiteral("data/%1.db").arg(name))).open(QIODevice::WriteOnly);  // an empty file is a database
    if (!withSchema) return true;
    QFile schema(sourceFile(QStringLiteral("db/sqlite/schema.sql")));
    schema.open(QIODevice::ReadOnly);
    std::unique_ptr<tcpsrv::DbConnection> conn;
    tcpsrv::Failure failure;
    if (!tcpsrv::ConnectADO(connectionString(name), &conn, &failure) ||
        !conn->execute(QString::fromUtf8(schema.readAll()), nullptr, &failure)) {
        if (error) *error = failure.description;
        return false;
    }
    return true;
}

std::unique_ptr<tcpsrv::DbConnection> QueryServer::open(const QString& name) {
    std::unique_ptr<tcpsrv::DbConnection> conn;
    // A failed connection is not reported here; callers get whatever ConnectADO left in conn.
    tcpsrv::ConnectADO(connectionString(name), &conn);
    return conn;
}

bool QueryServer::prepare(Backend kind, const QString& name, QString* error) {
    backend = kind;
    // On SQLite the main database is "tcpsrv", whose file launch opens once the server has
    // started.
    mainName_ = kind == Backend::Postgres ? name : QStringLiteral("tcpsrv");
    if (kind != Backend::Postgres) return true;
    pgDatabases_ << pgName(name);
    // The INI entry must be written before launch starts the server.
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("GCNT"), connectionString(name));
    return pgEnv().recreateDatabase(pgName(name), pgDemoScripts(), error);
}

bool QueryServer::launch(QString* error) {
    if (!server.start()) {
        if (error) *error = QStringLiteral("tcpsrv did not start: ") + server.errorOutput();
        return false;
    }
    tcpsrv::Failure failure;
    if (!tcpsrv::ConnectADO(connectionString(mainName_), &db, &failure)) {
        if (error) *error = QStringLiteral("cannot open the test database: ") + failure.description;
        return false;
    }
    // A login counts only when the reply begins with "VQ35TCPCNT00".
    if (!client.connectTo(server.port()) || !client.login().startsWith(QStringLiteral("VQ35TCPCNT00"))) {
        if (error) *error = QStringLiteral("login failed");
        return false;
    }
    return true;
}

void QueryServer::exec(const QString& sql) {
    tcpsrv::Failure failure;
    // A failed ASSERT here returns from exec only, and the calling test goes on.
    ASSERT_TRUE(db->execute(sql, nullptr, &failure)) << sql.toStdString() << ": " << failure.description.toStdString();
}

std::unique_ptr<WireClient> QueryServer::connect() {
    auto other = std::make_unique<WireClient>();
    if (!other->connectTo(server.port())) return nullptr;
    // The login reply is not checked.
    other->login();
    return other;
}

void QueryTest::SetUp() {
    if (GetParam() == Backend::Postgres) REQUIRE_PG(pgEnv());
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    QString error;
    // The test's name becomes the database name.
    ASSERT_TRUE(srv.prepare(GetParam(), QString::fromLatin1(info->name()), &error)) << error.toStdString();
    beforeLaunch();
    // Stops when beforeLaunch failed, so the server is never started on broken settings.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(srv.launch(&error)) << error.toStdString();
}
