#pragma once
#include <QStringList>

namespace tcpsrv {

class Runtime;

// `tcpsrv --home DIR --render-tickets ORDERPID ORDERTIME OUTDIR`: writes one PNG per page of
// every ticket the batch would print with the current settings. Returns the exit code.
int runRenderTickets(Runtime& runtime, const QStringList& args);

}  // namespace tcpsrv
