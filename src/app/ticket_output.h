#pragma once
#include <memory>
#include "db/service_snapshot.h"
#include "net/runtime.h"

namespace tcpsrv {

class PrinterBoard;

// The print forms, the ticket spool and the ticket sink of a running server: built at
// start, registered with the runtime, and stopped (deliveries given a bounded time, the rest
// left in the spool, threads joined) before the application object goes away.
class TicketOutput {
public:
    explicit TicketOutput(Runtime& runtime);
    ~TicketOutput();

    // Queues the tickets an earlier run left in the spool; called once the service's
    // database is open (`service`), before anything new is printed and before the intake
    // journal is replayed (the tickets of the requests it still holds open are dropped: the
    // replay prints those batches again).
    void resume(std::shared_ptr<const ServiceSnapshot> service);
    // Waits at most timeoutMs in total for the tickets on their way; false when some are
    // left (they stay in the spool).
    bool drain(int timeoutMs);
    // The print destinations at a glance; failures and recoveries also reach the console log.
    PrinterBoard& board();

private:
    struct Parts;
    Runtime& runtime_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tcpsrv
