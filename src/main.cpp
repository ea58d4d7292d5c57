#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <cstdio>
#include "app/console_face.h"
#include "app/console_setup.h"
#include "app/daily_tasks_timer.h"
#include "app/dispatch_table.h"
#include "app/exit_signals.h"
#include "app/exit_status.h"
#include "app/init_database.h"
#include "app/options.h"
#include "app/render_tickets.h"
#include "app/server_lifecycle.h"
#include "app/startup_checks.h"
#include "app/ticket_output.h"
#include "core/console.h"
#include "core/file_utils.h"
#include "core/install_folder.h"
#include "core/logs.h"
#include "core/server_config.h"
#include "core/settings_store.h"
#include "net/runtime.h"
#include "net/service.h"
#include "orders/intake_replay.h"
#include "platform/system_services.h"
#include "printing/font_check.h"

using namespace tcpsrv;

namespace {

// The executable's own path, read before Qt starts so that a second instance can end
// without a sound.
QFileInfo executableFile(const QStringList& arguments) {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return self.exists() ? QFileInfo(self.symLinkTarget()) : QFileInfo(QFileInfo(arguments.value(0)).absoluteFilePath());
}

// This program and the arguments of this run, without a restart wait of its own.
QStringList restartCommand(const QFileInfo& executable, const QStringList& arguments) {
    QStringList command{executable.absoluteFilePath()};
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--restart-wait")) {
            ++i;
            continue;
        }
        command << arguments[i];
    }
    return command;
}

}  // namespace

int main(int argc, char** argv) {
    // Without TZ the C library checks /etc/localtime on every local-time conversion, which
    // dominates the cost of streaming date columns.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    int exitCode = -1;
    const Options options = parseOptions(arguments, &exitCode);
    if (exitCode >= 0) return exitCode;

    const QFileInfo executable = executableFile(arguments);
    const QString programFolder = QDir(options.home.isEmpty() ? executable.absolutePath() : options.home).absolutePath();
    const QString baseName = executable.completeBaseName();
    const QString job = options.initDatabase ? QStringLiteral("--init-database")
                        : options.renderTickets ? QStringLiteral("--render-tickets")
                                                : QString();
    // With a display the console window opens over the core; without one the server runs
    // headless on Qt's offscreen platform, which still lays out and renders page tickets.
    const bool window = !options.headless && job.isEmpty() && displayAvailable();

    // Start-up failures end the program with one line on standard error and their own status.
    if (const QString problem = programFolderProblem(programFolder); !problem.isEmpty())
        return endAtStart(kExitFolderNotWritable, problem);
    // A restarted copy lets the ending instance leave the program folder first.
    if (options.restartWaitSeconds > 0) QThread::sleep(options.restartWaitSeconds);
    // A second instance on the same program folder ends at once: silently with the window,
    // saying so headless (a service manager's log shows why). A one-off job does not run
    // beside the server: rendering draws numbers and --init-database writes the schema.
    QLockFile instanceLock(QDir(programFolder).filePath(baseName + QStringLiteral(".lock")));
    if (!instanceLock.tryLock(0)) {
        const bool held = instanceLock.error() == QLockFile::LockFailedError;
        if (held && window) return kExitAlreadyRunning;
        return endAtStart(held ? kExitAlreadyRunning : kExitFolderNotWritable, lockProblem(instanceLock, programFolder, job));
    }
    const QString installFolder = findInstallFolder(executable.absolutePath());
    if (const QString problem = installFolderProblem(installFolder); !problem.isEmpty())
        return endAtStart(kExitInstallIncomplete, problem);

    if (!options.headless && job.isEmpty() && !window)
        std::fputs("tcpsrv: no display (DISPLAY and WAYLAND_DISPLAY are not set), running headless\n", stderr);
    if (!window && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(programFolder);

    ConfigSources sources;
    sources.programFolder = programFolder;
    sources.installFolder = installFolder;
    sources.baseName = baseName;
    sources.settingsFile = options.settingsFile.isEmpty()
                               ? QDir::home().filePath(QStringLiteral(".config/tcpsrv/settings.ini"))
                               : QFileInfo(options.settingsFile).absoluteFilePath();

    Console console;
    console.setEchoToStderr(!window && job.isEmpty());
    SettingsStore settings;
    const QString title = QCoreApplication::applicationName().isEmpty() ? baseName : QCoreApplication::applicationName();
    setLogTargets({QDir(programFolder).filePath(baseName + QStringLiteral(".LOG")),
                   QDir(programFolder).filePath(baseName + QStringLiteral(".ERR")), title, &console});
    std::shared_ptr<const ServerConfig> config = loadServerConfig(sources);
    trimLogFile(config->logFile);
    trimLogFile(config->errFile);
    makeOwnerOnlyPath(QDir(programFolder).filePath(QStringLiteral("LOG")));
    settings.open(config->settingsFile);
    if (const QString warning = iniEncodingWarning(config->iniFile); !warning.isEmpty())
        announce(Severity::Warning, QStringLiteral("PARAM"), warning);
    if (job.isEmpty() && !chineseFontInstalled())
        announce(Severity::Warning, QStringLiteral("START"),
                 missingChineseFontText() + QStringLiteral(" (") + missingChineseFontHint() + QLatin1Char(')'));

    if (options.renderTickets) return runRenderTickets(*config, settings, options.renderArgs);
    if (options.initDatabase) return runInitDatabase(*config, settings, options.initDemo);

    platform::Platform services = platform::systemPlatform(config->rebootCommand, config->powerOffCommand);
    if (!options.clockFile.isEmpty()) services.clock = platform::fileClock(QFileInfo(options.clockFile).absoluteFilePath());
    Runtime runtime(config, console, settings, std::move(services));
    runtime.state().setDebugLogging(options.debugLog);
    InitForm(runtime, options.startDelaySeconds);

    // The journal outlives the ticket output, whose spool sync thread marks orders done in it.
    IntakeRecovery intake(runtime, dispatchTable());  // outlives the service's workers
    TicketOutput tickets(runtime);
    Service service(runtime, dispatchTable());
    service.setRetryInterval(options.retrySeconds * 1000);
    if (options.exitOnListenFailure)
        // For a service manager that starts the program again; the retry armed meanwhile never runs.
        QObject::connect(&service, &Service::listenFailed, &app, [] { QCoreApplication::exit(kExitListenFailed); });
    // The tickets an earlier run left go first, so the replayed requests' tickets follow them.
    service.setBeforeListening([&intake, &tickets](const auto& snapshot) {
        tickets.resume(snapshot);
        intake.recover(snapshot);
    });
    ServerLifecycle lifecycle(runtime, service, restartCommand(executable, arguments),
                              [&tickets](int timeoutMs) { return tickets.drain(timeoutMs); });
    runtime.setLifecycle(&lifecycle);

    DailyTasksTimer dailyTasks(runtime);
    QObject::connect(&service, &Service::startedListening, &dailyTasks, &DailyTasksTimer::start);

    std::unique_ptr<ConsoleFace> face;
    if (window) {
        face = std::make_unique<ConsoleFace>(runtime, service, lifecycle, &tickets.board());
        QObject::connect(&lifecycle, &ServerLifecycle::ending, face.get(), [&face] { face->ending(); });
        face->showAtStart();
    }

    service.scheduleStart(options.startDelaySeconds);
    watchSignals([&lifecycle] { lifecycle.stop(StopReason::Terminate); },
                 [&runtime, sources] {
                     // The INI file is read again; the port and the slots change at the next service start.
                     runtime.setConfig(loadServerConfig(sources));
                     runtime.settings().reload();
                     WriteFGLog(QStringLiteral("PARAM"), QStringLiteral("settings reloaded"));
                     WriteLog(QStringLiteral("settings reloaded (SIGHUP)"));
                 });
    const int status = app.exec();
    runtime.setLifecycle(nullptr);
    return status;
}
