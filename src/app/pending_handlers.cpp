/*
 * Gives the shared handler for unbuilt request types: it sets a fixed reason, logs it under the
 * connection's label and reports failure.
 */
#include "app/pending_handlers.h"

#include "core/logs.h"

namespace tcpsrv {

bool MsgNotAvailable(RequestContext& ctx, const QString&, QString& result) {
    result = QStringLiteral("此功能尚未提供 (not available in this version)");
    WriteFGLog(ctx.slotLabel(), result);
    return false;
}

}  // namespace tcpsrv
