/*
 * Blocking client that frames the protocol: requests are Big5 bytes followed by byte 3, and
 * replies are cut out of an internal buffer at each byte 3. Bytes after one reply stay in buffer_
 * for the next readRawReply, so replies that arrive together come back one per call; close()
 * discards them. All waiting uses the socket's blocking waitFor calls.
 */
#include "wire_client.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include "temp_home.h"

bool WireClient::connectTo(int port, int timeoutMs) {
    socket_.connectToHost(QHostAddress::LocalHost, port);
    return socket_.waitForConnected(timeoutMs);
}

bool WireClient::connectFrom(const QString& sourceAddress, int port, int timeoutMs) {
    // Binding the source address before connecting makes the server see the connection come from
    // that address. A failed bind returns false without trying to connect.
    if (!socket_.bind(QHostAddress(sourceAddress))) return false;
    return connectTo(port, timeoutMs);
}

void WireClient::close() {
    // abort() discards pending writes and closes at once.
    socket_.abort();
    buffer_.clear();
}

bool WireClient::isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

void WireClient::sendRaw(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.waitForBytesWritten(5000);
}

void WireClient::send(const QString& request) { sendRaw(toBig5(request) + QByteArray(1, '\x03')); }

QByteArray WireClient::readRawReply(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Buffered data is checked first, so a second reply that arrived with an earlier read
        // returns without waiting.
        const qsizetype end = buffer_.indexOf('\x03');
        if (end >= 0) {
            QByteArray reply = buffer_.left(end + 1);
            buffer_.remove(0, end + 1);
            return reply;
        }
        // The remaining time is recomputed each round: with a 10000 ms time-out and 9700 ms gone,
        // the next wait is at most 300 ms.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0) return {};
        if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(int(left))) {
            // After the peer closes, the last bytes are collected; a complete reply among them is
            // returned on the next round, otherwise the result is empty.
            if (socket_.state() != QAbstractSocket::ConnectedState) {
                buffer_ += socket_.readAll();
                if (buffer_.indexOf('\x03') < 0) return {};
            }
            continue;
        }
        buffer_ += socket_.readAll();
    }
}

QString WireClient::readReply(int timeoutMs) {
    QByteArray raw = readRawReply(timeoutMs);
    // The terminator is removed only when present.
    if (raw.endsWith('\x03')) raw.chop(1);
    return fromBig5(raw);
}

QString WireClient::request(const QString& request, int timeoutMs) {
    send(request);
    return readReply(timeoutMs);
}

bool WireClient::silentFor(int waitMs) {
    // An unread buffered reply counts as not silent.
    if (!buffer_.isEmpty()) return false;
    if (socket_.waitForReadyRead(waitMs)) return false;
    return socket_.bytesAvailable() == 0;
}

bool WireClient::waitClosed(int waitMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
        if (socket_.state() == QAbstractSocket::UnconnectedState) return true;
        // Reading while waiting keeps replies sent before the close available to readReply.
        if (socket_.waitForReadyRead(50)) buffer_ += socket_.readAll();
        else if (socket_.state() == QAbstractSocket::UnconnectedState) return true;
    }
    return socket_.state() == QAbstractSocket::UnconnectedState;
}

QString WireClient::login(const QString& password, const QString& apid) {
    // With the defaults, this sends "VQ35TCPCNT004826".
    return request(apid + QStringLiteral("TCPCNT00") + password);
}
