/*
 * Validates an export file's table and column names against the database catalogue. Table objects
 * are loaded once per ImportCatalog and reused for every section. resolveTable must run first:
 * resolveColumns reads the quoted table it stores in the target to probe the table's columns.
 */
#include "handlers/masterdata/import_target.h"

#include <QSet>
#include "db/connection.h"

namespace tcpsrv {

namespace {

// The name of `names` that equals `wanted`, preferring the same letter case; "" when none.
QString catalogueName(const QStringList& names, const QString& wanted) {
    // An exact match returns at once; otherwise the first case-insensitive match wins. With names
    // "store","Store" and wanted "Store", the result is "Store".
    QString caseless;
    for (const QString& name : names) {
        if (name == wanted) return name;
        if (caseless.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0) caseless = name;
    }
    return caseless;
}

}  // namespace

ImportCatalog::ImportCatalog(DbConnection& conn) : conn_(conn), catalog_(schemaCatalogFor(conn)) {}

bool ImportCatalog::loadTables(Failure* failure) {
    // The object list is fetched only on the first call; later sections reuse `objects_`.
    if (loaded_) return true;
    if (!catalog_->objects(&objects_, failure)) return false;
    loaded_ = true;
    return true;
}

bool ImportCatalog::resolveTable(const QString& table, ImportTarget* target, QString* reason, Failure* failure) {
    if (!loadTables(failure)) return false;
    QStringList tables;
    // Only objects marked as tables are candidates, so other catalogue objects are rejected as "no
    // such table".
    for (const CatalogObject& object : objects_)
        if (object.isTable) tables << object.name;
    const QString tableName = catalogueName(tables, table);
    if (tableName.isEmpty()) {
        *reason = QStringLiteral("no such table: ") + table;
        return false;
    }
    // The quoted form goes into SQL, and the plain name is kept for messages.
    target->table = catalog_->quoteIdentifier(tableName);
    target->tableName = tableName;
    return true;
}

bool ImportCatalog::resolveColumns(const QStringList& columns, ImportTarget* target, QString* reason, Failure* failure) {

    // "WHERE 1 = 0" returns no rows but still reports the table's columns.
    auto rows = conn_.query(QStringLiteral("SELECT * FROM ") + target->table + QStringLiteral(" WHERE 1 = 0"), failure);
    if (!rows) return false;
    QStringList tableColumns;
    for (int c = 0; c < rows->columnCount(); ++c) tableColumns << rows->columnName(c);
    // The result is released before the caller runs further statements on the connection.
    rows.reset();

    // Cleared so that columns from an earlier section do not carry over.
    target->columns.clear();
    QSet<QString> seen;
    for (const QString& column : columns) {
        const QString name = catalogueName(tableColumns, column.trimmed());
        if (name.isEmpty()) {
            *reason = QStringLiteral("no column \"%1\" in table %2").arg(column.trimmed(), target->tableName);
            return false;
        }
        // Duplicates are found by lower-cased catalogue name, so "Name,NAME" fails.
        if (seen.contains(name.toLower())) {
            *reason = QStringLiteral("column %1 listed twice").arg(name);
            return false;
        }
        seen.insert(name.toLower());
        target->columns << catalog_->quoteIdentifier(name);
    }
    return true;
}

}  // namespace tcpsrv
