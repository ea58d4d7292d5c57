#pragma once
#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include "qstring_printer.h"

// A blocking protocol client for tests: Big5 on the wire, requests ended by character 3.
class WireClient {
public:
    bool connectTo(int port, int timeoutMs = 5000);
    // Connects from another loopback address (127.0.0.2 ...), as a second machine would.
    bool connectFrom(const QString& sourceAddress, int port, int timeoutMs = 5000);
    void close();
    bool isConnected() const;

    void sendRaw(const QByteArray& bytes);
    // Encodes text to Big5 and appends the terminator.
    void send(const QString& request);
    // Bytes up to and including the next terminator; empty on time-out.
    QByteArray readRawReply(int timeoutMs = 10000);
    // The next reply decoded, without its terminator; empty on time-out.
    QString readReply(int timeoutMs = 10000);
    // send + readReply.
    QString request(const QString& request, int timeoutMs = 10000);
    // True when nothing arrives within waitMs.
    bool silentFor(int waitMs);
    // True when the server closed the connection within waitMs.
    bool waitClosed(int waitMs = 5000);
    // "VQ35TCPCNT00" & password; returns the reply.
    QString login(const QString& password = QStringLiteral("4826"), const QString& apid = QStringLiteral("VQ35"));

    QTcpSocket& socket() { return socket_; }

private:
    QTcpSocket socket_;
    QByteArray buffer_;
};
