#pragma once
#include <QString>
#include <functional>

namespace tcpsrv {

// Serial delivery of finished tickets, one worker thread per destination: jobs for one
// destination run one after another in submission order and never interleave; jobs for
// different destinations run side by side. Nothing here runs in a request's thread.
class DeliveryQueue {
public:
    using Job = std::function<void()>;

    static DeliveryQueue& instance();

    void submit(const QString& destination, Job job);
    // Waits until every submitted job has finished; false on time-out.
    bool waitIdle(int timeoutMs);

    DeliveryQueue(const DeliveryQueue&) = delete;
    DeliveryQueue& operator=(const DeliveryQueue&) = delete;
    ~DeliveryQueue();  // finishes the queued jobs, then stops the workers

private:
    DeliveryQueue();
    struct Lanes;
    Lanes* lanes_;
};

// A raw ticket ready for its port: `init` is written first, then the printer gets
// `initWaitMs` to initialise, then `body`; the port is closed at the end, also after a
// failure. A failure is reported through StatusMsg, the console, the activity log and the
// error log under `procedure`.
struct RawTicket {
    QString procedure;
    QString port;
    QByteArray init;
    QByteArray body;
};

// Resolves the port's destination now and queues the ticket for it.
void deliverRawTicket(RawTicket ticket);

// Hands every raw ticket to `capture` instead of its port (the ticket renderer draws them);
// an empty function restores delivery.
void setRawTicketCapture(std::function<void(const RawTicket&)> capture);

}  // namespace tcpsrv
