#pragma once
#include <QString>
#include <atomic>
#include <mutex>

namespace tcpsrv {

// A value shared between the event thread and the workers, read and written whole.
template <typename T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}
    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

// The console variables that change while the server runs: what the operator or a request
// sets and every thread may read.
class ServerState {
public:
    // mvShutDownTime and mvLoadKPType (settings store, changed by SHUTTM).
    Guarded<QString> shutDownTime;
    Guarded<QString> loadKPType;
    // OrderNoBy: the numbering date "YYYYMMDD" of the last order or return.
    Guarded<QString> orderNoBy;
    // StatusMsg: the last status or error text shown on the console.
    Guarded<QString> statusMsg;

    // The connection password as stored (a salted hash). The generation changes with it, so
    // connections know when to check their accepted password again.
    QString passwordHash() const;
    unsigned passwordGeneration() const;
    void setPasswordHash(const QString& hash);

    // mvConnections: the counted connections.
    int connections() const { return connections_.load(); }
    int addConnection() { return ++connections_; }
    int removeConnection() { return --connections_; }
    void resetConnections() { connections_.store(0); }

    // The debug log mode of the console ("偵錯記錄模式").
    bool debugLogging() const { return debugLogging_.load(); }
    void setDebugLogging(bool on) { debugLogging_.store(on); }

private:
    mutable std::mutex passwordMutex_;
    QString passwordHash_;
    unsigned passwordGeneration_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> debugLogging_{false};
};

}  // namespace tcpsrv
