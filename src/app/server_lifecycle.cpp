#include "app/server_lifecycle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include "app/console_setup.h"
#include "core/logs.h"

namespace tcpsrv {
namespace {

// The seconds a restarted copy waits before it takes the program folder.
constexpr int kRestartWaitSeconds = 60;

QString reasonText(StopReason reason) {
    switch (reason) {
    case StopReason::OperatorExit: return QStringLiteral("exit");
    case StopReason::Terminate: return QStringLiteral("terminate signal");
    case StopReason::RemoteRestart: return QStringLiteral("remote restart");
    case StopReason::ScheduledRestart: return QStringLiteral("scheduled restart");
    case StopReason::Reboot: return QStringLiteral("scheduled reboot");
    case StopReason::PowerOff: return QStringLiteral("scheduled power-off");
    }
    return QString();
}

}  // namespace

ServerLifecycle::ServerLifecycle(Runtime& runtime, Service& service, QStringList restartCommand,
                                 std::function<bool(int)> drainTickets, QObject* parent)
    : QObject(parent),
      runtime_(runtime),
      service_(service),
      restartCommand_(std::move(restartCommand)),
      drainTickets_(std::move(drainTickets)) {}

void ServerLifecycle::stop(StopReason reason) {
    // Callers on a worker (RSTART) have sent their reply; the steps run on the event thread.
    QMetaObject::invokeMethod(this, [this, reason] { run(reason); }, Qt::QueuedConnection);
}

void ServerLifecycle::run(StopReason reason) {
    if (ending_) return;
    WriteLog(QStringLiteral("program end: ") + reasonText(reason));
    switch (reason) {
    case StopReason::OperatorExit:
    case StopReason::Terminate:
        ending_ = true;
        notifyClients();
        saveConnectionPassword(runtime_);
        emit ending(reason);
        drain();
        end(0);
        return;
    case StopReason::RemoteRestart:
        ending_ = true;
        notifyClients();
        saveConnectionPassword(runtime_);
        emit ending(reason);
        drain();
        restart(!qEnvironmentVariableIsEmpty("INVOCATION_ID"));
        return;
    case StopReason::ScheduledRestart:
        // Connections are dropped without the notice and the password is not saved.
        ending_ = true;
        emit ending(reason);
        drain();
        restart(!qEnvironmentVariableIsEmpty("INVOCATION_ID"));
        return;
    case StopReason::Reboot:
    case StopReason::PowerOff: {
        // The system ends the program itself (a service manager sends SIGTERM on its way down).
        QString error;
        const auto kind = reason == StopReason::Reboot ? platform::ShutdownKind::Reboot : platform::ShutdownKind::PowerOff;
        if (!runtime_.platform().shutdown->run(kind, &error))
            ErrLog(QStringLiteral("ShutdownWindows"), Failure{-1, error});
        return;
    }
    }
}

void ServerLifecycle::notifyClients() { service_.broadcast(closingNotice(*runtime_.config())); }

void ServerLifecycle::drain() {
    service_.stop();
    service_.waitForRequests(kDrainMs);
    // The tickets get a bounded time in total; what is left stays in the spool.
    if (drainTickets_ && !drainTickets_(runtime_.config()->portStopWaitMs))
        WriteLog(QStringLiteral("program end: tickets still waiting for their printers were left for the next start"));
}

// The restart program of the product line, when the site has one, starts the program again
// after the wait written to the settings store. Otherwise a service manager starts it again
// on the restart status, or a detached copy of this program does after the same wait.
void ServerLifecycle::restart(bool underServiceManager) {
    const std::shared_ptr<const ServerConfig> config = runtime_.config();
    SettingsStore& settings = runtime_.settings();
    const QString hub = QStringLiteral("HUBSET"), section = QStringLiteral("StartProg");
    settings.set(hub, section, QStringLiteral("ProgName"),
                 QDir(config->programFolder).filePath(config->baseName + QStringLiteral(".exe")));
    settings.set(hub, section, QStringLiteral("WaitSeconds"), QString::number(kRestartWaitSeconds));

    QString error;
    const QString restartProgram = QDir(config->programFolder).filePath(QStringLiteral("StartProg.exe"));
    if (QFileInfo(restartProgram).isFile()) {
        if (!runtime_.platform().launcher->startDetached(restartProgram, {}, config->programFolder, &error))
            ErrLog(QStringLiteral("fmTCPSrv_MsgReStart"), Failure{-1, error});
        end(0);
        return;
    }
    if (underServiceManager) {
        end(kRestartExitStatus);
        return;
    }
    if (!restartCommand_.isEmpty()) {
        QStringList arguments = restartCommand_.mid(1);
        arguments << QStringLiteral("--restart-wait") << QString::number(kRestartWaitSeconds);
        if (!runtime_.platform().launcher->startDetached(restartCommand_.front(), arguments, config->programFolder, &error))
            ErrLog(QStringLiteral("fmTCPSrv_MsgReStart"), Failure{-1, error});
    }
    end(kRestartExitStatus);
}

void ServerLifecycle::end(int status) { QCoreApplication::exit(status); }

}  // namespace tcpsrv
