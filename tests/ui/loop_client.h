#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include "temp_home.h"

// A protocol client for a server that runs in the test's own thread: instead of blocking,
// it lets the event loop run (the server's and its own events) until its reply is there.
class LoopClient {
public:
    bool connectTo(int port) {
        socket_.connectToHost(QHostAddress::LocalHost, quint16(port));
        return spinUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const QString& request) { socket_.write(toBig5(request) + QByteArray(1, '\x03')); }
    // The next reply without its terminator; empty when none comes within the wait.
    QString readReply(int waitMs = 10000) {
        spinUntil([this] { return take(), buffer_.contains('\x03'); }, waitMs);
        const qsizetype end = buffer_.indexOf('\x03');
        if (end < 0) return {};
        const QByteArray reply = buffer_.left(end);
        buffer_.remove(0, end + 1);
        return fromBig5(reply);
    }
    QString request(const QString& request) {
        send(request);
        return readReply();
    }
    // Everything received until the server closed the connection.
    QByteArray receivedUntilClosed(int waitMs = 10000) {
        spinUntil([this] { return take(), socket_.state() == QAbstractSocket::UnconnectedState; }, waitMs);
        take();
        return std::exchange(buffer_, {});
    }

private:
    void take() { buffer_ += socket_.readAll(); }
    template <typename Done>
    bool spinUntil(Done done, int waitMs = 10000) {
        QDeadlineTimer deadline(waitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    QTcpSocket socket_;
    QByteArray buffer_;
};
