#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tcpsrv {

// Serial delivery of finished tickets, one worker thread per destination: jobs for one
// destination run one after another in submission order and never interleave; jobs for
// different destinations run side by side. Nothing here runs in a request's thread.
class DeliveryQueue {
public:
    using Job = std::function<void()>;

    DeliveryQueue();
    // Finishes every queued job, then joins the workers.
    ~DeliveryQueue();
    DeliveryQueue(const DeliveryQueue&) = delete;
    DeliveryQueue& operator=(const DeliveryQueue&) = delete;

    // False when the queue has stopped: the job is not run.
    bool submit(const QString& destination, Job job);
    // Waits until every submitted job has finished; false on time-out.
    bool waitIdle(int timeoutMs);

    // The jobs a stop left unstarted, by destination.
    struct Dropped {
        QString destination;
        int jobs = 0;
    };
    // Takes no more jobs, gives the queued ones `timeoutMs` (negative: no limit) to finish,
    // drops those not started by then, and joins the workers once their running job is
    // done. A second call finds nothing left.
    std::vector<Dropped> stop(int timeoutMs);

private:
    struct Lanes;
    std::unique_ptr<Lanes> lanes_;
};

}  // namespace tcpsrv
