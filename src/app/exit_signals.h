#pragma once
#include <functional>

namespace tcpsrv {

// Runs `onTerminate` on the main thread when the process receives SIGTERM or SIGINT, so a
// headless server ends as the operator's exit does, and `onReload` on SIGHUP.
void watchSignals(std::function<void()> onTerminate, std::function<void()> onReload);

}  // namespace tcpsrv
