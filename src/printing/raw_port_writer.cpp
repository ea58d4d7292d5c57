#include "printing/raw_port_writer.h"

#include <QFile>
#include <QTcpSocket>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include "core/logs.h"
#include "core/server_state.h"

namespace tcpsrv {

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kWriteTimeoutMs = 10000;

// One open raw port: a device or file descriptor, or a connection to a network printer.
class RawPort {
public:
    explicit RawPort(const PortDestination& d) : d_(d) {}
    ~RawPort() { close(); }

    bool open(QString* error) {
        if (d_.kind == PortDestination::Kind::Tcp) {
            socket_ = std::make_unique<QTcpSocket>();
            socket_->connectToHost(d_.host, d_.port);
            if (socket_->waitForConnected(kConnectTimeoutMs)) return true;
            *error = socket_->errorString();
            return false;
        }
        if (d_.kind == PortDestination::Kind::None) {
            *error = QStringLiteral("no destination");
            return false;
        }
        int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC;
        if (d_.kind == PortDestination::Kind::File) flags |= O_CREAT;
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
            while (socket_->bytesToWrite() > 0) {
                if (!socket_->waitForBytesWritten(kWriteTimeoutMs)) {
                    *error = socket_->errorString();
                    return false;
                }
            }
            return true;
        }
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0) {
                if (errno == EINTR) continue;
                *error = QString::fromLocal8Bit(std::strerror(errno));
                return false;
            }
            done += n;
        }
        return true;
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

private:
    PortDestination d_;
    int fd_ = -1;
    std::unique_ptr<QTcpSocket> socket_;
};

void report(const RawTicket& ticket, const QString& status, const QString& reason) {
    serverState().setStatusMsg(status);
    DispElaMsg(status);
    WriteLog(status + QStringLiteral(" (") + reason + QLatin1Char(')'));
    ErrLog(ticket.procedure, Failure{1, status + QStringLiteral(" ") + reason});
}

}  // namespace

bool writeRawTicket(const PortDestination& destination, const RawTicket& ticket, int initWaitMs) {
    RawPort port(destination);
    QString error;
    if (!port.open(&error)) {
        report(ticket, QStringLiteral("連接埠無法使用:") + ticket.port, error);
        return false;
    }
    bool ok = port.write(ticket.init, &error);
    if (ok && initWaitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(initWaitMs));
    ok = ok && port.write(ticket.body, &error);
    port.close();
    if (!ok) report(ticket, QStringLiteral("列印錯誤-> ") + ticket.port, error);
    return ok;
}

}  // namespace tcpsrv
