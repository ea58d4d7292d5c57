/*
 * Rolls back, on destruction, a transaction begun through this guard and not committed. open_
 * records whether begin or beginDeferredSync succeeded, and only a successful commit clears it.
 */
#pragma once
#include "db/connection.h"

namespace tcpsrv {

// A transaction on one connection that is rolled back unless committed.
class TransactionGuard {
public:
    explicit TransactionGuard(DbConnection& db) : db_(db) {}
    ~TransactionGuard() {
        if (open_) {
            Failure ignored;
            db_.rollback(&ignored);
        }
    }
    bool begin(Failure* failure) { return open_ = db_.begin(failure); }
    bool beginDeferredSync(Failure* failure) { return open_ = db_.beginDeferredSync(failure); }
    bool commit(Failure* failure) {
        // A failed commit leaves open_ set, so the destructor still rolls back.
        if (!db_.commit(failure)) return false;
        open_ = false;
        return true;
    }

    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

private:
    DbConnection& db_;
    bool open_ = false;
};

}  // namespace tcpsrv
