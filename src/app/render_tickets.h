#pragma once
#include <QStringList>
#include "core/server_config.h"
#include "core/settings_store.h"

namespace tcpsrv {

// `tcpsrv --home DIR --render-tickets ORDERPID ORDERTIME OUTDIR`: writes one PNG per page of
// every ticket the batch would print with the current settings. Returns the exit code.
int runRenderTickets(const ServerConfig& config, SettingsStore& settings, const QStringList& args);

}  // namespace tcpsrv
