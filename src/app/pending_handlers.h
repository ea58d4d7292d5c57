#pragma once
#include "net/request_context.h"

namespace tcpsrv {

// Request types whose handlers are not part of this build answer with their own failure
// code and this reason.
bool MsgNotAvailable(RequestContext& ctx, const QString& body, QString& result);

}  // namespace tcpsrv
