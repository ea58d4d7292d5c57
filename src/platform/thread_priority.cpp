#include "platform/thread_priority.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#include <cerrno>
#include <thread>
#endif

namespace tcpsrv::platform {

#ifdef __linux__
namespace {

// Far enough below the others that a short request's thread wins the processor whenever it
// is ready, not so far that the long work starves on a busy machine.
constexpr int kNiceStep = 10;

bool readNice(int* nice) {
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, id_t(gettid()));
    if (value == -1 && errno != 0) return false;
    *nice = value;
    return true;
}

// Tried once on a thread of its own: whether a thread may raise its nice value and lower it
// back (root, CAP_SYS_NICE or a generous RLIMIT_NICE).
bool threadsCanRestore() {
    static const bool can = [] {
        bool ok = false;
        std::thread([&ok] {
            int nice = 0;
            if (!readNice(&nice) || nice + kNiceStep > 19) return;
            const id_t tid = id_t(gettid());
            ok = setpriority(PRIO_PROCESS, tid, nice + kNiceStep) == 0 && setpriority(PRIO_PROCESS, tid, nice) == 0;
        }).join();
        return ok;
    }();
    return can;
}

}  // namespace

BackgroundPriority::BackgroundPriority() {
    if (!threadsCanRestore() || !readNice(&before_) || before_ + kNiceStep > 19) return;
    lowered_ = setpriority(PRIO_PROCESS, id_t(gettid()), before_ + kNiceStep) == 0;
}

BackgroundPriority::~BackgroundPriority() {
    if (lowered_) setpriority(PRIO_PROCESS, id_t(gettid()), before_);
}
#else
BackgroundPriority::BackgroundPriority() = default;
BackgroundPriority::~BackgroundPriority() = default;
#endif

}  // namespace tcpsrv::platform
