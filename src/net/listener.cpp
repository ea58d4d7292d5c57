#include "net/listener.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <QHostAddress>
#include <QTimer>
#include "core/logs.h"

namespace tcpsrv {

Listener::Listener(QObject* parent) : QTcpServer(parent) {
    setListenBacklogSize(kBacklog);
    connect(this, &QTcpServer::acceptError, this, &Listener::onAcceptError);
}

void Listener::incomingConnection(qintptr descriptor) {
    const int fd = int(descriptor);
    failing_ = false;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Replies leave at once: a terminal that sends its next request behind an order would
    // otherwise wait for the delayed acknowledgement of the reply.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    QString peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        peer = QHostAddress(reinterpret_cast<const sockaddr*>(&address)).toString();
    if (peer.startsWith(QLatin1String("::ffff:"))) peer = peer.mid(7);
    emit accepted(fd, peer);
}

// The server socket stops accepting after a failure; it is resumed after a pause, so a
// process out of descriptors neither spins nor stays deaf once descriptors are free again.
void Listener::onAcceptError(QAbstractSocket::SocketError error) {
    if (!failing_) {
        failing_ = true;
        const QString text = QStringLiteral("cannot accept connections: ") + errorString() +
                             (error == QAbstractSocket::SocketResourceError
                                  ? QStringLiteral(" (descriptor limit); new connections wait")
                                  : QString());
        WriteFGLog(QStringLiteral("要求連線"), text);
        WriteLog(text);
    }
    QTimer::singleShot(kRetryAcceptMs, this, [this] {
        if (isListening()) resumeAccepting();
    });
}

}  // namespace tcpsrv
