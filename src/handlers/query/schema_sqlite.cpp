// The embedded database's catalogue, listed the way a database file's table definitions
// are: the file title, DAO type texts and sizes, index keys with their sort signs.
#include "db/connection.h"
#include "db/quoting.h"
#include "handlers/query/dao_field_type.h"
#include "handlers/query/schema_readers.h"

namespace tcpsrv {
namespace {

class SqliteCatalog final : public SchemaCatalog {
public:
    explicit SqliteCatalog(DbConnection& conn) : conn_(conn) {}

    // Views are returned as objects too, but only tables whose names pass isSystemTable's test
    // count as tables.
    bool objects(std::vector<CatalogObject>* out, Failure* failure) override {
        return readCatalogObjects(
            conn_, QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY name"),
            [](const QString& name, const QString& type) { return type == QLatin1String("table") && !isSystemTable(name); },
            out, failure);
    }

    QString columnTitle() const override { return fileColumnTitle(); }

    bool columnLines(const QString& filter, const ListingLine& line) override {
        for (const QString& table : listedTables(filter)) {
            const QString sql = QStringLiteral("SELECT name, type FROM pragma_table_info(") + QuotStr(table) +
                                QStringLiteral(") ORDER BY cid");
            const bool go = forEachRow(conn_, sql, [&](DbResult& row) {
                const DaoField field = daoFieldForDeclaredType(row.text(1));
                return line({table, row.text(0), daoTypeText(field), QString::number(field.size)});
            });
            if (!go) return false;
        }
        return true;
    }

    // All index names of a table are collected before indexKeys runs its own query per index.
    // Indexes are numbered from 1 per table in seq order, and unlike the server catalogues every
    // index is listed, even one with empty keys.
    bool indexLines(const QString& filter, const ListingLine& line) override {
        for (const QString& table : listedTables(filter)) {
            QStringList indexes;
            forEachRow(conn_,
                       QStringLiteral("SELECT name FROM pragma_index_list(") + QuotStr(table) +
                           QStringLiteral(") ORDER BY seq"),
                       [&](DbResult& row) {
                           indexes << row.text(0);
                           return true;
                       });
            int number = 0;
            for (const QString& index : indexes) {
                ++number;
                const QString keys = indexKeys(index);
                if (!line({table, QString::number(number), index, keys})) return false;
            }
        }
        return true;
    }

private:
    // A file database's own bookkeeping tables are not listed.
    static bool isSystemTable(const QString& name) {
        // Both prefix checks are case-sensitive.
        return name.startsWith(QLatin1String("MSys")) || name.startsWith(QLatin1String("sqlite_"));
    }

    // Reruns objects() with no failure output, so a read failure is not reported from here. The
    // filter is compared with the upper-cased name, so it must itself be upper case to match.
    QStringList listedTables(const QString& filter) {
        QStringList tables;
        std::vector<CatalogObject> all;
        objects(&all, nullptr);
        for (const CatalogObject& object : all) {
            if (!object.isTable) continue;
            if (!filter.isEmpty() && object.name.toUpper() != filter) continue;
            tables << object.name;
        }
        return tables;
    }

    // The key columns as a file database writes an index's field list ("+A;-B") with the
    // ";" removed and the first sign dropped: "A-B".
    QString indexKeys(const QString& index) {
        QString keys;
        forEachRow(conn_,
                   QStringLiteral("SELECT name, \"desc\" FROM pragma_index_xinfo(") + QuotStr(index) +
                       QStringLiteral(") WHERE key = 1 ORDER BY seqno"),
                   [&](DbResult& row) {
                       // A desc value of "0" means ascending and gets '+'; any other value gets
                       // '-'. key = 1 keeps only key columns, not the extra columns xinfo reports.
                       keys += row.text(1) == QLatin1String("0") ? QLatin1Char('+') : QLatin1Char('-');
                       keys += row.text(0);
                       return true;
                   });
        // Drops the leading sign: "+A-B" becomes "A-B". An index with no key rows gives an empty
        // string.
        return keys.mid(1);
    }

    DbConnection& conn_;
};

}  // namespace

std::unique_ptr<SchemaCatalog> makeSqliteCatalog(DbConnection& conn) { return std::make_unique<SqliteCatalog>(conn); }

}  // namespace tcpsrv
