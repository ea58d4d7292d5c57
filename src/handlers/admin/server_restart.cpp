#include "core/logs.h"
#include "handlers/admin/admin_handlers.h"
#include "handlers/admin/admin_request.h"

namespace tcpsrv {

// No reply of its own: every connected client, the requesting one included, gets the closing
// notice from the lifecycle, which saves the password and starts the program again.
bool MsgReStart(RequestContext& ctx, const QString&, QString& result) {
    result.clear();
    logAdminAction(ctx, QStringLiteral("RSTART"));
    Lifecycle* lifecycle = ctx.runtime.lifecycle();
    if (!lifecycle) {
        ErrLogBox(QStringLiteral("fmTCPSrv_MsgReStart"), Failure{-1, QStringLiteral("no lifecycle to restart the program with")});
        return false;
    }
    lifecycle->stop(StopReason::RemoteRestart);
    return true;
}

}  // namespace tcpsrv
