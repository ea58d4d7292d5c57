#pragma once
#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTcpServer>
#include <memory>

namespace tcpsrv {

// The listening socket of the service. Hands each accepted connection on as a descriptor
// (non-blocking, replies sent without delay) for an IoLoop to serve. Keeps a long queue of
// connections waiting to be accepted, so a crowd of terminals connecting at once is not
// sent into SYN retries. When accepting fails for want of resources (the descriptor limit)
// it pauses and tries again a little later instead of spinning, and says so once.
class Listener : public QObject {
    Q_OBJECT
public:
    static constexpr int kBacklog = 1024;
    static constexpr int kRetryAcceptMs = 500;
    static constexpr int kAcceptsPerWakeUp = 64;  // the event thread keeps turning under a flood

    explicit Listener(QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    bool isListening() const { return server_.isListening(); }
    void close();
    QString errorString() const { return server_.errorString(); }

signals:
    void accepted(int fd, const QString& peerAddress);

private:
    void acceptPending();
    void pause(int error);

    QTcpServer server_;  // binds and listens; the accepting is done here
    std::unique_ptr<QSocketNotifier> notifier_;
    bool failing_ = false;  // accepting has failed since the last connection was taken
};

}  // namespace tcpsrv
