#pragma once
#include <QString>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace tcpsrv {

// Writes that must not interleave take this lock for the time of their transaction: order
// intake and item return run one at a time, so two terminals ordering for the same table
// at once append to one order instead of opening two.
inline std::shared_mutex& databaseWriteLock() {
    static std::shared_mutex lock;
    return lock;
}

// The write lock of one order or return. lockTable() lets orders for different tables run
// side by side on a database that keeps them apart by itself (row locks, and numbers drawn
// by the database): they share databaseWriteLock() and wait only for orders of the same
// table. lockAll() takes databaseWriteLock() alone, as every other writer does.
class OrderWriteLock {
public:
    OrderWriteLock() = default;
    ~OrderWriteLock() { unlock(); }
    OrderWriteLock(const OrderWriteLock&) = delete;
    OrderWriteLock& operator=(const OrderWriteLock&) = delete;

    // `table` as the order names it (compared as its SQL text literal: leading and trailing blanks do not count).
    void lockTable(const QString& table);
    void lockAll();
    void unlock();

private:
    std::shared_lock<std::shared_mutex> shared_;
    std::unique_lock<std::shared_mutex> all_;
    std::shared_ptr<std::mutex> table_;
    std::unique_lock<std::mutex> tableTurn_;
};

}  // namespace tcpsrv
