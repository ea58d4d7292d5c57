#pragma once

namespace tcpsrv {

// The exit statuses of the program, in one place: `--help` and the README list them.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1,             // --init-database or --render-tickets refused or failed
    kExitUsage = 2,              // an unknown option or a missing value
    kExitFolderNotWritable = 3,  // the program folder cannot be created or written
    kExitAlreadyRunning = 4,     // another instance holds the program folder (headless start,
                                 // --init-database, --render-tickets)
    kExitInstallIncomplete = 5,  // the database scripts folder or the defaults file is missing
    kExitListenFailed = 6,       // --exit-on-listen-failure: the port cannot be listened on
    kExitRestart = 75,           // a restart was asked for (RSTART, the daily restart)
};

// The table printed by --help.
inline constexpr const char* kExitStatusHelp =
    "Exit status:\n"
    "  0   normal end (exit, SIGTERM, SIGINT)\n"
    "  1   --init-database or --render-tickets refused or failed\n"
    "  2   wrong command line\n"
    "  3   the program folder cannot be created or written\n"
    "  4   another tcpsrv runs on the program folder (headless, --init-database, --render-tickets)\n"
    "  5   the database scripts folder or the defaults file is missing (incomplete installation)\n"
    "  6   the port cannot be listened on and --exit-on-listen-failure was given\n"
    "  75  restart asked for (RSTART, the daily restart): a service manager starts the program again\n";

}  // namespace tcpsrv
