#pragma once
#include <memory>
#include "platform/platform.h"

namespace tcpsrv::platform {

// The production implementations that systemPlatform() assembles.
std::shared_ptr<Clock> systemClock();
// A clock that tests set from outside the process: the local time written in `path`
// ("yyyy-MM-dd HH:mm:ss"), read at every call; the system time while the file is missing or
// holds no such time.
std::shared_ptr<Clock> fileClock(const QString& path);
std::shared_ptr<ProgramLauncher> systemLauncher();
// Each command line is split into a program and its arguments once, here.
std::shared_ptr<ShutdownCommand> systemShutdown(const QString& rebootCommand, const QString& powerOffCommand);
std::shared_ptr<FileTimesReader> systemFileTimes();
std::shared_ptr<FtpClient> curlFtpClient();

}  // namespace tcpsrv::platform
