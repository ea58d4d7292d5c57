#pragma once

namespace tcpsrv {

// Installs the table of request types, in the order they are tried.
void installDispatchTable();

}  // namespace tcpsrv
