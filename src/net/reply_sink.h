#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tcpsrv {

// Where a request's reply goes. Encodes to Big5 and hands the bytes to the connection's
// socket on the main thread. A worker that sends while more than kMaxPending bytes are
// still unsent waits, so a long record stream keeps memory flat; when the client takes
// nothing for the write time-out the sink gives up: the send fails and `stalled` is called,
// so a client that stops reading can only ever hold up itself.
class ReplySink {
public:
    static constexpr qint64 kMaxPending = 256 * 1024;

    // `write` runs on any thread and must queue the bytes to the socket's thread; so must
    // `stalled`.
    explicit ReplySink(std::function<void(QByteArray)> write, std::chrono::milliseconds writeTimeout = std::chrono::seconds(60),
                       std::function<void()> stalled = {});

    // Called on the sending thread around a wait for the client to take its bytes: the
    // worker pool lets another thread run meanwhile, so a client that stops reading holds
    // no worker that other clients need.
    void setWaitHooks(std::function<void()> waitBegins, std::function<void()> waitEnds);

    // False when the connection is gone; the handler should stop then.
    bool send(const QString& text);
    bool sendBytes(QByteArray bytes);
    bool connected() const { return connected_.load(); }
    // Bytes handed to the socket and not yet written out.
    qint64 pendingBytes() {
        std::lock_guard lock(mutex_);
        return pending_;
    }

    // Called on the socket's thread.
    void bytesWritten(qint64 n);
    void disconnected();

private:
    std::function<void(QByteArray)> write_;
    std::chrono::milliseconds writeTimeout_;
    std::function<void()> stalled_;
    std::function<void()> waitBegins_;
    std::function<void()> waitEnds_;
    std::mutex mutex_;
    std::condition_variable drained_;
    qint64 pending_ = 0;
    quint64 progress_ = 0;  // grows with every write the socket reports
    std::atomic<bool> connected_{true};
};

}  // namespace tcpsrv
