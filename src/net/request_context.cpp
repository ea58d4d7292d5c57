#include "net/request_context.h"

#include "core/globals.h"

namespace tcpsrv {

bool RequestContext::sendSuccess(const QString& type, const QString& count, const QString& text) {
    return reply.send(server.mvAPID + type + QStringLiteral("00") + count + text + globals().MsgTerminator);
}

}  // namespace tcpsrv
