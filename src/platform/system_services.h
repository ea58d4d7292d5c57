#pragma once
#include <memory>
#include "platform/platform.h"

namespace tcpsrv::platform {

// The production implementations that systemPlatform() assembles.
std::shared_ptr<Clock> systemClock();
std::shared_ptr<ProgramLauncher> systemLauncher();
// Each command line is split into a program and its arguments once, here.
std::shared_ptr<ShutdownCommand> systemShutdown(const QString& rebootCommand, const QString& powerOffCommand);
std::shared_ptr<FileTimesReader> systemFileTimes();
std::shared_ptr<FtpClient> curlFtpClient();

}  // namespace tcpsrv::platform
