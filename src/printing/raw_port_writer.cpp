#include "printing/raw_port_writer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include "core/logs.h"
#include "core/server_state.h"

namespace tcpsrv {

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kWriteTimeoutMs = 10000;

// One open raw port: a device or file descriptor, or a connection to a network printer.
constexpr int kSliceMs = 100;

class RawPort {
public:
    // `cancelled` (may be empty) ends a connect or a stalled write early: the program is ending.
    RawPort(const PortDestination& d, const std::function<bool()>& cancelled) : d_(d), cancelled_(cancelled) {}
    ~RawPort() { close(); }

    bool open(QString* error) {
        if (d_.kind == PortDestination::Kind::Tcp) {
            socket_ = std::make_unique<QTcpSocket>();
            socket_->connectToHost(d_.host, d_.port);
            QDeadlineTimer deadline(kConnectTimeoutMs);
            while (!socket_->waitForConnected(kSliceMs)) {
                if (socket_->state() == QAbstractSocket::UnconnectedState || deadline.hasExpired() || isCancelled()) {
                    *error = socket_->error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("connect timed out")
                                                                                     : socket_->errorString();
                    return false;
                }
            }
            return true;
        }
        if (d_.kind == PortDestination::Kind::None) {
            *error = QStringLiteral("no destination");
            return false;
        }
        // A device is written without blocking, so a printer that takes nothing cannot hold
        // its delivery worker (and the end of the program) for ever.
        int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC;
        flags |= d_.kind == PortDestination::Kind::File ? O_CREAT : O_NONBLOCK;
        fd_ = ::open(QFile::encodeName(d_.path).constData(), flags, 0644);
        if (fd_ >= 0) return true;
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }

    bool write(const QByteArray& bytes, QString* error) {
        if (socket_) {
            if (socket_->write(bytes) != bytes.size()) {
                *error = socket_->errorString();
                return false;
            }
            QDeadlineTimer stalled(kWriteTimeoutMs);
            while (socket_->bytesToWrite() > 0) {
                const qint64 before = socket_->bytesToWrite();
                if (!socket_->waitForBytesWritten(kSliceMs)) {
                    if (socket_->state() != QAbstractSocket::ConnectedState) {
                        *error = socket_->errorString();
                        return false;
                    }
                    if (stalled.hasExpired() || isCancelled()) {
                        *error = QStringLiteral("write timed out");
                        return false;
                    }
                }
                if (socket_->bytesToWrite() < before) stalled.setRemainingTime(kWriteTimeoutMs);
            }
            // A printer that dropped the connection during the write did not take the ticket.
            return socket_->state() == QAbstractSocket::ConnectedState;
        }
        qsizetype done = 0;
        QDeadlineTimer stalled(kWriteTimeoutMs);
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    if (!waitWritable(stalled, error)) return false;
                    continue;
                }
                *error = QString::fromLocal8Bit(std::strerror(errno));
                return false;
            }
            done += n;
            stalled.setRemainingTime(kWriteTimeoutMs);
        }
        return true;
    }

    // A device that takes nothing now: waits a moment for it (some drivers report a printer
    // that is not ready as writable, so the wait is never shorter than a few milliseconds);
    // false with `error` once it has taken nothing for kWriteTimeoutMs.
    bool waitWritable(const QDeadlineTimer& stalled, QString* error) {
        if (stalled.hasExpired() || isCancelled()) {
            *error = QStringLiteral("write timed out");
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, int(std::min<qint64>(stalled.remainingTime(), 100))) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
    }

    // A file destination holds the ticket only once it is on disk: a ticket leaves the spool
    // after this, so a crash of the machine cannot lose it in between.
    bool sync(QString* error) {
        if (d_.kind != PortDestination::Kind::File || fd_ < 0 || ::fdatasync(fd_) == 0) return true;
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }

    void close() {
        if (socket_) {
            socket_->disconnectFromHost();
            if (socket_->state() != QAbstractSocket::UnconnectedState) socket_->waitForDisconnected(1000);
            socket_.reset();
        }
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    bool isCancelled() const { return cancelled_ && cancelled_(); }

private:
    PortDestination d_;
    const std::function<bool()>& cancelled_;
    int fd_ = -1;
    std::unique_ptr<QTcpSocket> socket_;
};

}  // namespace

void reportRawTicketFailure(const RawTicket& ticket, ServerState& state, const QString& status, const QString& reason) {
    state.statusMsg.set(status);
    DispElaMsg(status, 2, reason);
    WriteLog(status + QStringLiteral(" (") + reason + QLatin1Char(')'));
    ErrLog(ticket.procedure, Failure{1, status + QStringLiteral(" ") + reason});
}

bool tryWriteRawTicket(const RawTicket& ticket, QString* status, QString* reason,
                       const std::function<bool()>& cancelled) {
    RawPort port(ticket.port.destination, cancelled);
    if (!port.open(reason)) {
        *status = QStringLiteral("連接埠無法使用:") + ticket.port.name;
        return false;
    }
    bool ok = port.write(ticket.init, reason);
    const int initWaitMs = ticket.port.initWaitMs;
    for (QDeadlineTimer wait(initWaitMs > 0 ? initWaitMs : 0); ok && !wait.hasExpired();)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(wait.remainingTime(), kSliceMs)));
    ok = ok && port.write(ticket.body, reason) && port.sync(reason);
    port.close();
    if (!ok) *status = QStringLiteral("列印錯誤-> ") + ticket.port.name;
    return ok;
}

bool writeRawTicket(const RawTicket& ticket, ServerState& state) {
    QString status, reason;
    if (tryWriteRawTicket(ticket, &status, &reason)) return true;
    reportRawTicketFailure(ticket, state, status, reason);
    return false;
}

}  // namespace tcpsrv
