#include "cli/wire_session.h"

#include <QDeadlineTimer>
#include <algorithm>
#include "core/text_codec.h"

namespace tcpsrv::cli {

bool WireSession::connectTo(const QString& host, int port, int timeoutMs, QString* error) {
    socket_.connectToHost(host, quint16(port));
    if (socket_.waitForConnected(timeoutMs)) return true;
    *error = socket_.errorString();
    return false;
}

void WireSession::send(const QString& request) {
    socket_.write(encodeBig5(request) + char(3));
    socket_.flush();
}

bool WireSession::readReply(int timeoutMs, QString* reply) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const qsizetype end = buffer_.indexOf(char(3));
        if (end >= 0) {
            *reply = decodeBig5(QByteArrayView(buffer_).first(end));
            buffer_.remove(0, end + 1);
            return true;
        }
        if (deadline.hasExpired()) return false;
        if (!socket_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            buffer_ += socket_.readAll();
            if (buffer_.contains(char(3))) continue;
            return false;
        }
        buffer_ += socket_.readAll();
    }
}

}  // namespace tcpsrv::cli
