#pragma once
#include <functional>

namespace tcpsrv {

// Runs `onExit` on the main thread when the process receives SIGTERM, SIGINT or SIGHUP,
// so a headless server ends as the operator's exit does.
void watchExitSignals(std::function<void()> onExit);

}  // namespace tcpsrv
