#include "platform/platform.h"

#include "platform/system_clock.h"

namespace tcpsrv::platform {

Platform systemPlatform(const QString& rebootCommand, const QString& powerOffCommand) {
    Q_UNUSED(rebootCommand);
    Q_UNUSED(powerOffCommand);
    Platform platform;
    platform.clock = systemClock();
    return platform;
}

}  // namespace tcpsrv::platform
