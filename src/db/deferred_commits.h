#pragma once
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include "core/failure.h"

namespace tcpsrv {

// Commits that return once the database has them, before they are on disk
// (DbConnection::beginDeferredSync), for requests that are durable elsewhere already (the
// intake journal): they become durable together, with one sync of the file that holds them,
// when syncDeferredCommits() is called.
class DeferredCommitFile {
public:
    // `path`: the file whose sync makes the commits durable (SQLite's write-ahead log).
    explicit DeferredCommitFile(QString path) : path_(std::move(path)) {}

    // A commit that did not wait for the disk has returned.
    void committed() { ++committed_; }
    // Returns once every commit noted before the call is on disk: the first caller syncs for
    // all who come while it does (group commit). False when the sync failed.
    bool sync(Failure* failure);

private:
    const QString path_;
    std::atomic<quint64> committed_{0};
    std::mutex syncing_;
    quint64 synced_ = 0;  // under syncing_
};

// The one DeferredCommitFile of `path` in this process (kept while someone holds it).
std::shared_ptr<DeferredCommitFile> deferredCommitFile(const QString& path);

// Makes every deferred commit made so far durable, in every database file; false (with the
// reason) when a file could not be synced.
bool syncDeferredCommits(Failure* failure);

}  // namespace tcpsrv
