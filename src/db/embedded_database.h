#pragma once
#include <QString>
#include "core/failure.h"

namespace tcpsrv {

// Creates the embedded SQLite database from scriptsDir/sqlite/schema.sql and demo_data.sql
// when the file does not exist yet. True when the file exists afterwards.
bool ensureEmbeddedDatabase(const QString& file, const QString& scriptsDir, Failure* failure);

// "Provider=SQLite;Data Source=<programFolder>/data/tcpsrv.db"
QString embeddedDatabaseConnectionString(const QString& programFolder);

}  // namespace tcpsrv
