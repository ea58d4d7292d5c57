/*
 * Keeps prepared statements in a vector ordered by when they were given back. take() searches from
 * the newest end and removes the match, and give() resets a statement and appends it, finalizing
 * the oldest when the cache is full.
 */
#include "db/sqlite_statement_cache.h"

#include <sqlite3.h>

namespace tcpsrv {

SqliteStatementCache::~SqliteStatementCache() {
    for (Entry& entry : entries_) sqlite3_finalize(entry.stmt);
}

sqlite3_stmt* SqliteStatementCache::take(const QByteArray& sql, std::shared_ptr<const SqliteColumns>* columns) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->sql == sql) {
            sqlite3_stmt* stmt = it->stmt;
            *columns = std::move(it->columns);
            // std::next(it).base() is the forward iterator to the element the reverse iterator
            // points at.
            entries_.erase(std::next(it).base());
            return stmt;
        }
    return nullptr;
}

void SqliteStatementCache::give(const QByteArray& sql, sqlite3_stmt* stmt, std::shared_ptr<const SqliteColumns> columns) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // A text already kept makes the returned statement get finalized instead, so each text has at
    // most one entry.
    for (const Entry& entry : entries_)
        if (entry.sql == sql) {
            sqlite3_finalize(stmt);
            return;
        }
    if (entries_.size() >= capacity_) {
        sqlite3_finalize(entries_.front().stmt);
        entries_.erase(entries_.begin());
    }
    entries_.push_back(Entry{sql, stmt, std::move(columns)});
}

}  // namespace tcpsrv
