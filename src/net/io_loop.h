#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tcpsrv {

// Something that owns a descriptor watched by an IoLoop.
class IoHandler {
public:
    virtual ~IoHandler() = default;
    // Runs on the loop's thread with the epoll events that fired.
    virtual void onIo(std::uint32_t events) = 0;
};

// An epoll loop on a thread of its own, serving client sockets. Only the ready sockets are
// looked at on a wake-up, so idle connections cost nothing per request. Other threads hand
// it work with post() (an eventfd wakes it); timers run on it too. Level-triggered.
class IoLoop {
public:
    using Clock = std::chrono::steady_clock;
    using TimerKey = std::pair<Clock::time_point, std::uint64_t>;

    IoLoop();
    ~IoLoop();
    IoLoop(const IoLoop&) = delete;
    IoLoop& operator=(const IoLoop&) = delete;

    void start();
    // Ends the thread; tasks posted afterwards are dropped.
    void stop();
    bool inLoopThread() const { return std::this_thread::get_id() == threadId_.load(); }

    // Runs task on the loop's thread; false (task dropped) once the loop has stopped.
    bool post(std::function<void()> task);

    // Loop thread only. The loop keeps the handler alive while the descriptor is watched.
    bool watch(int fd, std::uint32_t events, std::shared_ptr<IoHandler> handler);
    void rewatch(int fd, std::uint32_t events);
    // The handler is released after the events at hand have been handled.
    void unwatch(int fd);

    // Loop thread only: runs task once at `when`; the key cancels it.
    TimerKey addTimer(Clock::time_point when, std::function<void()> task);
    void cancelTimer(const TimerKey& key);

private:
    void run();
    void runPosted();
    void runDueTimers();
    int waitTimeoutMs() const;

    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};
    std::atomic<bool> stopping_{false};

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    bool stopped_ = false;  // under postMutex_

    std::unordered_map<int, std::shared_ptr<IoHandler>> handlers_;
    std::vector<std::shared_ptr<IoHandler>> released_;
    std::map<TimerKey, std::function<void()>> timers_;
    std::uint64_t nextTimer_ = 0;
};

}  // namespace tcpsrv
