#include "net/reply_sink.h"

#include "core/text_codec.h"

namespace tcpsrv {

ReplySink::ReplySink(std::function<void(QByteArray)> write) : write_(std::move(write)) {}

bool ReplySink::send(const QString& text) { return sendBytes(encodeBig5(text)); }

bool ReplySink::sendBytes(QByteArray bytes) {
    if (bytes.isEmpty()) return connected_.load();
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [this] { return pending_ <= kMaxPending || !connected_.load(); });
    if (!connected_.load()) return false;
    pending_ += bytes.size();
    lock.unlock();
    write_(std::move(bytes));
    return true;
}

void ReplySink::bytesWritten(qint64 n) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::max<qint64>(0, pending_ - n);
    }
    drained_.notify_all();
}

void ReplySink::disconnected() {
    connected_.store(false);
    {
        std::lock_guard lock(mutex_);
        pending_ = 0;
    }
    drained_.notify_all();
}

}  // namespace tcpsrv
