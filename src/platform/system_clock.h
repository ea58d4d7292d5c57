#pragma once
#include <memory>
#include "platform/platform.h"

namespace tcpsrv::platform {

// The machine's local time.
std::shared_ptr<Clock> systemClock();

}  // namespace tcpsrv::platform
