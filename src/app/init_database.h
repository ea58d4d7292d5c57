#pragma once
#include "core/server_config.h"

namespace tcpsrv {

class SettingsStore;

// tcpsrv --init-database [--demo]: creates the tables (and with `demo` the demo restaurant)
// in the database GCNT names (the embedded file when GCNT is empty), from the scripts of its
// kind: SQLite, PostgreSQL, SQL Server. A database that already holds the tables is
// refused. Prints one line; the process's exit status (0 done, 1 refused or failed).
int runInitDatabase(const ServerConfig& config, SettingsStore& settings, bool demo);

}  // namespace tcpsrv
