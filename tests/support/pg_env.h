#pragma once
#include <QString>
#include <QStringList>
#include "require_server.h"

// The PostgreSQL server the test command starts (environment TCPSRV_TEST_PG_*).
struct PgEnv {
    QString host, port, user, password, odbcDriver;
    bool available() const { return !host.isEmpty(); }
    // Drops and creates the database, then runs each SQL file (psql, stop on error).
    bool recreateDatabase(const QString& name, const QStringList& sqlFiles = {}, QString* error = nullptr) const;
    // Runs one SQL text on the database with psql; returns its unaligned, tuples-only output.
    QString psql(const QString& database, const QString& sql, bool* ok = nullptr) const;
    // "Provider=PostgreSQL;Data Source=...;Port=...;Initial Catalog=db;User ID=...;Password=..."
    QString oleDbString(const QString& database) const;
    // "Provider=MSDASQL;DRIVER={...};SERVER=...;PORT=...;DATABASE=db;UID=...;PWD=..."
    QString odbcString(const QString& database) const;
};

PgEnv pgEnv();

// The scripts that make the demo database on PostgreSQL: schema, shared demo rows, the
// PostgreSQL store link.
QStringList pgDemoScripts();

// In tests: skips when no server is configured, unless TCPSRV_REQUIRE_PG is set (CI), where
// a missing server fails the test.
#define REQUIRE_PG(env) REQUIRE_TEST_SERVER((env).available(), "TCPSRV_REQUIRE_PG", "PostgreSQL server (TCPSRV_TEST_PG_HOST)")
