#include "net/client_connection.h"

#include <QCoreApplication>
#include <QMetaObject>
#include "core/logs.h"
#include "core/text_codec.h"
#include "net/dispatcher.h"
#include "net/envelope.h"

namespace tcpsrv {

ClientConnection::ClientConnection(int slot, QTcpSocket* socket, QThreadPool& workers, Runtime& runtime,
                                   DispatchTable table, std::shared_ptr<LoginThrottle> throttle, QObject* parent)
    : QObject(parent), socket_(socket), workers_(workers), runtime_(runtime), table_(table), throttle_(std::move(throttle)) {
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
    // A worker waiting for this client to read does not count against the pool.
    QThreadPool* pool = &workers;
    sink_->setWaitHooks([pool] { pool->releaseThread(); }, [pool] { pool->reserveThread(); });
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
    loginTimer_.setSingleShot(true);
    connect(&loginTimer_, &QTimer::timeout, this, &ClientConnection::onLoginTimeout);
    loginTimer_.start(std::chrono::seconds(runtime.config()->loginTimeoutSeconds));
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
        queue_.clear();
        closeWithLog(QStringLiteral("request over 16 MiB without terminator, connection closed"));
        return;
    }
    runNext();
}

ClientConnection::RequestKind ClientConnection::kindOf(const QByteArray& raw) {
    // The system code and the type are the first ten characters: at most twenty bytes.
    const Envelope env = Envelope::split(decodeBig5(raw.left(24)));
    if (env.type.toUpper() != QLatin1String("TCPCNT")) return RequestKind::Other;
    return env.systemCode == QLatin1String("ECHO") ? RequestKind::Echo : RequestKind::Login;
}

void ClientConnection::runNext() {
    if (busy_ || queue_.empty() || closed_) return;
    busy_ = true;
    QByteArray raw = std::move(queue_.front());
    queue_.pop_front();
    const RequestKind kind = kindOf(raw);
    if (kind == RequestKind::Login) {
        const LoginThrottle::Admission admission =
            throttle_->admit(peerAddress(), std::chrono::steady_clock::now(), runtime_.platform().clock->now());
        if (admission.firstOfPeriod) {
            const QString text = QStringLiteral("wrong connection passwords, further logins from this address are slowed");
            WriteFGLog(peerAddress(), text);
            WriteLog(peerAddress() + QLatin1Char(' ') + text);
        }
        if (admission.delay.count() > 0) {
            // The attempt waits on a timer; no worker is held meanwhile.
            QTimer::singleShot(admission.delay, this, [this, raw = std::move(raw), kind]() mutable {
                dispatch(std::move(raw), kind);
            });
            return;
        }
    }
    dispatch(std::move(raw), kind);
}

void ClientConnection::dispatch(QByteArray raw, RequestKind kind) {
    if (closed_) return;
    QPointer<ClientConnection> self = this;
    std::shared_ptr<ConnectionState> state = state_;
    std::shared_ptr<LoginThrottle> throttle = throttle_;
    Runtime* runtime = &runtime_;
    const DispatchTable table = table_;
    workers_.start([self, state, throttle, runtime, table, kind, raw = std::move(raw)] {
        const QString request = decodeBig5(raw);
        if (runtime->state().debugLogging())
            WriteFGLog(state->label(), QStringLiteral("GetMSG(") + QString::number(request.size()) + QStringLiteral("):") +
                                                requestForLog(request));
        QString result, reason;
        if (!ExecMsg(request, result, *state, *runtime, table, &reason))
            WriteFGLog(state->label(), QStringLiteral("GetMsg Error(SendData):") + result, Severity::Error, reason);
        // Counted here, so an attempt counts even when its client has gone meanwhile.
        bool loggedIn = kind == RequestKind::Echo;
        if (kind == RequestKind::Login) {
            loggedIn = state->login().loggedIn;
            throttle->record(state->peerAddress(), loggedIn);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, loggedIn] {
                if (self) self->requestDone(loggedIn);
            },
            Qt::QueuedConnection);
    });
}

void ClientConnection::requestDone(bool loggedIn) {
    busy_ = false;
    if (loggedIn && !loggedInOnce_) {
        loggedInOnce_ = true;
        loginTimer_.stop();
    }
    if (loginTimeoutPassed_ && !loggedInOnce_) {
        onLoginTimeout();
        return;
    }
    runNext();
}

// A connection that never logged in gives its slot back after the login time-out. A request
// still running (a login that waits its turn) decides first.
void ClientConnection::onLoginTimeout() {
    if (closed_ || loggedInOnce_) return;
    if (busy_) {
        loginTimeoutPassed_ = true;
        return;
    }
    closeWithLog(QStringLiteral("not logged in within %1 s, connection closed").arg(runtime_.config()->loginTimeoutSeconds));
}

void ClientConnection::closeWithLog(const QString& text) {
    WriteFGLog(label(), text);
    WriteLog(label() + QLatin1Char(' ') + text);
    if (socket_) socket_->abort();
    onDisconnected();
}

// The client took none of its reply for the write time-out: its worker has given up, and
// the connection ends so the slot is free again.
void ClientConnection::onStalled() {
    if (closed_) return;
    closeWithLog(QStringLiteral("reply not taken for %1 s, connection closed").arg(runtime_.config()->writeTimeoutSeconds));
}

void ClientConnection::onDisconnected() {
    if (closed_) return;
    closed_ = true;
    loginTimer_.stop();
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
