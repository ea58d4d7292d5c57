#pragma once
// A running tcpsrv on a fresh database of one kind, a logged-in client and a direct
// connection to the same database for arranging rows.
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include "db/connection.h"
#include "support/pg_env.h"
#include "support/server_process.h"
#include "support/temp_home.h"
#include "support/wire_client.h"

enum class Backend { Sqlite, Postgres };

std::string backendName(const testing::TestParamInfo<Backend>& info);

class QueryServer {
public:
    QueryServer();
    ~QueryServer();

    // Prepares the main database (PostgreSQL: a new database from the schema and demo
    // scripts; SQLite: the server creates its embedded one), then starts the server on it.
    bool prepare(Backend backend, const QString& name, QString* error);
    bool launch(QString* error);

    QString request(const QString& text, int timeoutMs = 20000) { return client.request(text, timeoutMs); }
    // Runs a statement on the server's database directly.
    void exec(const QString& sql);
    // The connection string of a database of this backend named `name` (SQLite: a file
    // in the data folder, PostgreSQL: a database of the test server).
    QString connectionString(const QString& name) const;
    // Creates another database of this backend, from the schema script or empty.
    bool createDatabase(const QString& name, QString* error, bool withSchema = true);
    // Opens a database of this backend directly.
    std::unique_ptr<tcpsrv::DbConnection> open(const QString& name);
    // chr(n) in this backend's SQL.
    QString chr(int code) const {
        return QStringLiteral("%1(%2)").arg(backend == Backend::Postgres ? QStringLiteral("chr") : QStringLiteral("char")).arg(code);
    }
    // The column type of a date and time of day on this backend.
    QString dateTimeType() const { return backend == Backend::Postgres ? QStringLiteral("timestamp") : QStringLiteral("DATETIME"); }
    // A second logged-in client.
    std::unique_ptr<WireClient> connect();

    Backend backend = Backend::Sqlite;
    TempHome home;
    ServerProcess server{home};
    WireClient client;
    std::unique_ptr<tcpsrv::DbConnection> db;

private:
    QString mainName_;
    QStringList pgDatabases_;
};

// Sets up a QueryServer for each backend of a parameterised test; PostgreSQL runs are
// skipped when no server is configured.
class QueryTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    // Runs between preparing the database and starting the server (INI settings).
    virtual void beforeLaunch() {}
    QueryServer srv;
};

#define QUERY_BACKENDS(suite) \
    INSTANTIATE_TEST_SUITE_P(Db, suite, testing::Values(Backend::Sqlite, Backend::Postgres), backendName)

inline const QString kEtx = QString(QChar(3));
