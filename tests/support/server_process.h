#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include "temp_home.h"

// The real tcpsrv, started headless on a free port in a TempHome.
class ServerProcess {
public:
    explicit ServerProcess(TempHome& home) : home_(home) {}
    ~ServerProcess() { stop(); }

    // Writes PORTNO (a free port) into the INI file unless `port` is given, starts
    // `tcpsrv --home <home> --headless --start-delay 0 --settings <home>/settings.ini`
    // and waits until the server says it listens and the port accepts connections (or the
    // process ends). A free port another test took first is replaced by a new one.
    bool start(const QStringList& extraArgs = {}, int port = 0, int waitMs = 20000);
    // Starts without waiting for the port (for servers that are expected not to listen).
    bool launch(const QStringList& extraArgs = {}, int port = 0);
    bool waitListening(int waitMs);
    void stop();
    int port() const { return port_; }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    QString errorOutput();  // standard error so far (console rows in headless mode)
    // Waits until standard error holds text; false after waitMs or when the process ended without it.
    bool waitForErrorOutput(const QString& text, int waitMs = 15000);
    QProcess& process() { return process_; }

    static int freePort();

private:
    TempHome& home_;
    QProcess process_;
    int port_ = 0;
    QByteArray stderr_;
    bool launched_ = false;
    qsizetype launchedAt_ = 0;  // where the current run's standard error begins in stderr_
};
