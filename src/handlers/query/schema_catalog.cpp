/*
 * Holds the parts the schema readers share: the fixed listing titles, the standard table-list
 * query, identifier quoting, matching a client's table name against the catalogue, walking rows,
 * and picking the reader for a connection's database kind. forEachRow and readCatalogObjects hand
 * statement and read failures back through `failure` instead of stopping the caller.
 */
#include "handlers/query/schema_catalog.h"

#include "db/connection.h"
#include "db/db_kind.h"
#include "handlers/query/schema_readers.h"

namespace tcpsrv {

QString serverColumnTitle() { return QStringLiteral("Table Name\tField Name\tType\tSize"); }
QString fileColumnTitle() { return QStringLiteral("TableName\tField Name\tType\tSize"); }

QString informationSchemaTables() {
    return QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES ORDER BY TABLE_TYPE, TABLE_NAME");
}

QString SchemaCatalog::quoteIdentifier(const QString& name) const {
    QString quoted = name;
    // Embedded double quotes are doubled, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// An exact name match wins at once, and otherwise the first match ignoring case is used. If the
// catalogue cannot be read or nothing matches, the client's text is quoted as given.
QString SchemaCatalog::tableReference(const QString& clientName) {
    std::vector<CatalogObject> all;
    if (objects(&all, nullptr)) {
        const CatalogObject* caseless = nullptr;
        for (const CatalogObject& object : all) {
            if (object.name == clientName) return quoteIdentifier(object.name);
            if (!caseless && object.name.compare(clientName, Qt::CaseInsensitive) == 0) caseless = &object;
        }
        if (caseless) return quoteIdentifier(caseless->name);
    }
    return quoteIdentifier(clientName);
}

bool forEachRow(DbConnection& conn, const QString& sql, const std::function<bool(DbResult&)>& row,
                Failure* failure) {
    Failure why;
    std::unique_ptr<DbResult> rows = conn.query(sql, &why);
    if (!rows) {
        if (failure) *failure = why;
        // A failed statement still returns true, because false is kept for a callback that asked
        // to stop.
        return true;
    }
    while (rows->next()) {
        if (!row(*rows)) return false;
    }
    if (failure && rows->failure().isSet()) *failure = rows->failure();
    return true;
}

bool readCatalogObjects(DbConnection& conn, const QString& sql,
                        const std::function<bool(const QString& name, const QString& type)>& isTable,
                        std::vector<CatalogObject>* out, Failure* failure) {
    Failure why;
    forEachRow(conn, sql,
               [&](DbResult& row) {
                   const QString name = row.text(0);
                   out->push_back({name, isTable(name, row.text(1))});
                   return true;
               },
               &why);
    if (failure) *failure = why;
    // The row callback never stops the walk, so the result depends only on whether a failure was
    // recorded.
    return !why.isSet();
}

std::unique_ptr<SchemaCatalog> schemaCatalogFor(DbConnection& conn) {
    // The kind comes from the provider name and connection string; any kind other than SQLite,
    // PostgreSQL or SQL Server gets the table-list reader.
    const QString dbType = kindFor(conn.providerName(), conn.connectionString()).DBType;
    if (dbType == QLatin1String("SQLITE")) return makeSqliteCatalog(conn);
    if (dbType == QLatin1String("PG_SQL")) return makePostgresCatalog(conn);
    if (dbType == QLatin1String("MS_SQL")) return makeSqlServerCatalog(conn);
    return makeTableListCatalog(conn);
}

}  // namespace tcpsrv
