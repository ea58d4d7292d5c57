#include "platform/joining_thread_pool.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tcpsrv::platform {
namespace {

#ifdef __linux__
using ThreadId = pid_t;
ThreadId currentThread() { return gettid(); }
// A thread of this process that has not ended yet (its thread-local and thread-specific
// clean-up runs before the system lets it go).
bool running(ThreadId thread) { return syscall(SYS_tgkill, getpid(), thread, 0) == 0 || errno != ESRCH; }
#else
using ThreadId = int;
ThreadId currentThread() { return 0; }
bool running(ThreadId) { return false; }
#endif

}  // namespace

// The threads that have run a task and may not have ended yet.
class JoiningThreadPool::Roster {
public:
    void note(ThreadId thread) {
        std::lock_guard lock(mutex_);
        dropEnded();  // an id the system gives again is not taken for a thread of the pool
        threads_.push_back(thread);
    }
    bool anyRunning() {
        std::lock_guard lock(mutex_);
        dropEnded();
        return !threads_.empty();
    }

private:
    void dropEnded() { std::erase_if(threads_, [](ThreadId thread) { return !running(thread); }); }

    std::mutex mutex_;
    std::vector<ThreadId> threads_;
};

JoiningThreadPool::JoiningThreadPool(QObject* parent) : QThreadPool(parent), roster_(std::make_unique<Roster>()) {}

JoiningThreadPool::~JoiningThreadPool() {
    waitForDone();  // lets the threads go
    const auto deadline = std::chrono::steady_clock::now() + kLongestEnd;
    while (roster_->anyRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void JoiningThreadPool::start(std::function<void()> task) {
    QThreadPool::start([roster = roster_.get(), task = std::move(task)] {
        thread_local const Roster* noted = nullptr;  // a thread serves one pool all its life
        if (noted != roster) {
            roster->note(currentThread());
            noted = roster;
        }
        task();
    });
}

}  // namespace tcpsrv::platform
