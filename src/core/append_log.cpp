/*
 * Keeps one append-only file open for appending and makes its records durable in groups. All state
 * sits under `mutex_`: the open descriptor, the byte size, and two record counts. `written_`
 * counts records appended and `durable_` counts records known to be on disk. `append` bumps
 * `written_`. `waitDurable` lets one caller at a time run fdatasync outside the lock and then
 * raises `durable_`. `synced_` wakes the callers queued behind that sync. `reset`, `truncate` and
 * `failLocked` also change the file or close the log, and each of them notifies `synced_` so no
 * waiter is left blocked.
 */
#include "core/append_log.h"

#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include "core/file_utils.h"

namespace tcpsrv {

AppendLog::~AppendLog() {
    // Only the descriptor is released here; nothing is synced on the way out.
    if (fd_ >= 0) ::close(fd_);
}

bool AppendLog::reset(const QString& path, const QByteArray& contents) {
    std::unique_lock lock(mutex_);
    // Waiting here keeps the descriptor from being closed under an fdatasync that is running
    // outside the lock.
    waitForSyncLocked(lock);
    path_ = path;
    QString failedPath;
    if (!replaceFileDurably(path, path + QStringLiteral(".new"), contents, &failedPath)) return failLocked(failedPath);
    if (!syncFolderOf(path)) return failLocked(QStringLiteral("folder of ") + path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return failLocked(path);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    // `size_` is the length the file is cut back to when a later append fails partway.
    size_ = contents.size();
    // Older records are now either part of `contents` or gone, so any caller waiting on an earlier
    // sequence number can return.
    durable_ = written_;
    synced_.notify_all();
    return true;
}

bool AppendLog::isOpen() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

QString AppendLog::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

bool AppendLog::append(QByteArrayView bytes, quint64* seq) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return false;
    if (!writeAllBytes(fd_, QByteArray::fromRawData(bytes.data(), bytes.size()))) {
        failure_ = systemFailure(path_ + QStringLiteral(" write"));
        // A record cut short would hide every record after it from the next reading.
        if (::ftruncate(fd_, size_) != 0) failLocked(path_ + QStringLiteral(" cut back"));
        return false;
    }
    size_ += bytes.size();
    *seq = ++written_;
    return true;
}

bool AppendLog::waitDurable(quint64 seq) {
    std::unique_lock lock(mutex_);
    while (durable_ < seq) {
        // A log that is closed, or was closed by a failed sync, returns false instead of waiting
        // forever.
        if (fd_ < 0) return false;
        if (syncing_) {
            synced_.wait(lock);
            continue;
        }
        syncing_ = true;
        // Only records appended before this point are covered. Example: writers get seq 1, 2 and
        // 3, and the first of them syncs with target 3. The other two wake with `durable_` 3 and
        // return, so `syncs_` grows by one for all three.
        const quint64 target = written_;
        const int fd = fd_;
        // Other threads keep appending during the slow fdatasync; their records wait for the next
        // round.
        lock.unlock();
        const bool ok = ::fdatasync(fd) == 0;
        lock.lock();
        syncing_ = false;
        ++syncs_;
        if (ok)
            durable_ = std::max(durable_, target);
        else
            failLocked(path_ + QStringLiteral(" fdatasync"));
        synced_.notify_all();
    }
    return true;
}

bool AppendLog::sync() {
    quint64 seq;
    {
        std::lock_guard lock(mutex_);
        // Taking the count under the lock means the sync covers exactly the records appended
        // before this call.
        seq = written_;
    }
    return waitDurable(seq);
}

bool AppendLog::truncate(bool durable) {
    std::unique_lock lock(mutex_);
    waitForSyncLocked(lock);
    if (fd_ < 0) return false;
    if (::ftruncate(fd_, 0) != 0 || (durable && ::fdatasync(fd_) != 0)) return failLocked(path_ + QStringLiteral(" truncate"));
    size_ = 0;
    durable_ = written_;  // what was written is gone: nothing of it is left to wait for
    synced_.notify_all();
    return true;
}

qint64 AppendLog::size() const {
    std::lock_guard lock(mutex_);
    return size_;
}

quint64 AppendLog::syncCount() const {
    std::lock_guard lock(mutex_);
    return syncs_;
}

void AppendLog::close() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    synced_.notify_all();
}

Failure AppendLog::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

void AppendLog::waitForSyncLocked(std::unique_lock<std::mutex>& lock) {
    // Blocks until no sync is in flight; `synced_` is notified at the end of every sync.
    synced_.wait(lock, [this] { return !syncing_; });
}

bool AppendLog::failLocked(const QString& what) {
    failure_ = systemFailure(what);
    // Closing and notifying lets every caller in `waitDurable` see `fd_ < 0` and return false.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    synced_.notify_all();
    return false;
}

}  // namespace tcpsrv
