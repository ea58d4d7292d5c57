#pragma once
#include <QStringList>

namespace tcpsrv {

// `tcpsrv --home DIR --render-tickets ORDERPID ORDERTIME OUTDIR`: writes one PNG per page of
// every ticket the batch would print with the current settings. Returns the exit code.
int runRenderTickets(const QString& home, const QStringList& args);

}  // namespace tcpsrv
