#pragma once
#include <QString>

namespace tcpsrv {

// Which backend a connection string opens, and what that backend is given.
struct BackendRoute {
    enum class Backend { Sqlite, Postgres, Odbc, Unsupported };
    Backend backend = Backend::Unsupported;
    QString dataSource;  // the file, server or DSN the connection names
    QString odbcString;  // for Odbc: the driver connection string (holds the password)
    QString reason;      // for Unsupported: why
};

// The ODBC drivers behind the SQL Server, Jet and Oracle providers (INI PARAM
// ODBCDriverSQLServer, ODBCDriverJet, ODBCDriverOracle); empty: the provider is not served.
struct OdbcDrivers {
    QString sqlServer = QStringLiteral("FreeTDS");
    QString jet;
    QString oracle;
};

// Provider=SQLite → SQLite file; Provider=PostgreSQL → libpq; Provider=MSDASQL (or none) →
// ODBC with the remaining keys; SQLOLEDB, Jet and Oracle providers → ODBC through `drivers`.
BackendRoute routeConnectionString(const QString& connectionString, const OdbcDrivers& drivers = {});

}  // namespace tcpsrv
