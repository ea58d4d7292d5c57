#pragma once
#include <mutex>

namespace tcpsrv {

// Writes that must not interleave take this lock for the time of their transaction: order
// intake and item return run one at a time, so two terminals ordering for the same table
// at once append to one order instead of opening two.
inline std::mutex& databaseWriteLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace tcpsrv
