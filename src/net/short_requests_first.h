#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tcpsrv {

// Keeps short requests ahead of long replies. A request counts as short from its start until
// it ends or turns into a long reply (one that runs past its first piece). Between its
// pieces a long reply gives way: it waits while short requests are running, so they have the
// processor and the database to themselves for that moment. Each wait is bounded, so a steady
// flow of short requests slows a long reply down but never stops it.
class ShortRequestsFirst {
public:
    static constexpr std::chrono::milliseconds kLongestWait{5};

    // One running request; made and ended on the thread that runs it.
    class Running {
    public:
        explicit Running(ShortRequestsFirst& owner);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

        // From now on the request is a long reply: short requests no longer wait for it.
        void turnLong();
        bool isLong() const { return !short_; }
        // For a long reply: waits while short requests run, at most kLongestWait.
        void giveWay();

    private:
        ShortRequestsFirst& owner_;
        bool short_ = true;
    };

    int shortRunning() const { return running_.load(); }

private:
    void shortEnds();

    std::atomic<int> running_{0};
    std::mutex mutex_;
    std::condition_variable noneRunning_;
};

}  // namespace tcpsrv
