#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>
#include "core/failure.h"
#include "handlers/query/schema_catalog.h"

namespace tcpsrv {

class DbConnection;

// A table of a section and the columns of its column line, as they go into SQL: the
// catalogue's own names, quoted as identifiers.
struct ImportTarget {
    QString tableName;  // as the catalogue spells it
    QString table;
    QStringList columns;
};

// Checks the table and column names of an export file against the catalogue of the
// database it is loaded into.
class ImportCatalog {
public:
    explicit ImportCatalog(DbConnection& conn);

    // False with `reason` when the table is not a user table of the database (letter case is
    // ignored); a database failure sets `failure`.
    bool resolveTable(const QString& table, ImportTarget* target, QString* reason, Failure* failure);
    // False with `reason` when a column is not one of the table's columns or is listed twice.
    bool resolveColumns(const QStringList& columns, ImportTarget* target, QString* reason, Failure* failure);

private:
    bool loadTables(Failure* failure);

    DbConnection& conn_;
    std::unique_ptr<SchemaCatalog> catalog_;
    std::vector<CatalogObject> objects_;
    bool loaded_ = false;
};

}  // namespace tcpsrv
