#pragma once
#include <memory>
#include "handlers/query/schema_catalog.h"

namespace tcpsrv {

// The catalogue readers of each database kind (one file each).
std::unique_ptr<SchemaCatalog> makeSqliteCatalog(DbConnection& conn);
std::unique_ptr<SchemaCatalog> makePostgresCatalog(DbConnection& conn);
std::unique_ptr<SchemaCatalog> makeSqlServerCatalog(DbConnection& conn);
// Any other kind: the standard INFORMATION_SCHEMA table list; no column or index
// listing (the answer is the title alone).
std::unique_ptr<SchemaCatalog> makeTableListCatalog(DbConnection& conn);

}  // namespace tcpsrv
