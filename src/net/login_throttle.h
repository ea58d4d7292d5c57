#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>
#include <mutex>

namespace tcpsrv {

// Paces the login attempts (TCPCNT) of each peer address so that the connection password
// cannot be guessed quickly. After three wrong passwords every further attempt from the
// address waits, and never starts before the one ahead of it is done waiting: 1 s, doubling
// up to 30 s. A right password, or a
// quarter of an hour without any attempt, starts the address afresh. Attempts are delayed,
// never refused, so the replies stay what they would have been. Thread-safe.
class LoginThrottle {
public:
    using Steady = std::chrono::steady_clock::time_point;

    static constexpr int kFreeFailures = 3;
    static constexpr std::chrono::milliseconds kFirstDelay{1000};
    static constexpr std::chrono::milliseconds kLongestDelay{30000};
    static constexpr qint64 kQuietSeconds = 15 * 60;

    struct Admission {
        std::chrono::milliseconds delay{0};  // wait this long before carrying out the attempt
        bool firstOfPeriod = false;          // the address has just become slowed: log it once
    };

    // An attempt from `peer` is about to be carried out. `steadyNow` paces the attempts;
    // `clockNow` (the server's clock) measures the quiet that resets an address.
    Admission admit(const QString& peer, Steady steadyNow, const QDateTime& clockNow);
    // The attempt's outcome: a right password resets the address, a wrong one counts.
    void record(const QString& peer, bool passwordRight);

    int failures(const QString& peer) const {
        std::lock_guard lock(mutex_);
        return entries_.value(peer).failures;
    }

private:
    static constexpr qsizetype kSweepAbove = 1024;  // addresses remembered before quiet ones are dropped
    void forgetQuiet(const QDateTime& clockNow);

    struct Entry {
        int failures = 0;
        Steady lastSlot{};        // when the latest attempt was (or will be) carried out
        QDateTime lastAttempt;    // server clock of the latest attempt
        bool logged = false;      // this period's log line is written
    };
    mutable std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

}  // namespace tcpsrv
