#pragma once
#include <QString>

namespace tcpsrv {

class DbConnection;

// What the SQL text of a database kind needs; chosen from the main connection at each
// service start and kept in the service snapshot.
struct DbKind {
    QString DBType;         // "MS_SQL", "ORACLE", "PG_SQL", "ACCESS", "SQLITE", "SQL_DB"
    QString DbNowFunc;      // current-time SQL text
    QString DbDateQuote = QStringLiteral("'");
    QString DbIdentitySQL;  // the query that reads the last identity as NewRNo
};

// Chooses the row of the kind table for a provider name and connection string.
DbKind kindFor(const QString& providerName, const QString& connectionString);

// SetDBType: the kind of a connection's own provider and string.
DbKind kindOf(const DbConnection& connection);

}  // namespace tcpsrv
