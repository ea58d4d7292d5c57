/*
 * Sends reply bytes with backpressure: sendBytes counts the bytes it hands to write_ as pending
 * and blocks the sender while more than kMaxPending are unsent, and bytesWritten and disconnected,
 * on the socket's thread, lower that count and wake the waiting sender.
 */
#include "net/reply_sink.h"

#include "core/text_codec.h"

namespace tcpsrv {

ReplySink::ReplySink(std::function<void(QByteArray)> write, std::chrono::milliseconds writeTimeout,
                     std::function<void()> stalled)
    : write_(std::move(write)), writeTimeout_(writeTimeout), stalled_(std::move(stalled)) {}

bool ReplySink::send(const QString& text) { return sendBytes(encodeBig5(text)); }

void ReplySink::setWaitHooks(std::function<void()> waitBegins, std::function<void()> waitEnds) {
    waitBegins_ = std::move(waitBegins);
    waitEnds_ = std::move(waitEnds);
}

bool ReplySink::sendBytes(QByteArray bytes) {
    // An empty send writes nothing and only reports whether the connection is still up.
    if (bytes.isEmpty()) return connected_.load();
    std::unique_lock lock(mutex_);
    // The sender may go ahead at or below the limit, or once the connection is gone, so a
    // disconnect never leaves it waiting.
    const auto room = [this] { return pending_ <= kMaxPending || !connected_.load(); };
    if (!room()) {
        lock.unlock();
        // The hooks run with the mutex released, so bytesWritten can still take it while a hook
        // runs.
        if (waitBegins_) waitBegins_();
        lock.lock();
        bool stalled = false;
        while (!room()) {
            const quint64 before = progress_;
            if (drained_.wait_for(lock, writeTimeout_, room)) break;
            if (progress_ != before) continue;  // slow, but moving
            // A whole time-out with no write reported marks the connection lost, which makes
            // room() true and ends the loop.
            connected_.store(false);
            stalled = true;
        }
        lock.unlock();
        if (waitEnds_) waitEnds_();
        if (stalled) {
            if (stalled_) stalled_();
            return false;
        }
        lock.lock();
    }
    if (!connected_.load()) return false;
    // Counted before the bytes are queued, since the socket may report them written before write_
    // returns.
    pending_ += bytes.size();
    lock.unlock();
    write_(std::move(bytes));
    return true;
}

void ReplySink::bytesWritten(qint64 n) {
    {
        std::lock_guard lock(mutex_);
        // Clamped at zero because disconnected may already have reset the count while these bytes
        // were still being reported.
        pending_ = std::max<qint64>(0, pending_ - n);
        ++progress_;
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
