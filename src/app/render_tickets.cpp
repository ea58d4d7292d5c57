#include "app/render_tickets.h"

#include <cstdio>

namespace tcpsrv {

int runRenderTickets(const QString&, const QStringList&) {
    std::fprintf(stderr, "tcpsrv: --render-tickets is not available in this build\n");
    return 2;
}

}  // namespace tcpsrv
