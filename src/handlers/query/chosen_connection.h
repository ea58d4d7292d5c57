#pragma once
#include "db/connection.h"
#include "net/request_context.h"

namespace tcpsrv {

// The database a query or schema request works on: the menu database for SubCode "04",
// the main database otherwise. nullptr with `failure` set when it is not open.
DbConnection* chosenConnection(RequestContext& ctx, Failure* failure);

}  // namespace tcpsrv
