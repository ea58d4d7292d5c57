#include "db/connection.h"
#include "handlers/query/schema_readers.h"

namespace tcpsrv {
namespace {

// Kinds without a column or index reader of their own (Oracle, database files through
// ODBC, ...): the standard table list, and a listing that is the title alone.
class TableListCatalog final : public SchemaCatalog {
public:
    explicit TableListCatalog(DbConnection& conn) : conn_(conn) {}

    bool objects(std::vector<CatalogObject>* out, Failure* failure) override {
        return readCatalogObjects(conn_, informationSchemaTables(),
                                  [](const QString&, const QString& type) {
                                      return type == QLatin1String("BASE TABLE") || type == QLatin1String("TABLE");
                                  },
                                  out, failure);
    }

    QString columnTitle() const override { return fileColumnTitle(); }
    bool columnLines(const QString&, const ListingLine&) override { return true; }
    bool indexLines(const QString&, const ListingLine&) override { return true; }

private:
    DbConnection& conn_;
};

}  // namespace

std::unique_ptr<SchemaCatalog> makeTableListCatalog(DbConnection& conn) {
    return std::make_unique<TableListCatalog>(conn);
}

}  // namespace tcpsrv
