#pragma once
#include <QString>
#include <QTcpServer>

namespace tcpsrv {

// The listening socket of the service. Hands each accepted connection on as a descriptor
// (non-blocking, replies sent without delay) for an IoLoop to serve. Keeps a long queue of
// connections waiting to be accepted, so a crowd of terminals connecting at once is not
// sent into SYN retries. When accepting fails, at the descriptor limit for instance, it
// pauses and tries again a little later instead of spinning, and says so once.
class Listener : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int kBacklog = 1024;
    static constexpr int kRetryAcceptMs = 500;

    explicit Listener(QObject* parent = nullptr);

signals:
    void accepted(int fd, const QString& peerAddress);

protected:
    void incomingConnection(qintptr fd) override;

private:
    void onAcceptError(QAbstractSocket::SocketError error);
    bool failing_ = false;  // accepting has failed since the last connection was taken
};

}  // namespace tcpsrv
