/*
 * Shared steps for the master-data handlers: getting the main connection with the failure logged,
 * and sending a success reply.
 */
#include "handlers/masterdata/handler_support.h"

#include "core/logs.h"

namespace tcpsrv {

DbConnection* mainConnection(RequestContext& ctx, const QString& procedure) {
    Failure failure;
    DbConnection* conn = ctx.db.main(&failure);
    if (!conn) ErrLogBox(procedure, failure);
    return conn;
}

void sendReply(RequestContext& ctx, const QString& procedure, const QString& type, const QString& count,
               const QString& text) {
    // A failed send is logged with the connection's slot label.
    if (!ctx.sendSuccess(type, count, text))
        ErrLog(procedure, Failure{-1, QStringLiteral("reply not sent: connection closed (") + ctx.slotLabel() + QLatin1Char(')')});
}

}  // namespace tcpsrv
