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
    QString table;
    QStringList columns;
};

// Checks the table and column names of an export file against the catalogue of the
// database it is loaded into.
class ImportCatalog {
public:
    explicit ImportCatalog(DbConnection& conn);

    // False with `reason` when the table is not a user table of the database or a column is
    // not one of its columns (letter case is ignored); a database failure sets `failure`.
    bool resolve(const QString& table, const QStringList& columns, ImportTarget* target, QString* reason,
                 Failure* failure);

private:
    bool loadTables(Failure* failure);

    DbConnection& conn_;
    std::unique_ptr<SchemaCatalog> catalog_;
    std::vector<CatalogObject> objects_;
    bool loaded_ = false;
};

}  // namespace tcpsrv
