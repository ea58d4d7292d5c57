#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include "app/console_setup.h"
#include "app/dispatch_table.h"
#include "app/exit_signals.h"
#include "app/options.h"
#include "app/render_tickets.h"
#include "core/console.h"
#include "core/defaults_file.h"
#include "core/globals.h"
#include "core/init_global.h"
#include "core/settings_store.h"
#include "net/client_connection.h"
#include "net/service.h"

using namespace tcpsrv;

int main(int argc, char** argv) {
    // Without TZ the C library checks /etc/localtime on every local-time conversion, which
    // dominates the cost of streaming date columns.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    int exitCode = -1;
    const Options options = parseOptions(arguments, &exitCode);
    if (exitCode >= 0) return exitCode;

    // The executable's own path, read before Qt starts so that a second instance can end
    // without a sound.
    const QFileInfo executable(QFileInfo(QStringLiteral("/proc/self/exe")).exists()
                                   ? QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()
                                   : QFileInfo(arguments.value(0)).absoluteFilePath());
    const QString programFolder = QDir(options.home.isEmpty() ? executable.absolutePath() : options.home).absolutePath();
    QDir().mkpath(programFolder);
    const QString baseName = executable.completeBaseName();

    // A second instance on the same program folder ends at once, silently.
    QLockFile instanceLock(QDir(programFolder).filePath(baseName + QStringLiteral(".lock")));
    if (!instanceLock.tryLock(0)) return 0;

    // The console window is not part of this build: without a display the server runs on
    // Qt's offscreen platform, which still lays out and renders page tickets.
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if ((options.headless || options.renderTickets || noDisplay) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QDir::setCurrent(programFolder);
    AppGlobals& g = globals();
    g.programFolder = programFolder;
    g.baseName = baseName;
    g.settingsFile = options.settingsFile.isEmpty()
                         ? QDir::home().filePath(QStringLiteral(".config/tcpsrv/settings.ini"))
                         : QFileInfo(options.settingsFile).absoluteFilePath();
    loadDefaultsFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tcpsrv.defaults")));
    settings().open(g.settingsFile);
    InitGlobal(baseName + QStringLiteral(".INI"), programFolder);
    QDir(programFolder).mkpath(QStringLiteral("LOG"));

    if (options.renderTickets) return runRenderTickets(programFolder, options.renderArgs);

    console().setEchoToStderr(true);
    setDebugLogging(options.debugLog);
    InitForm(options.startDelaySeconds);
    installDispatchTable();

    Service service;
    service.scheduleStart(options.startDelaySeconds);
    watchExitSignals([&service] {
        service.broadcast(closingNotice());
        saveConnectionPassword();
        QCoreApplication::quit();
    });
    return app.exec();
}
