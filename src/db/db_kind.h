#pragma once
#include <QString>

namespace tcpsrv {

class DbConnection;

// The kind globals chosen from the main connection at each service start.
struct DbKind {
    QString DBType;         // "MS_SQL", "ORACLE", "PG_SQL", "ACCESS", "SQLITE", "SQL_DB"
    QString DbNowFunc;      // current-time SQL text
    QString DbDateQuote = QStringLiteral("'");
    QString DbIdentitySQL;  // the query that reads the last identity as NewRNo
};

// Chooses the row of the kind table for a provider name and connection string.
DbKind kindFor(const QString& providerName, const QString& connectionString);
// SetDBType: sets the shared kind from MainConn.
void SetDBType(const DbConnection& mainConn);

// The kind of a connection's own provider and string (for MainConn the same as currentKind()).
DbKind kindOf(const DbConnection& connection);

DbKind currentKind();
void setCurrentKind(const DbKind& kind);

}  // namespace tcpsrv
