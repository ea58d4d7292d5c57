#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <condition_variable>
#include <mutex>
#include "core/failure.h"

namespace tcpsrv {

// A file of records that are only ever appended, made durable in groups (the intake journal,
// the ticket spool): writers append under the lock and wait for their record; the first of
// them syncs everything written so far (fdatasync) while the others queue behind it, and the
// next sync, run by one of them, covers those (group commit). Its owner decides when the
// file is emptied or rewritten; both wait for a sync that is running.
class AppendLog {
public:
    AppendLog() = default;
    ~AppendLog();
    AppendLog(const AppendLog&) = delete;
    AppendLog& operator=(const AppendLog&) = delete;

    // Puts `contents` in place of the file (a new file, owner-only, synced, renamed over it, the
    // folder synced) and appends to it from then on. Everything appended before is then
    // durable or gone. False (the log closed) when a step failed.
    bool reset(const QString& path, const QByteArray& contents);
    bool isOpen() const;
    QString path() const;
    // Stops appending: every later call fails.
    void close();

    // Appends `bytes` (not yet durable) and gives its place in the order of records. False
    // when it could not be written; what was written of it is cut off again, so the file
    // never holds half a record followed by whole ones.
    bool append(QByteArrayView bytes, quint64* seq);
    // Returns once the record `seq` and everything before it are on disk.
    bool waitDurable(quint64 seq);
    // Every record appended so far, made durable.
    bool sync();
    // Empties the file; `durable`: the emptied file is synced before it returns.
    bool truncate(bool durable);

    qint64 size() const;
    // How many times the file was synced (the group commit's measure).
    quint64 syncCount() const;
    // The last failure (a failing call closes the log).
    Failure failure() const;

private:
    void waitForSyncLocked(std::unique_lock<std::mutex>& lock);
    bool failLocked(const QString& what);

    mutable std::mutex mutex_;
    std::condition_variable synced_;
    QString path_;
    int fd_ = -1;
    qint64 size_ = 0;
    quint64 written_ = 0;  // records appended
    quint64 durable_ = 0;  // records known to be on disk
    bool syncing_ = false;
    quint64 syncs_ = 0;
    Failure failure_;
};

}  // namespace tcpsrv
