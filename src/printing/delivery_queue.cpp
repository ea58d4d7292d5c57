#include "printing/delivery_queue.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include "core/console.h"
#include "core/globals.h"
#include "core/server_state.h"
#include "printing/raw_port_writer.h"

namespace tcpsrv {

namespace {

class Lane {
public:
    explicit Lane(std::function<void(bool)> busyChanged) : busyChanged_(std::move(busyChanged)) {
        thread_ = std::thread([this] { run(); });
    }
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
            busyChanged_(false);
        }
    }

    std::function<void(bool)> busyChanged_;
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
    long pending = 0;
    std::map<QString, std::unique_ptr<Lane>> byDestination;
};

DeliveryQueue::DeliveryQueue() : lanes_(new Lanes) {
    // Jobs report through these; constructing them first keeps them alive until the
    // workers have finished at exit.
    (void)globals();
    (void)serverState();
    (void)console();
}

DeliveryQueue::~DeliveryQueue() {
    std::map<QString, std::unique_ptr<Lane>> lanes;
    {
        std::lock_guard lock(lanes_->mutex);
        lanes.swap(lanes_->byDestination);
    }
    lanes.clear();  // each lane finishes its jobs and joins its worker
    delete lanes_;
}

DeliveryQueue& DeliveryQueue::instance() {
    static DeliveryQueue queue;
    return queue;
}

void DeliveryQueue::submit(const QString& destination, Job job) {
    Lane* lane = nullptr;
    {
        std::lock_guard lock(lanes_->mutex);
        ++lanes_->pending;
        auto& slot = lanes_->byDestination[destination];
        if (!slot) {
            Lanes* shared = lanes_;
            slot = std::make_unique<Lane>([shared](bool) {
                std::lock_guard inner(shared->mutex);
                if (--shared->pending == 0) shared->idle.notify_all();
            });
        }
        lane = slot.get();
    }
    lane->push(std::move(job));
}

bool DeliveryQueue::waitIdle(int timeoutMs) {
    std::unique_lock lock(lanes_->mutex);
    return lanes_->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this] { return lanes_->pending == 0; });
}

namespace {
std::mutex captureMutex;
std::function<void(const RawTicket&)> rawCapture;
}  // namespace

void setRawTicketCapture(std::function<void(const RawTicket&)> capture) {
    std::lock_guard lock(captureMutex);
    rawCapture = std::move(capture);
}

void deliverRawTicket(RawTicket ticket) {
    {
        std::lock_guard lock(captureMutex);
        if (rawCapture) {
            rawCapture(ticket);
            return;
        }
    }
    const PortDestination destination = portDestination(ticket.port);
    const int initWaitMs = portInitWaitMs();
    DeliveryQueue::instance().submit(destination.key().isEmpty() ? ticket.port : destination.key(),
                                     [destination, initWaitMs, ticket = std::move(ticket)] {
                                         writeRawTicket(destination, ticket, initWaitMs);
                                     });
}

}  // namespace tcpsrv
