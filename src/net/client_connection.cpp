#include "net/client_connection.h"

#include <QCoreApplication>
#include <QMetaObject>
#include "core/logs.h"
#include "core/text_codec.h"
#include "net/dispatcher.h"
#include "net/envelope.h"

namespace tcpsrv {

ClientConnection::ClientConnection(int slot, QTcpSocket* socket, QThreadPool& workers, Runtime& runtime,
                                   DispatchTable table, QObject* parent)
    : QObject(parent), socket_(socket), workers_(workers), runtime_(runtime), table_(table) {
    socket->setParent(this);
    QPointer<QTcpSocket> target = socket;
    QPointer<ClientConnection> self = this;
    const std::chrono::seconds writeTimeout(runtime.config()->writeTimeoutSeconds);
    sink_ = std::make_shared<ReplySink>(
        [target](QByteArray bytes) {
            // Runs on a worker thread: the write itself happens on the socket's thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [target, bytes = std::move(bytes)] {
                    if (target && target->state() == QAbstractSocket::ConnectedState) target->write(bytes);
                },
                Qt::QueuedConnection);
        },
        writeTimeout,
        [self] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [self] {
                    if (self) self->onStalled();
                },
                Qt::QueuedConnection);
        });
    QString peer = socket->peerAddress().toString();
    if (peer.startsWith(QLatin1String("::ffff:"))) peer = peer.mid(7);
    state_ = std::make_shared<ConnectionState>(slot, peer, sink_);
    connect(socket, &QTcpSocket::readyRead, this, &ClientConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &ClientConnection::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError && socket_ &&
            socket_->state() != QAbstractSocket::ConnectedState)
            onDisconnected();
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [sink = sink_](qint64 n) { sink->bytesWritten(n); });
}

ClientConnection::~ClientConnection() { sink_->disconnected(); }

void ClientConnection::onReadyRead() {
    if (closed_ || !socket_) return;
    const QByteArray bytes = socket_->readAll();
    if (runtime_.state().debugLogging())
        WriteFGLog(label(), QStringLiteral("RecvByteTotal(") + QString::number(bytes.size()) + QLatin1Char(')'));
    framer_.append(bytes);
    while (auto request = framer_.next()) queue_.push_back(std::move(*request));
    if (framer_.overflowed()) {
        const QString text = QStringLiteral("request over 16 MiB without terminator, connection closed");
        WriteFGLog(label(), text);
        WriteLog(label() + QLatin1Char(' ') + text);
        queue_.clear();
        socket_->abort();
        onDisconnected();
        return;
    }
    runNext();
}

void ClientConnection::runNext() {
    if (busy_ || queue_.empty() || closed_) return;
    busy_ = true;
    QByteArray raw = std::move(queue_.front());
    queue_.pop_front();
    QPointer<ClientConnection> self = this;
    std::shared_ptr<ConnectionState> state = state_;
    Runtime* runtime = &runtime_;
    const DispatchTable table = table_;
    workers_.start([self, state, runtime, table, raw = std::move(raw)] {
        const QString request = decodeBig5(raw);
        if (runtime->state().debugLogging())
            WriteFGLog(state->label(), QStringLiteral("GetMSG(") + QString::number(request.size()) + QStringLiteral("):") +
                                                requestForLog(request));
        QString result;
        if (!ExecMsg(request, result, *state, *runtime, table))
            WriteFGLog(state->label(), QStringLiteral("GetMsg Error(SendData):") + result);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self] {
                if (self) self->requestDone();
            },
            Qt::QueuedConnection);
    });
}

void ClientConnection::requestDone() {
    busy_ = false;
    runNext();
}

// The client took none of its reply for the write time-out: its worker has given up, and
// the connection ends so the slot is free again.
void ClientConnection::onStalled() {
    if (closed_) return;
    const QString text = QStringLiteral("reply not taken for %1 s, connection closed").arg(runtime_.config()->writeTimeoutSeconds);
    WriteFGLog(label(), text);
    WriteLog(label() + QLatin1Char(' ') + text);
    if (socket_) socket_->abort();
    onDisconnected();
}

void ClientConnection::onDisconnected() {
    if (closed_) return;
    closed_ = true;
    queue_.clear();
    sink_->disconnected();
    emit disconnected(state_->slot());
}

void ClientConnection::sendNotice(const QString& text) {
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->write(encodeBig5(text));
        socket_->flush();
    }
}

void ClientConnection::shutdown() {
    closed_ = true;
    queue_.clear();
    sink_->disconnected();
    if (socket_) {
        socket_->disconnect(this);
        socket_->close();
    }
}

}  // namespace tcpsrv
