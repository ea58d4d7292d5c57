/*
 * Both handlers refuse the request: each sets the reply to a not-available message and returns
 * false.
 */
#include "orders/order_handlers.h"

namespace tcpsrv {

// Placeholders until order intake lands.
bool MsgOrdreB(RequestContext&, const QString&, QString& result) {
    result = QStringLiteral("not available yet");
    return false;
}

bool MsgReturnOrder(RequestContext&, const QString&, QString& result) {
    result = QStringLiteral("not available yet");
    return false;
}

}  // namespace tcpsrv
