/*
 * Keeps entries in one vector from least to most recently used: find moves a hit to the back, and
 * newName evicts from the front, queuing the evicted name for deallocation.
 */
#include "db/pg_statement_cache.h"

namespace tcpsrv {

QByteArray PgStatementCache::find(const QByteArray& key) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->key == key) {
            if (it != entries_.rbegin()) {
                Entry entry = std::move(*it);
                // std::next(it).base() is the forward iterator to the same element as the reverse
                // iterator it.
                entries_.erase(std::next(it).base());
                entries_.push_back(std::move(entry));
            }
            return entries_.back().name;
        }
    return QByteArray();
}

QByteArray PgStatementCache::newName() {
    if (!entries_.empty() && entries_.size() >= capacity_) {
        forgotten_.push_back(std::move(entries_.front().name));
        entries_.erase(entries_.begin());
    }
    // The counter only grows, so the first name is "tcpsrv_s1".
    return "tcpsrv_s" + QByteArray::number(++named_);
}

void PgStatementCache::keep(const QByteArray& key, QByteArray name) {
    entries_.push_back(Entry{key, std::move(name)});
}

void PgStatementCache::remove(const QByteArray& key, bool serverHoldsIt) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->key == key) {
            // A name the server no longer holds is dropped rather than queued.
            if (serverHoldsIt) forgotten_.push_back(std::move(it->name));
            entries_.erase(it);
            return;
        }
}

}  // namespace tcpsrv
