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

// Provider=SQLite → SQLite file; Provider=PostgreSQL → libpq; Provider=MSDASQL (or none) →
// ODBC with the remaining keys; SQLOLEDB, Jet and Oracle providers → ODBC through the driver
// names of the INI file (PARAM ODBCDriverSQLServer, ODBCDriverJet, ODBCDriverOracle).
BackendRoute routeConnectionString(const QString& connectionString);

}  // namespace tcpsrv
