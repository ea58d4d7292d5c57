/*
 * Runs submitted jobs on one worker thread per destination. submit() creates a Lane for a
 * destination on first use and queues the job there. Each Lane's thread pops its jobs in FIFO
 * order and, after each one, reports to the shared Lanes record; waitIdle() and stop() wait on
 * that record's pending count. stop() closes submission, waits, discards what never started and
 * joins every worker.
 */
#include "printing/delivery_queue.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace tcpsrv {

namespace {

class Lane {
public:
    explicit Lane(std::function<void()> jobDone) : jobDone_(std::move(jobDone)) {
        thread_ = std::thread([this] { run(); });
    }
    // Setting stopping_ does not cut the queue short: run() keeps popping until the deque is
    // empty, so destroying a Lane returns only after every job still queued in it has run.
    ~Lane() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void push(DeliveryQueue::Job job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
    // Removes the jobs not started yet; returns how many.
    int discard() {
        std::lock_guard lock(mutex_);
        const int n = int(jobs_.size());
        jobs_.clear();
        return n;
    }

private:
    void run() {
        for (;;) {
            DeliveryQueue::Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;  // stopping, and everything queued is done
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
            // This is called after mutex_ is released, so the callback takes the queue-wide lock
            // without holding this lane's lock. submit() takes the locks in the opposite nesting,
            // queue-wide then lane.
            jobDone_();
        }
    }

    std::function<void()> jobDone_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<DeliveryQueue::Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

struct DeliveryQueue::Lanes {
    std::mutex mutex;
    std::condition_variable idle;
    // This counts jobs submitted but not yet finished or discarded. submit() increments it before
    // the push, so waitIdle never sees zero while a job is queued.
    long pending = 0;
    bool stopped = false;
    std::map<QString, std::unique_ptr<Lane>> byDestination;

    void finished(long jobs) {
        std::lock_guard lock(mutex);
        pending -= jobs;
        if (pending <= 0) idle.notify_all();
    }
};

DeliveryQueue::DeliveryQueue() : lanes_(std::make_unique<Lanes>()) {}

DeliveryQueue::~DeliveryQueue() { stop(-1); }

bool DeliveryQueue::submit(const QString& destination, Job job) {
    std::lock_guard lock(lanes_->mutex);
    if (lanes_->stopped) return false;
    auto& lane = lanes_->byDestination[destination];
    if (!lane) {
        Lanes* shared = lanes_.get();
        // A raw pointer is enough: stop(), which the destructor also calls, joins every worker
        // before the Lanes record is freed.
        lane = std::make_unique<Lane>([shared] { shared->finished(1); });
    }
    ++lanes_->pending;
    lane->push(std::move(job));
    return true;
}

bool DeliveryQueue::waitIdle(int timeoutMs) {
    std::unique_lock lock(lanes_->mutex);
    const auto idle = [this] { return lanes_->pending <= 0; };
    if (timeoutMs < 0) {
        lanes_->idle.wait(lock, idle);
        return true;
    }
    return lanes_->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}

std::vector<DeliveryQueue::Dropped> DeliveryQueue::stop(int timeoutMs) {
    {
        std::lock_guard lock(lanes_->mutex);
        lanes_->stopped = true;
    }
    waitIdle(timeoutMs);
    std::map<QString, std::unique_ptr<Lane>> lanes;
    {
        std::lock_guard lock(lanes_->mutex);
        lanes.swap(lanes_->byDestination);
    }
    std::vector<Dropped> dropped;
    for (auto& [destination, lane] : lanes) {
        if (const int n = lane->discard()) {
            // Discarded jobs never call jobDone, so their count is taken off pending here;
            // otherwise a later waitIdle would wait for jobs that will never run.
            lanes_->finished(n);
            dropped.push_back({destination, n});
        }
    }
    lanes.clear();  // each lane finishes its running job and joins its worker
    return dropped;
}

}  // namespace tcpsrv
