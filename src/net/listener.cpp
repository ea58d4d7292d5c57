#include "net/listener.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <cerrno>
#include <cstring>
#include <QTimer>
#include "core/logs.h"

namespace tcpsrv {

Listener::Listener(QObject* parent) : QObject(parent) { server_.setListenBacklogSize(kBacklog); }

bool Listener::listen(const QHostAddress& address, quint16 port) {
    if (!server_.listen(address, port)) return false;
    // Qt's own accepting stays off: it neither backs off at the descriptor limit nor hands
    // out bare descriptors.
    server_.pauseAccepting();
    notifier_ = std::make_unique<QSocketNotifier>(server_.socketDescriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &Listener::acceptPending);
    return true;
}

void Listener::close() {
    notifier_.reset();
    server_.close();
}

void Listener::acceptPending() {
    if (!notifier_) return;
    const int listening = int(server_.socketDescriptor());
    for (int i = 0; i < kAcceptsPerWakeUp; ++i) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = accept4(listening, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;  // that client gave up
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            pause(errno);
            return;
        }
        failing_ = false;
        // Replies leave at once: a terminal that sends its next request behind an order would
        // otherwise wait for the delayed acknowledgement of the reply.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        QString peer = QHostAddress(reinterpret_cast<const sockaddr*>(&address)).toString();
        if (peer.startsWith(QLatin1String("::ffff:"))) peer = peer.mid(7);
        emit accepted(fd, peer);
        if (!notifier_) return;  // the service stopped meanwhile
    }
}

// The pending connections stay in the queue; they are taken when descriptors are free again.
void Listener::pause(int error) {
    notifier_->setEnabled(false);
    if (!failing_) {
        failing_ = true;
        QString text = QStringLiteral("cannot accept connections: ") + QString::fromLocal8Bit(std::strerror(error));
        if (error == EMFILE || error == ENFILE) text += QStringLiteral(" (descriptor limit); new connections wait");
        WriteFGLog(QStringLiteral("要求連線"), text);
        WriteLog(text);
    }
    QTimer::singleShot(kRetryAcceptMs, this, [this] {
        if (notifier_) notifier_->setEnabled(true);
    });
}

}  // namespace tcpsrv
