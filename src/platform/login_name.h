#pragma once
#include <QString>

namespace tcpsrv::platform {

// The logon name of the user running the process; "" when the system does not tell.
QString loginName();

}  // namespace tcpsrv::platform
