/*
 * Turns the command line into an Options value. parseOptions walks the arguments from the second
 * one, sets flags, and takes the following argument as the value of options that need one. --help
 * and --version print and stop at once. An unknown option, or a missing or bad value, prints the
 * error and the usage text and sets the usage status. exitCode stays -1 only when parsing
 * succeeded and the caller should go on to run.
 */
#include "app/options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include "app/exit_status.h"
#include "core/server_config.h"

namespace tcpsrv {
namespace {

// Shared by --help and every error message, so it has to list the same options the parser below
// accepts.
const char* kUsage =
    "Usage: tcpsrv [options]\n"
    "The communication server of the restaurant point-of-sale system.\n"
    "Without options the folder of the executable is the program folder, the console starts\n"
    "minimised and the service starts 60 seconds later.\n\n"
    "Options:\n"
    "  --home DIR          folder that plays the program folder (INI file, logs, LOG/, data/)\n"
    "  --headless          no window and no tray; the console log goes to standard error\n"
    "  --start-delay SEC   seconds before the service starts (0: at once; default 60)\n"
    "  --settings FILE     the per-user settings store (default ~/.config/tcpsrv/settings.ini)\n"
    "  --debug             debug log mode: log every received packet and request\n"
    "  --restart-wait SEC  wait before taking the program folder (used when the program restarts itself)\n"
    "  --exit-on-listen-failure\n"
    "                      end with status 6 when the port cannot be listened on, instead of\n"
    "                      retrying (for a service manager that starts the program again)\n"
    "  --retry-seconds SEC seconds between start attempts while the main database cannot be\n"
    "                      opened or the port cannot be listened on (default 30)\n"
    "  --clock-file FILE   for tests: the server's time is read from FILE (yyyy-MM-dd HH:mm:ss);\n"
    "                      the system time while FILE is missing\n"
    "  --init-database [--demo]\n"
    "                      create the tables (and the demo restaurant) in the database GCNT names,\n"
    "                      then end (status 0; 1 when the database already holds them or fails)\n"
    "  --render-tickets ORDERPID ORDERTIME OUTDIR\n"
    "                      write one PNG per page of every ticket the order batch would print\n"
    "  --layout-text       with --render-tickets: a text file of the laid-out items beside each PNG\n"
    "  --help              show this text\n"
    "  --version           show the version\n\n";

}  // namespace

Options parseOptions(const QStringList& args, int* exitCode) {
    Options o;
    bool layoutText = false;
    *exitCode = -1;
    // Captures `o` by reference and returns a copy of it as it stands, so a failed parse still
    // hands back the options read so far, together with kExitUsage.
    auto fail = [&](const QString& message) {
        std::fprintf(stderr, "tcpsrv: error: %s\n%s", qPrintable(message), kUsage);
        *exitCode = kExitUsage;
        return o;
    };
    // args[0] is skipped, so scanning starts at index 1.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Consumes the next argument by advancing `i`, so the loop's ++i lands on the option after
        // the value. "--home /srv --headless" reads /srv as the folder, then sees --headless. The
        // value is taken as it is, even when it starts with "--": "--home --headless" makes the
        // home "--headless".
        auto value = [&](QString* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        // Help and version return before the rest of the line is looked at, so later arguments are
        // never checked, not even bad ones.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            std::fputs(kExitStatusHelp, stdout);
            *exitCode = kExitOk;
            return o;
        } else if (a == QLatin1String("--version")) {
            std::printf("tcpsrv %s\n", kVersionText);
            *exitCode = kExitOk;
            return o;
        } else if (a == QLatin1String("--headless")) {
            o.headless = true;
        } else if (a == QLatin1String("--debug")) {
            o.debugLog = true;
        } else if (a == QLatin1String("--home")) {
            if (!value(&o.home)) return fail(QStringLiteral("--home needs a folder"));
        } else if (a == QLatin1String("--settings")) {
            if (!value(&o.settingsFile)) return fail(QStringLiteral("--settings needs a file"));
        } else if (a == QLatin1String("--start-delay")) {
            QString text;
            bool ok = false;
            // The comma expression stores the number before `ok` is tested. "abc" fails the parse,
            // "-5" fails the range check, and "0" is accepted, which means start at once.
            if (!value(&text) || (o.startDelaySeconds = text.toInt(&ok), !ok) || o.startDelaySeconds < 0)
                return fail(QStringLiteral("--start-delay needs a number of seconds"));
        } else if (a == QLatin1String("--restart-wait")) {
            QString text;
            bool ok = false;
            if (!value(&text) || (o.restartWaitSeconds = text.toInt(&ok), !ok) || o.restartWaitSeconds < 0)
                return fail(QStringLiteral("--restart-wait needs a number of seconds"));
        } else if (a == QLatin1String("--exit-on-listen-failure")) {
            o.exitOnListenFailure = true;
        } else if (a == QLatin1String("--retry-seconds")) {
            QString text;
            bool ok = false;
            // Unlike the other two numbers, zero is refused here: the smallest accepted value is
            // 1.
            if (!value(&text) || (o.retrySeconds = text.toInt(&ok), !ok) || o.retrySeconds < 1)
                return fail(QStringLiteral("--retry-seconds needs a number of seconds (1 or more)"));
        } else if (a == QLatin1String("--clock-file")) {
            if (!value(&o.clockFile)) return fail(QStringLiteral("--clock-file needs a file"));
        } else if (a == QLatin1String("--init-database")) {
            o.initDatabase = true;
        } else if (a == QLatin1String("--demo")) {
            // Recorded on its own; nothing here rejects --demo when --init-database is absent.
            o.initDemo = true;
        } else if (a == QLatin1String("--render-tickets")) {
            // The three values must exist after the option. With i = 1, index 4 must be valid, so
            // args needs at least 5 entries.
            if (i + 3 >= args.size()) return fail(QStringLiteral("--render-tickets needs ORDERPID ORDERTIME OUTDIR"));
            o.renderTickets = true;
            o.renderArgs = args.mid(i + 1, 3);
            // Skips the three consumed values; the loop's ++i then moves past OUTDIR.
            i += 3;
        } else if (a == QLatin1String("--layout-text")) {
            // Only remembered here, so --layout-text works on either side of --render-tickets.
            layoutText = true;
        } else {
            return fail(QStringLiteral("unknown option ") + a);
        }
    }
    // Appended as a fourth element, which is how runRenderTickets recognises it; without
    // --render-tickets the flag is silently dropped.
    if (layoutText && o.renderTickets)
        o.renderArgs << QStringLiteral("--layout-text");
    return o;
}

}  // namespace tcpsrv
