#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tcpsrv {

// Where a request's reply goes. Encodes to Big5 and hands the bytes to the connection's
// socket on the main thread. A worker that sends while more than kMaxPending bytes are
// still unsent waits, so a long record stream keeps memory flat.
class ReplySink {
public:
    static constexpr qint64 kMaxPending = 256 * 1024;

    // `write` runs on any thread and must queue the bytes to the socket's thread.
    explicit ReplySink(std::function<void(QByteArray)> write);

    // False when the connection is gone; the handler should stop then.
    bool send(const QString& text);
    bool sendBytes(QByteArray bytes);
    bool connected() const { return connected_.load(); }

    // Called on the socket's thread.
    void bytesWritten(qint64 n);
    void disconnected();

private:
    std::function<void(QByteArray)> write_;
    std::mutex mutex_;
    std::condition_variable drained_;
    qint64 pending_ = 0;
    std::atomic<bool> connected_{true};
};

}  // namespace tcpsrv
