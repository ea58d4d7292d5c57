/*
 * Declares two request handlers that read a body and fill a reply.
 */
#pragma once
#include "net/request_context.h"

namespace tcpsrv {

bool MsgOrdreB(RequestContext& ctx, const QString& body, QString& result);
bool MsgReturnOrder(RequestContext& ctx, const QString& body, QString& result);

}  // namespace tcpsrv
