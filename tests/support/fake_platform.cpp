/*
 * Test doubles for the platform's clock, program launcher and shutdown command. Each object guards
 * all of its state with its own mutex, so a test thread and the server's threads can call it at
 * the same time. The launcher and the shutdown command record every call before they check for a
 * configured failure, so a call that fails still shows up in starts(), opened() or runs().
 */
#include "fake_platform.h"

using tcpsrv::platform::ShutdownKind;

FakeClock::FakeClock(QDateTime start) : now_(std::move(start)) {}

QDateTime FakeClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void FakeClock::set(const QDateTime& time) {
    std::lock_guard lock(mutex_);
    now_ = time;
}

// Converts to milliseconds and locks only inside advanceMSecs; locking here as well would deadlock
// on the non-recursive std::mutex. For example, 90 seconds becomes 90000 ms.
void FakeClock::advanceSeconds(qint64 seconds) { advanceMSecs(seconds * 1000); }

void FakeClock::advanceMSecs(qint64 msecs) {
    std::lock_guard lock(mutex_);
    // addMSecs returns a new value and leaves now_ unchanged, so the assignment is needed.
    now_ = now_.addMSecs(msecs);
}

bool RecordingLauncher::startDetached(const QString& program, const QStringList& arguments,
                                      const QString& workingFolder, QString* error) {
    std::lock_guard lock(mutex_);
    // The call is recorded before the failure check, so a failed start is listed too.
    starts_ << Start{program, arguments, workingFolder};
    // An empty failure_ means success, and the error text is then left untouched.
    if (failure_.isEmpty()) return true;
    *error = failure_;
    return false;
}

bool RecordingLauncher::open(const QString& path, QString* error) {
    std::lock_guard lock(mutex_);
    opened_ << path;
    if (failure_.isEmpty()) return true;
    *error = failure_;
    return false;
}

void RecordingLauncher::failWith(const QString& error) {
    std::lock_guard lock(mutex_);
    // Passing an empty text makes later calls succeed again.
    failure_ = error;
}

QList<RecordingLauncher::Start> RecordingLauncher::starts() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the caller can iterate it while other threads keep
    // recording.
    return starts_;
}

QStringList RecordingLauncher::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

bool RecordingShutdown::run(ShutdownKind kind, QString* error) {
    std::lock_guard lock(mutex_);
    runs_ << kind;
    if (failure_.isEmpty()) return true;
    *error = failure_;
    return false;
}

void RecordingShutdown::failWith(const QString& error) {
    std::lock_guard lock(mutex_);
    failure_ = error;
}

QList<ShutdownKind> RecordingShutdown::runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
}
