#pragma once
#include "net/dispatcher.h"

namespace tcpsrv {

// Every request type with its failure code and handler, in the order they are tried.
DispatchTable dispatchTable();

}  // namespace tcpsrv
