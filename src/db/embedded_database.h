#pragma once
#include <QString>
#include "core/failure.h"

namespace tcpsrv {

// The embedded default database: an SQLite file created on first start from
// scriptsDir/sqlite/schema.sql, scriptsDir/demo_data.sql and scriptsDir/sqlite/demo_data.sql. True when the file
// exists afterwards. A file that exists already is left as it is.
bool ensureEmbeddedDatabase(const QString& file, const QString& scriptsDir, Failure* failure = nullptr);

// "Provider=SQLite;Data Source=<programFolder>/data/tcpsrv.db": the connection an empty GCNT means.
QString embeddedDatabaseConnectionString(const QString& programFolder);

}  // namespace tcpsrv
