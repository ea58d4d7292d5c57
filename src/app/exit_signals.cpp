/*
 * Installs handlers for SIGTERM, SIGINT and SIGHUP that only write the signal number into a socket
 * pair. A QSocketNotifier on the read end then runs the callbacks from the main thread's event
 * loop. SIGHUP calls onReload and keeps watching. The first SIGTERM or SIGINT disables the
 * notifier before calling onTerminate, so later signals are never read. SIGPIPE is ignored.
 */
#include "app/exit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tcpsrv {
namespace {

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the signal number goes through the pipe.
void onSignal(int number) {
    // Every watched signal number fits in one byte.
    const char byte = static_cast<char>(number);
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void watchSignals(std::function<void()> onTerminate, std::function<void()> onReload) {
    // If the socket pair cannot be made, no handler is installed and the signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, onTerminate = std::move(onTerminate), onReload = std::move(onReload)] {
                         char byte = 0;
                         if (::read(signalPipe[0], &byte, 1) != 1) return;
                         if (byte == SIGHUP) {
                             if (onReload) onReload();
                             return;
                         }
                         notifier->setEnabled(false);
                         onTerminate();
                     });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupted instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // With SIGPIPE ignored, a write to a closed peer fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tcpsrv
