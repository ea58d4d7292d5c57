/*
 * Maps a provider name and connection string to one of six fixed DbKind rows, built once as
 * function-local statics, that give the SQL text for the current time, date quoting and the last
 * identity. kindFor looks at the connection string first, then at the uppercased first seven
 * characters of the provider name. Anything unmatched falls back to the generic SQL_DB row. kindOf
 * applies the same choice to a connection's own provider and string.
 */
#include "db/db_kind.h"

#include "db/connection.h"

namespace tcpsrv {

namespace {

DbKind row(const char* type, const char* now, const char* quote, const char* identity) {
    return DbKind{QLatin1String(type), QLatin1String(now), QLatin1String(quote), QLatin1String(identity)};
}

}  // namespace

DbKind kindFor(const QString& providerName, const QString& connectionString) {
    static const DbKind msSql = row("MS_SQL", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' ");
    static const DbKind oracle = row("ORACLE", "SYSDATE", "TO_DATE", " SELECT @@IDENTITY AS 'NewRNo' ");
    static const DbKind pgSql = row("PG_SQL", "now()", "'", " SELECT lastval() AS NewRNo ");
    static const DbKind access = row("ACCESS", "now()", "#", " SELECT @@IDENTITY AS 'NewRNo' ");
    static const DbKind sqlite = row("SQLITE", "now()", "'", " SELECT last_insert_rowid() AS NewRNo ");
    static const DbKind other = row("SQL_DB", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' ");

    // A string that mentions PostgreSQL after its first character wins over the provider.
    if (connectionString.indexOf(QLatin1String("PostgreSQL"), 1, Qt::CaseInsensitive) >= 0) return pgSql;
    // Only seven uppercased characters are compared: "SQLOLEDB.1" becomes "SQLOLED" and picks
    // msSql. A string with "PostgreSQL" at index 0 is not caught by the search above, which starts
    // at index 1.
    const QString prefix = providerName.left(7).toUpper();
    if (prefix == QLatin1String("SQLOLED")) return msSql;
    if (prefix == QLatin1String("MSDAORA")) return oracle;
    if (prefix == QLatin1String("MSDASQL")) return pgSql;
    if (prefix == QLatin1String("MICROSO")) return access;
    if (prefix == QLatin1String("POSTGRE")) return pgSql;
    // Every provider name the embedded backend opens ("SQLite", "SQLite.1", "SQLite3").
    if (prefix.startsWith(QLatin1String("SQLITE"))) return sqlite;
    // Any other provider, including an empty name, gets the getDate()/@@IDENTITY row.
    return other;
}

DbKind kindOf(const DbConnection& connection) {
    return kindFor(connection.providerName(), connection.connectionString());
}


}  // namespace tcpsrv
