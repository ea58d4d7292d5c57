#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>
#include "core/failure.h"

namespace tcpsrv {

class DbConnection;

// One row of a database's table catalogue.
struct CatalogObject {
    QString name;
    bool isTable = false;  // a user table (not a view or a system table)
};

// Receives one line of a schema or index listing; false stops the listing (client gone).
using ListingLine = std::function<bool(const QStringList& fields)>;

// Reads one database's catalogue for the schema requests. Each database kind has its own
// reader; the listing texts (titles, type names) follow the kind's conventions.
class SchemaCatalog {
public:
    virtual ~SchemaCatalog() = default;

    // Every object of the table catalogue, user tables in name order.
    virtual bool objects(std::vector<CatalogObject>* out, Failure* failure) = 0;
    // The SQL text of an identifier, quoted so that no name can change the statement.
    virtual QString quoteIdentifier(const QString& name) const;

    // SCHEMA: the title line and one line per column (table, column, type text, size) of
    // the user tables whose upper-cased name equals `filter` (all when empty). A failure
    // only ends the part it happened in. False when `line` asked to stop.
    virtual QString columnTitle() const = 0;
    virtual bool columnLines(const QString& filter, const ListingLine& line) = 0;
    // LSTIDX: one line per index (table, number within its table from 1, index name,
    // key columns joined by "+"). Failures as above.
    virtual bool indexLines(const QString& filter, const ListingLine& line) = 0;

    // The name to put into SQL for a table named by a client: the catalogue's own name
    // when a table or view matches (letter case ignored), else the text itself; quoted.
    QString tableReference(const QString& clientName);
};

// The reader for a connection: SQL Server system tables, the PostgreSQL catalogue, the
// SQLite catalogue (listed the way a Jet file's table definitions are), or a reader that
// only has the table list for other kinds.
std::unique_ptr<SchemaCatalog> schemaCatalogFor(DbConnection& conn);

// Title of the column listing on a database server, and on a database file.
QString serverColumnTitle();
QString fileColumnTitle();

}  // namespace tcpsrv

namespace tcpsrv {

class DbResult;

// Runs `sql` and calls `row` for each row read. A failure of the statement or of a read
// ends the walk quietly (it is kept in `failure` when given). False only when `row`
// returned false.
bool forEachRow(DbConnection& conn, const QString& sql, const std::function<bool(DbResult&)>& row,
                Failure* failure = nullptr);

// The standard table list: (TABLE_NAME, TABLE_TYPE) rows of INFORMATION_SCHEMA.TABLES.
QString informationSchemaTables();

// Reads catalogue rows of (name, type text) into `out`; `isTable` tells user tables apart.
bool readCatalogObjects(DbConnection& conn, const QString& sql,
                        const std::function<bool(const QString& name, const QString& type)>& isTable,
                        std::vector<CatalogObject>* out, Failure* failure);

}  // namespace tcpsrv
