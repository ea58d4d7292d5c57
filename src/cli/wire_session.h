#pragma once
#include <QByteArray>
#include <QString>
#include <QTcpSocket>

namespace tcpsrv::cli {

// A blocking connection to the server: requests are encoded to Big5 and ended by the
// terminator (character 3); replies are cut at the terminator and decoded.
class WireSession {
public:
    bool connectTo(const QString& host, int port, int timeoutMs, QString* error);
    void send(const QString& request);
    // The next reply without its terminator. False on time-out or a closed connection.
    bool readReply(int timeoutMs, QString* reply);
    bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    QString errorText() const { return socket_.errorString(); }

private:
    QTcpSocket socket_;
    QByteArray buffer_;
};

}  // namespace tcpsrv::cli
