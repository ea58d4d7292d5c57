#pragma once
#include <QObject>
#include <QStringList>
#include <functional>
#include "app/exit_status.h"
#include "core/lifecycle.h"
#include "net/runtime.h"
#include "net/service.h"

namespace tcpsrv {

// The one path to the end of the process: exit, SIGTERM, RSTART, the daily restart, reboot
// and power-off. Every step runs on the event thread.
class ServerLifecycle : public QObject, public Lifecycle {
    Q_OBJECT
public:
    // The exit status that asks a service manager to start the program again.
    static constexpr int kRestartExitStatus = kExitRestart;

    // `restartCommand`: how this program is started again (the executable and the arguments of
    // this run); `drainTickets` waits at most the given milliseconds for tickets on their way
    // to the printers and returns false when some are left.
    ServerLifecycle(Runtime& runtime, Service& service, QStringList restartCommand,
                    std::function<bool(int timeoutMs)> drainTickets, QObject* parent = nullptr);

    void stop(StopReason reason) override;

    // The longest a stop waits for requests in flight (tickets: INI PORTS StopWaitMs).
    static constexpr int kDrainMs = 5000;

signals:
    // Emitted before the process ends (the window removes its tray icon).
    void ending(StopReason reason);

private:
    void run(StopReason reason);
    void notifyClients();
    void drain();
    void restart(bool underServiceManager);
    void end(int status);

    Runtime& runtime_;
    Service& service_;
    QStringList restartCommand_;
    std::function<bool(int)> drainTickets_;
    bool ending_ = false;
};

}  // namespace tcpsrv
