#include "db/write_lock.h"

#include <map>
#include "db/quoting.h"

namespace tcpsrv {

namespace {

// One mutex per table with an order in flight; an entry goes when its last user does.
std::mutex registryLock;
std::map<QString, std::weak_ptr<std::mutex>> registry;

std::shared_ptr<std::mutex> tableMutex(const QString& key) {
    std::lock_guard lock(registryLock);
    auto it = registry.find(key);
    if (it != registry.end())
        if (std::shared_ptr<std::mutex> m = it->second.lock()) return m;
    // Drop the entries nobody uses before adding one, so the map follows the tables in use.
    for (auto e = registry.begin(); e != registry.end();) e = e->second.expired() ? registry.erase(e) : std::next(e);
    auto m = std::make_shared<std::mutex>();
    registry[key] = m;
    return m;
}

}  // namespace

void OrderWriteLock::lockTable(const QString& table) {
    unlock();
    shared_ = std::shared_lock(databaseWriteLock());
    table_ = tableMutex(QuotStr(table));
    tableTurn_ = std::unique_lock(*table_);
}

void OrderWriteLock::lockAll() {
    unlock();
    all_ = std::unique_lock(databaseWriteLock());
}

void OrderWriteLock::unlock() {
    if (tableTurn_.owns_lock()) tableTurn_.unlock();
    tableTurn_ = {};
    table_.reset();
    if (shared_.owns_lock()) shared_.unlock();
    if (all_.owns_lock()) all_.unlock();
}

}  // namespace tcpsrv
