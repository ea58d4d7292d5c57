#pragma once

namespace tcpsrv {

// Why the program ends. Each reason has its own steps (closing notices, password saved or
// not, restart or not); the app implements them in one place.
enum class StopReason {
    OperatorExit,      // Exit button, Alt+Z, closing the window, the tray's exit
    Terminate,         // SIGTERM or SIGINT: as the operator's exit
    RemoteRestart,     // RSTART: notices, password saved, then the program starts again
    ScheduledRestart,  // the daily restart: no notices, password not saved, starts again
    Reboot,            // the daily reboot: the shutdown command, then the process ends
    PowerOff,          // the daily power-off: the shutdown command, then the process ends
};

// The one path to the end of the process. Safe to call from any thread: the work is done
// on the event thread after the caller returns (a handler sends its reply first).
class Lifecycle {
public:
    virtual ~Lifecycle() = default;
    virtual void stop(StopReason reason) = 0;
};

}  // namespace tcpsrv
