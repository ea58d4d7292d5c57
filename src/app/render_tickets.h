#pragma once
#include <QStringList>
#include "core/server_config.h"
#include "core/settings_store.h"

namespace tcpsrv {

// `tcpsrv --home DIR --render-tickets ORDERPID ORDERTIME OUTDIR`: writes one PNG per page of
// every ticket the batch would print with the current settings; `args` may end with
// "--layout-text" (a text file of the laid-out items beside each PNG). Returns the exit code.
int runRenderTickets(const ServerConfig& config, SettingsStore& settings, const QStringList& args);

}  // namespace tcpsrv
