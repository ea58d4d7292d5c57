#pragma once
#include <QString>
#include "net/request_context.h"

namespace tcpsrv {

// The main connection; nullptr after writing the failure to the error log under `procedure`.
DbConnection* mainConnection(RequestContext& ctx, const QString& procedure);

// Sends the success reply; a client that has gone is only logged under `procedure`.
void sendReply(RequestContext& ctx, const QString& procedure, const QString& type, const QString& count,
               const QString& text);

}  // namespace tcpsrv
