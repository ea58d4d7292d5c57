#pragma once
#include <memory>
#include "net/runtime.h"

namespace tcpsrv {

class PrinterBoard;

// The print forms and the ticket sink of a running server: built at start, registered with
// the runtime, and stopped (queues drained within a time limit, threads joined) before the
// application object goes away.
class TicketOutput {
public:
    explicit TicketOutput(Runtime& runtime);
    ~TicketOutput();

    // Waits at most timeoutMs for the tickets on their way; false when some are left.
    bool drain(int timeoutMs);
    // The print destinations at a glance; failures and recoveries also reach the console log.
    PrinterBoard& board();

private:
    struct Parts;
    Runtime& runtime_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tcpsrv
