/*
 * Builds the production Platform by filling each service slot from the system factories; only the
 * shutdown service receives the two command lines.
 */
#include "platform/system_services.h"

namespace tcpsrv::platform {

Platform systemPlatform(const QString& rebootCommand, const QString& powerOffCommand) {
    Platform platform;
    platform.clock = systemClock();
    platform.launcher = systemLauncher();
    platform.shutdown = systemShutdown(rebootCommand, powerOffCommand);
    platform.fileTimes = systemFileTimes();
    platform.ftp = curlFtpClient();
    return platform;
}

}  // namespace tcpsrv::platform
