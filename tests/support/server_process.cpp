#include "server_process.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

int ServerProcess::freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool ServerProcess::launch(const QStringList& extraArgs, int port) {
    // What an earlier run wrote stays; the listening line is looked for in this run's only.
    if (launched_) errorOutput();
    launched_ = true;
    launchedAt_ = stderr_.size();
    port_ = port ? port : freePort();
    if (!port) home_.setIni(QStringLiteral("PARAM"), QStringLiteral("PORTNO"), QString::number(port_));
    QStringList args{QStringLiteral("--home"), home_.path(), QStringLiteral("--headless"),
                     QStringLiteral("--start-delay"), QStringLiteral("0"),
                     QStringLiteral("--settings"), home_.settingsPath()};
    args << extraArgs;
    process_.setProgram(QStringLiteral(TCPSRV_BINARY));
    process_.setArguments(args);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    return process_.waitForStarted(5000);
}

bool ServerProcess::waitListening(int waitMs) {
    QElapsedTimer timer;
    timer.start();
    // The server's own line, so that a server of another test on the same port does not count.
    const QByteArray listening = "Listening to port: " + QByteArray::number(port_);
    while (timer.elapsed() < waitMs) {
        if (process_.state() == QProcess::NotRunning) return false;
        errorOutput();
        if (stderr_.indexOf(listening, launchedAt_) < 0) {
            QThread::msleep(50);
            continue;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port_);
        if (probe.waitForConnected(200)) {
            probe.disconnectFromHost();
            // Give the server a moment to see the probe's close.
            QThread::msleep(50);
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

bool ServerProcess::start(const QStringList& extraArgs, int port, int waitMs) {
    // A port chosen here was free when it was chosen, but a test running beside this one may
    // take it before the server listens: the server is then started again on another one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!launch(extraArgs, port)) return false;
        if (waitListening(waitMs)) return true;
        if (port || stderr_.indexOf("cannot listen on port", launchedAt_) < 0) return false;
        stop();
    }
    return false;
}

void ServerProcess::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

QString ServerProcess::errorOutput() {
    // QProcess reads its pipes only while waiting; drain what the server has written so far.
    process_.setReadChannel(QProcess::StandardError);
    while (process_.state() == QProcess::Running && process_.waitForReadyRead(150)) stderr_ += process_.readAllStandardError();
    stderr_ += process_.readAllStandardError();
    return QString::fromUtf8(stderr_);
}

bool ServerProcess::waitForErrorOutput(const QString& text, int waitMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
        if (errorOutput().contains(text)) return true;
        if (!running()) return errorOutput().contains(text);
        QThread::msleep(20);
    }
    return false;
}
