/*
 * Runs an epoll loop on a thread of its own. Each descriptor is registered with its handler's
 * pointer in the epoll data; a null pointer marks the eventfd that wakes the loop. Each turn waits
 * until the nearest timer and calls the ready handlers. If woken, it then runs the posted tasks,
 * then due timers, and finally drops the handlers unwatched during the turn. Only post() and
 * stop() cross threads, under postMutex_.
 */
#include "net/io_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

namespace tcpsrv {

IoLoop::IoLoop() {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    // Null marks the wake-up descriptor, so run() can tell it from handlers.
    ev.data.ptr = nullptr;  // the wake-up descriptor
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
}

IoLoop::~IoLoop() {
    stop();
    // The handlers are destroyed only after stop() has joined the thread.
    handlers_.clear();  // the handlers close their own descriptors
    ::close(wakeFd_);
    ::close(epollFd_);
}

void IoLoop::start() {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { run(); });
    // Stored here and in run(), so inLoopThread is right whichever runs first.
    threadId_.store(thread_.get_id());
}

void IoLoop::stop() {
    {
        std::lock_guard lock(postMutex_);
        // A second stop returns at once, and post() refuses from here on.
        if (stopped_) return;
        stopped_ = true;
    }
    stopping_.store(true);
    const std::uint64_t one = 1;
    // The write wakes epoll_wait so the loop sees stopping_.
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    // Tasks posted but not yet run are discarded.
    posted_.clear();
}

bool IoLoop::post(std::function<void()> task) {
    bool wake = false;
    {
        std::lock_guard lock(postMutex_);
        if (stopped_) return false;
        // Only a post into an empty queue writes the eventfd; later ones share that wake-up,
        // because runPosted takes the whole queue.
        wake = posted_.empty();
        posted_.push_back(std::move(task));
    }
    if (wake) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
    return true;
}

bool IoLoop::watch(int fd, std::uint32_t events, std::shared_ptr<IoHandler> handler) {
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = handler.get();
    // Adding a descriptor that is already watched fails here, so handlers_ is never overwritten.
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) return false;
    handlers_[fd] = std::move(handler);
    return true;
}

void IoLoop::rewatch(int fd, std::uint32_t events) {
    const auto it = handlers_.find(fd);
    if (it == handlers_.end()) return;
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = it->second.get();
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &ev);
}

void IoLoop::unwatch(int fd) {
    const auto it = handlers_.find(fd);
    if (it == handlers_.end()) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    // Events of this batch may still name the handler: it lives until the batch is done.
    released_.push_back(std::move(it->second));
    handlers_.erase(it);
}

IoLoop::TimerKey IoLoop::addTimer(Clock::time_point when, std::function<void()> task) {
    // The counter breaks ties, so timers with the same time run in the order they were added.
    const TimerKey key{when, ++nextTimer_};
    timers_.emplace(key, std::move(task));
    return key;
}

void IoLoop::cancelTimer(const TimerKey& key) { timers_.erase(key); }

int IoLoop::waitTimeoutMs() const {
    if (timers_.empty()) return -1;
    const auto left = timers_.begin()->first.first - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    // Rounded up, so a timer is never woken for too early.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left + std::chrono::microseconds(999)).count();
    return ms > INT_MAX ? INT_MAX : int(ms);
}

void IoLoop::runPosted() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(postMutex_);
        // Swapped under the lock and run outside it, so a task may post again; such tasks wait for
        // the next wake-up.
        tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
}

void IoLoop::runDueTimers() {
    const auto now = Clock::now();
    while (!timers_.empty() && timers_.begin()->first.first <= now) {
        // Taken out of the map before running, so the task may add or cancel timers itself.
        auto node = timers_.extract(timers_.begin());
        node.mapped()();
    }
}

void IoLoop::run() {
    threadId_.store(std::this_thread::get_id());
    constexpr int kBatch = 256;
    epoll_event events[kBatch];
    while (!stopping_.load()) {
        const int n = epoll_wait(epollFd_, events, kBatch, waitTimeoutMs());
        // EINTR starts another turn; any other error ends the loop.
        if (n < 0 && errno != EINTR) break;
        bool woken = false;
        for (int i = 0; i < n; ++i) {
            auto* handler = static_cast<IoHandler*>(events[i].data.ptr);
            if (!handler) {
                woken = true;
                continue;
            }
            handler->onIo(events[i].events);
        }
        if (woken) {
            std::uint64_t count;
            [[maybe_unused]] ssize_t r = ::read(wakeFd_, &count, sizeof count);
            runPosted();
        }
        runDueTimers();
        // The handlers unwatched this turn are no longer named by any event.
        released_.clear();
    }
}

}  // namespace tcpsrv
