// SQL Server's system tables (sysobjects, syscolumns, systypes, sysindexes, sysindexkeys).
#include "db/connection.h"
#include "db/quoting.h"
#include "handlers/query/schema_readers.h"

namespace tcpsrv {
namespace {

// Reads the legacy system tables. The table list itself comes from INFORMATION_SCHEMA, and
// identifiers are quoted in brackets.
class SqlServerCatalog final : public SchemaCatalog {
public:
    explicit SqlServerCatalog(DbConnection& conn) : conn_(conn) {}

    // Only BASE TABLE rows count as tables; views are returned but not marked.
    bool objects(std::vector<CatalogObject>* out, Failure* failure) override {
        return readCatalogObjects(conn_, informationSchemaTables(),
                                  [](const QString&, const QString& type) { return type == QLatin1String("BASE TABLE"); },
                                  out, failure);
    }

    // Each ']' is doubled before bracketing, so a]b becomes [a]]b].
    QString quoteIdentifier(const QString& name) const override {
        QString quoted = name;
        quoted.replace(QLatin1Char(']'), QStringLiteral("]]"));
        return QLatin1Char('[') + quoted + QLatin1Char(']');
    }

    QString columnTitle() const override { return serverColumnTitle(); }

    // Tables with ids are read into memory first; each table's columns are then queried on the
    // same connection. type 'U' selects user tables, and Status > 0 narrows them further.
    bool columnLines(const QString& filter, const ListingLine& line) override {
        struct Table { QString name; qlonglong id; };
        std::vector<Table> tables;
        QString sql = QStringLiteral("SELECT name, id FROM sysobjects WHERE sysobjects.type = 'U'") +
                      QStringLiteral(" And Status > 0 ");
        if (!filter.isEmpty()) sql += QStringLiteral(" And name = ") + QuotStr(filter);
        sql += QStringLiteral(" order by Name ");
        forEachRow(conn_, sql, [&](DbResult& row) {
            tables.push_back({row.text(0), row.text(1).toLongLong()});
            return true;
        });
        for (const Table& table : tables) {
            // systypes is joined on xusertype, so a column of a user-defined type shows that
            // type's own name.
            const QString columnsSql =
                QStringLiteral("SELECT  syscolumns.name as columnName,syscolumns.xprec ,") +
                QStringLiteral(" syscolumns.xscale, syscolumns.length,systypes.name AS DataType ") +
                QStringLiteral(" FROM syscolumns left join systypes  ") +
                QStringLiteral(" on syscolumns.xusertype = systypes.xusertype  ") +
                QStringLiteral(" WHERE syscolumns.id = ") + QString::number(table.id) + QStringLiteral(" order by colid");
            const bool go = forEachRow(conn_, columnsSql, [&](DbResult& row) {
                QString type = row.text(QStringLiteral("DataType"));
                const QString upper = type.toUpper();
                // Only numeric and decimal get "(xprec,xscale)", e.g. "decimal(18,4)"; the
                // comparison ignores case through the upper-cased copy.
                if (upper == QLatin1String("NUMERIC") || upper == QLatin1String("DECIMAL")) {
                    type += QLatin1Char('(') + row.text(QStringLiteral("xprec")) + QLatin1Char(',') +
                            row.text(QStringLiteral("xscale")) + QLatin1Char(')');
                }
                qlonglong size = row.text(QStringLiteral("length")).toLongLong();
                // length is in bytes, and these two types use two bytes per character, so an
                // nvarchar(50) column with length 100 is listed as 50.
                if (upper == QLatin1String("NVARCHAR") || upper == QLatin1String("NCHAR")) size /= 2;
                return line({table.name, row.text(QStringLiteral("columnName")), type, QString::number(size)});
            });
            if (!go) return false;
        }
        return true;
    }

    // indid 0 is excluded. Ordering by table name groups each table's indexes, so the numbering
    // below can restart per table.
    bool indexLines(const QString& filter, const ListingLine& line) override {
        struct Index { QString table, id, indid, name; };
        std::vector<Index> indexes;
        QString sql = QStringLiteral("select sysobjects.name as TableName, sysindexes.id as TableID, ") +
                      QStringLiteral(" sysindexes.indid as IndexID , sysindexes.name as IndexName From sysindexes") +
                      QStringLiteral(" left join sysobjects on sysindexes.id = sysobjects.id ") +
                      QStringLiteral(" WHERE sysobjects.type = 'U' and sysobjects.status > 0 and indid <> 0");
        if (!filter.isEmpty()) sql += QStringLiteral(" And sysobjects.name = ") + QuotStr(filter);
        sql += QStringLiteral(" order by sysobjects.name ");
        forEachRow(conn_, sql, [&](DbResult& row) {
            indexes.push_back({row.text(0), row.text(1), row.text(2), row.text(3)});
            return true;
        });

        // Same per-table numbering as the PostgreSQL reader: the counter resets when the table
        // name changes and counts every index, listed or not.
        QString table;
        int number = 0;
        for (const Index& index : indexes) {
            if (index.table != table) {
                table = index.table;
                number = 0;
            }
            ++number;
            QStringList keys;
            // One query per index. The table id and index id were read as text and are rebuilt
            // with toLongLong, so only numbers reach the SQL.
            forEachRow(conn_,
                       QStringLiteral(" select syscolumns.name  from  dbo.sysindexkeys") +
                           QStringLiteral(" left join syscolumns ") +
                           QStringLiteral(" on (sysindexkeys.id = syscolumns.id and sysindexkeys.colid = syscolumns.colid )") +
                           QStringLiteral(" Where sysindexkeys.ID = ") + QString::number(index.id.toLongLong()) +
                           QStringLiteral("   And sysindexkeys.indid = ") + QString::number(index.indid.toLongLong()),
                       [&](DbResult& row) {
                           keys << row.text(0);
                           return true;
                       });
            // An index without key rows is counted but not listed.
            if (keys.isEmpty()) continue;
            // Key column names are joined with '+'. A false from the line callback stops the
            // listing at once.
            if (!line({index.table, QString::number(number), index.name, keys.join(QLatin1Char('+'))})) return false;
        }
        return true;
    }

private:
    // Borrowed, not owned.
    DbConnection& conn_;
};

}  // namespace

// The returned catalogue borrows conn, which must outlive it.
std::unique_ptr<SchemaCatalog> makeSqlServerCatalog(DbConnection& conn) {
    return std::make_unique<SqlServerCatalog>(conn);
}

}  // namespace tcpsrv
