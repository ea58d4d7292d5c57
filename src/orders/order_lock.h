#pragma once
#include <mutex>

namespace tcpsrv {

// Order intake and item return run one at a time, so two terminals ordering for the same
// table at once append to one order instead of opening two.
inline std::mutex& orderWriteLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace tcpsrv
