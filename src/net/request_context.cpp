/*
 * Builds a request's success reply and sends it in one call.
 */
#include "net/request_context.h"

namespace tcpsrv {

bool RequestContext::sendSuccess(const QString& type, const QString& count, const QString& text) {
    return reply.send(config->apid + type + QStringLiteral("00") + count + text + config->msgTerminator);
}

}  // namespace tcpsrv
