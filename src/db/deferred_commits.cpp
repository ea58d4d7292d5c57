/*
 * Tracks, per file path, how many commits returned without waiting for the disk, and makes them
 * durable with one fdatasync of that file. A process-wide registry of weak pointers gives one
 * DeferredCommitFile per path while anyone holds it. syncDeferredCommits copies the live entries
 * under the registry lock, pruning expired ones, then syncs each file outside that lock.
 * committed() only bumps an atomic counter; sync() compares that counter with synced_ under its
 * own mutex.
 */
#include "db/deferred_commits.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace tcpsrv {

namespace {

std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}

std::map<QString, std::weak_ptr<DeferredCommitFile>>& registry() {
    static std::map<QString, std::weak_ptr<DeferredCommitFile>> files;
    return files;
}

}  // namespace

bool DeferredCommitFile::sync(Failure* failure) {
    // The target is read before taking the lock. A caller that waited while another thread synced
    // finds synced_ already at or past its target and returns without a second sync.
    const quint64 target = committed_.load();
    std::lock_guard lock(syncing_);
    if (synced_ >= target) return true;
    // Read again under the lock, so this sync also covers commits that arrived while the caller
    // waited; only this count is recorded as synced.
    const quint64 upTo = committed_.load();
    // Opened for each sync: the database may have replaced the file since.
    const int fd = ::open(path_.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // Gone: the database moved everything into its main file (synced) and removed it.
        synced_ = upTo;
        return true;
    }
    const bool ok = fd >= 0 && ::fdatasync(fd) == 0;
    // errno is saved before close() can change it.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) {
        if (failure) *failure = Failure{1, path_ + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))};
        return false;
    }
    synced_ = upTo;
    return true;
}

std::shared_ptr<DeferredCommitFile> deferredCommitFile(const QString& path) {
    std::lock_guard lock(registryLock());
    auto& files = registry();
    // operator[] inserts an empty weak_ptr for a new path, and lock() on it yields null, so the
    // file is created below.
    std::shared_ptr<DeferredCommitFile> file = files[path].lock();
    if (!file) {
        file = std::make_shared<DeferredCommitFile>(path);
        files[path] = file;
    }
    return file;
}

bool syncDeferredCommits(Failure* failure) {
    std::vector<std::shared_ptr<DeferredCommitFile>> files;
    {
        std::lock_guard lock(registryLock());
        for (auto it = registry().begin(); it != registry().end();) {
            if (auto file = it->second.lock()) {
                files.push_back(std::move(file));
                ++it;
            } else {
                it = registry().erase(it);
            }
        }
    }
    bool ok = true;
    // Every file is synced even after one fails; failure keeps the reason of the last file that
    // failed.
    for (const auto& file : files) ok = file->sync(failure) && ok;
    return ok;
}

}  // namespace tcpsrv
