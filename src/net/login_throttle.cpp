/*
 * Paces logins per peer address under one mutex: admit gives each attempt its delay, and record
 * counts wrong passwords or forgets the peer. An entry quiet for fifteen minutes is reset on its
 * next attempt, and quiet entries are swept once more than 1024 are held.
 */
#include "net/login_throttle.h"

#include <algorithm>

namespace tcpsrv {

LoginThrottle::Admission LoginThrottle::admit(const QString& peer, Steady steadyNow, const QDateTime& clockNow) {
    std::lock_guard lock(mutex_);
    if (entries_.size() > kSweepAbove) forgetQuiet(clockNow);
    Entry& entry = entries_[peer];
    // A long-quiet address starts afresh before this attempt is counted.
    if (entry.lastAttempt.isValid() && entry.lastAttempt.secsTo(clockNow) >= kQuietSeconds) entry = Entry{};
    entry.lastAttempt = clockNow;

    Admission admission;
    if (entry.failures < kFreeFailures) {
        entry.lastSlot = std::max(entry.lastSlot, steadyNow);
        return admission;
    }
    // After three failures the steps are 1, 2, 4, 8 and 16 s; the sixth step, 32 s, is capped at
    // 30 s.
    const int doublings = std::min(entry.failures - kFreeFailures, 5);
    const auto step = std::min<std::chrono::milliseconds>(kFirstDelay * (1 << doublings), kLongestDelay);
    // Chained after the previous slot: two attempts at the same instant with a 2 s step get 2 s
    // and 4 s.
    const Steady slot = std::max(steadyNow, entry.lastSlot) + step;
    entry.lastSlot = slot;
    admission.delay = std::chrono::duration_cast<std::chrono::milliseconds>(slot - steadyNow);
    if (!entry.logged) {
        entry.logged = true;
        admission.firstOfPeriod = true;
    }
    return admission;
}

void LoginThrottle::forgetQuiet(const QDateTime& clockNow) {
    entries_.removeIf([&](const auto& item) { return item.value().lastAttempt.secsTo(clockNow) >= kQuietSeconds; });
}

void LoginThrottle::record(const QString& peer, bool passwordRight) {
    std::lock_guard lock(mutex_);
    if (passwordRight) {
        entries_.remove(peer);
        return;
    }
    ++entries_[peer].failures;
}

}  // namespace tcpsrv
