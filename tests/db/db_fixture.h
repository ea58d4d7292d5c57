#pragma once
#include <gtest/gtest.h>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include "db/connection.h"
#include "support/pg_env.h"

// The three ways the server reaches a database; every database test runs on each.
enum class Backend { Sqlite, Libpq, Odbc };

std::string backendName(const testing::TestParamInfo<Backend>& info);

// A fresh database with the schema and demo data of db/, opened through ConnectADO. The
// PostgreSQL ones are skipped (or fail under TCPSRV_REQUIRE_PG) when no server is set up.
class DbTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Another connection to the same database (for concurrency tests).
    std::unique_ptr<tcpsrv::DbConnection> connectAgain() const;
    // The first column of the first row of `sql`, as text ("" when there is no row).
    QString scalar(const QString& sql) const;
    void exec(const QString& sql) const;
    bool isPostgres() const { return GetParam() != Backend::Sqlite; }

    QString connectionString;
    std::unique_ptr<tcpsrv::DbConnection> conn;

private:
    QTemporaryDir dir_;
    QString pgDatabase_;
};

#define DB_BACKENDS testing::Values(Backend::Sqlite, Backend::Libpq, Backend::Odbc), backendName

// The repository's db/ folder.
QString scriptsDir();
