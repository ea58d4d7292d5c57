#pragma once
#include <QString>
#include <QStringList>

namespace tcpsrv {

struct Options {
    QString home;            // the folder that plays the program folder
    bool headless = false;
    int startDelaySeconds = 60;
    QString settingsFile;
    bool debugLog = false;
    bool renderTickets = false;
    bool initDatabase = false;  // --init-database: create the tables, then end
    bool initDemo = false;      // --demo: with the demo restaurant
    QStringList renderArgs;  // ORDERPID ORDERTIME OUTDIR
    int restartWaitSeconds = 0;  // a restarted copy waits this long before taking the program folder
    QString clockFile;           // tests: the time is read from this file
    bool exitOnListenFailure = false;  // end with kExitListenFailed instead of retrying the port
    int retrySeconds = 30;             // between start attempts while the database or the port fails
};

// Parses the command line; on --help, --version or an error it prints and sets exitCode
// (app/exit_status.h).
Options parseOptions(const QStringList& arguments, int* exitCode);

}  // namespace tcpsrv
