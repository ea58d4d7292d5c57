/*
 * Sleeps the calling thread; a zero or negative time returns at once.
 */
#include "core/pause.h"

#include <chrono>
#include <thread>

namespace tcpsrv {

void Pause(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace tcpsrv
