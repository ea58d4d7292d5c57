// PostgreSQL's catalogue, listed with the database-server titles and type texts: the
// catalogue's type name, "(precision,scale)" for numeric, sizes in bytes or characters.
#include "db/connection.h"
#include "db/quoting.h"
#include "handlers/query/schema_readers.h"

namespace tcpsrv {
namespace {

// Relations the client may see by name: the search path's schemas, system ones included.
const QString kVisibleRelations = QStringLiteral(
    " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    " WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname NOT LIKE 'pg_toast%' "
    "   AND pg_table_is_visible(c.oid) ");
// Ordinary and partitioned tables outside the two system schemas. Used both to label rows TABLE in
// objects() and to restrict the column and index listings, so views, materialized views and
// foreign tables appear as OTHER and never get column or index lines.
const QString kUserTable = QStringLiteral(
    "c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema')");

// Header size of a character type's modifier.
constexpr int kVarHeader = 4;

// Reads pg_catalog directly. Holds only a reference to the connection, which must outlive the
// catalogue.
class PostgresCatalog final : public SchemaCatalog {
public:
    explicit PostgresCatalog(DbConnection& conn) : conn_(conn) {}

    // One query lists every visible relation as TABLE or OTHER. ORDER BY kind DESC puts all TABLE
    // rows before OTHER rows, each group sorted by name, and the predicate marks the TABLE rows as
    // tables.
    bool objects(std::vector<CatalogObject>* out, Failure* failure) override {
        return readCatalogObjects(conn_,
                                  QStringLiteral("SELECT c.relname, CASE WHEN ") + kUserTable +
                                      QStringLiteral(" THEN 'TABLE' ELSE 'OTHER' END AS kind") + kVisibleRelations +
                                      QStringLiteral(" ORDER BY kind DESC, c.relname"),
                                  [](const QString&, const QString& kind) { return kind == QLatin1String("TABLE"); },
                                  out, failure);
    }

    QString columnTitle() const override { return serverColumnTitle(); }

    // Runs in two phases: first all matching tables and their oids are read into memory, then each
    // table's attributes are queried. The first result is fully read before the per-table queries
    // run on the same connection.
    bool columnLines(const QString& filter, const ListingLine& line) override {
        struct Table { QString name, oid; };
        std::vector<Table> tables;
        forEachRow(conn_,
                   QStringLiteral("SELECT c.relname, c.oid::text") + kVisibleRelations + QStringLiteral(" AND ") +
                       kUserTable + filterClause(filter) + QStringLiteral(" ORDER BY c.relname"),
                   [&](DbResult& row) {
                       tables.push_back({row.text(0), row.text(1)});
                       return true;
                   });
        for (const Table& table : tables) {
            // The oid arrives as text and is rebuilt with toLongLong, so only a number reaches the
            // SQL. attnum > 0 skips system columns, attisdropped skips dropped ones, and attnum
            // order is the declared column order.
            const QString sql = QStringLiteral(
                                    "SELECT a.attname, t.typname, a.attlen, a.atttypmod "
                                    "  FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                                    " WHERE a.attnum > 0 AND NOT a.attisdropped AND a.attrelid = ") +
                                QString::number(table.oid.toLongLong()) + QStringLiteral(" ORDER BY a.attnum");
            // A false from forEachRow for any table ends the whole listing with false; the
            // remaining tables are not read.
            const bool go = forEachRow(conn_, sql, [&](DbResult& row) {
                const QString typeName = row.text(1);
                const int length = row.text(2).toInt();
                const int modifier = row.text(3).toInt();
                return line({table.name, row.text(0), typeText(typeName, modifier),
                             QString::number(sizeOf(typeName, length, modifier))});
            });
            if (!go) return false;
        }
        return true;
    }

    // The correlated subquery unnests indkey with its positions and keeps the first indnkeyatts of
    // them, the key columns, not INCLUDE columns. It joins their names with '+'. Expression
    // positions have attnum 0 and match no pg_attribute row, so an all-expression index gets NULL
    // from string_agg.
    bool indexLines(const QString& filter, const ListingLine& line) override {
        const QString sql =
            QStringLiteral(
                "SELECT c.relname, i.relname, "
                "       (SELECT string_agg(a.attname, '+' ORDER BY k.ord) "
                "          FROM unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
                "          JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
                "         WHERE k.ord <= x.indnkeyatts) "
                "  FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                "  JOIN pg_class c ON c.oid = x.indrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                " WHERE pg_table_is_visible(c.oid) AND ") +
            kUserTable + filterClause(filter) + QStringLiteral(" ORDER BY c.relname, x.indexrelid");
        // Rows arrive ordered by table, so number restarts whenever the table name changes.
        // Example: indexes a, b on T1 and c on T2 are numbered 1, 2, 1.
        QString table;
        int number = 0;
        return forEachRow(conn_, sql, [&](DbResult& row) {
            if (row.text(0) != table) {
                table = row.text(0);
                number = 0;
            }
            // Counting before the NULL check means a skipped expression index still uses up a
            // number. A plain index following it is listed as 3, not 2.
            ++number;
            // An index on expressions only has no key columns: it is counted, not listed.
            if (row.isNull(2)) return true;
            return line({table, QString::number(number), row.text(1), row.text(2)});
        });
    }

private:
    // Compares upper(relname) with the filter exactly as given, so only an upper-case filter can
    // match; an empty filter adds no condition.
    static QString filterClause(const QString& filter) {
        return filter.isEmpty() ? QString() : QStringLiteral(" AND upper(c.relname) = ") + QuotStr(filter);
    }

    static bool isNumeric(const QString& typeName) {
        return typeName.compare(QLatin1String("numeric"), Qt::CaseInsensitive) == 0 ||
               typeName.compare(QLatin1String("decimal"), Qt::CaseInsensitive) == 0;
    }

    // PostgreSQL stores a numeric typmod as ((precision << 16) | scale) + 4. numeric(10,2) has
    // typmod 655366; minus 4 is 655362, >> 16 gives 10 and & 0xffff gives 2, so the text is
    // "numeric(10,2)". A typmod below 4, such as -1 for an unconstrained numeric, leaves the bare
    // name.
    static QString typeText(const QString& typeName, int modifier) {
        if (!isNumeric(typeName) || modifier < kVarHeader) return typeName;
        const int packed = modifier - kVarHeader;
        return typeName + QLatin1Char('(') + QString::number(packed >> 16) + QLatin1Char(',') +
               QString::number(packed & 0xffff) + QLatin1Char(')');
    }

    // Bytes for fixed-size types, characters for limited character types, -1 for types
    // of unlimited length.
    static int sizeOf(const QString& typeName, int length, int modifier) {
        // A positive attlen is the fixed byte width, e.g. 4 for int4; variable-length types carry
        // a negative attlen and fall through.
        if (length > 0) return length;
        const bool character = typeName == QLatin1String("varchar") || typeName == QLatin1String("bpchar");
        // varchar(20) stores typmod 24, giving 20; an unconstrained varchar has typmod -1 and gets
        // -1. This name check is case-sensitive, unlike isNumeric.
        if (character && modifier >= kVarHeader) return modifier - kVarHeader;
        return -1;
    }

    // Borrowed, not owned.
    DbConnection& conn_;
};

}  // namespace

// The returned catalogue borrows conn, which must stay open for the catalogue's lifetime.
std::unique_ptr<SchemaCatalog> makePostgresCatalog(DbConnection& conn) {
    return std::make_unique<PostgresCatalog>(conn);
}

}  // namespace tcpsrv
