#pragma once

namespace tcpsrv {

// Sleeps the calling thread. Never called on the thread that runs the event loop.
void Pause(double seconds);

}  // namespace tcpsrv
