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
    while (timer.elapsed() < waitMs) {
        if (process_.state() == QProcess::NotRunning) return false;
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
    return launch(extraArgs, port) && waitListening(waitMs);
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
