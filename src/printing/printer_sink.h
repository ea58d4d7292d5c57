#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include "printing/delivery_queue.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

class PrinterBoard;
class ServerState;

// How a raw ticket whose port fails is tried again: after the first wait, then after twice
// the previous wait up to the longest wait, until the give-up time has passed since the
// first attempt (INI section PORTS: RetryFirstMs, RetryLongestMs, RetryGiveUpSeconds).
// Later tickets for the same destination wait behind it, so they keep their order.
struct RawRetry {
    int firstWaitMs = 1000;
    int longestWaitMs = 30000;
    int giveUpSeconds = 300;
};

// Lays out a page document and sends it to the system printer of its name; false with
// `error` when it failed. Layout problems go to the error log.
bool printPageToSystem(const PageJob& job, QString* error);

// The server's ticket sink: every ticket goes to a serial delivery lane of its destination
// (a port's device, file or network printer; a page printer), so no request waits for a
// printer and the tickets of one destination never interleave. Owned by the app; stop it
// before the application object goes away.
class PrinterSink : public TicketSink {
public:
    using PagePrinter = std::function<bool(const PageJob& job, QString* error)>;

    // A raw ticket that fails sets `state`'s StatusMsg. `printPage` delivers a page job.
    explicit PrinterSink(ServerState& state, PagePrinter printPage = printPageToSystem);
    // Finishes what is queued, then joins the delivery threads.
    ~PrinterSink() override;

    // Every ticket handed over, delivered or failed is told to `board` (null: none).
    void setBoard(PrinterBoard* board) { board_ = board; }
    void setRawRetry(RawRetry retry) { retry_ = retry; }

    bool isPrinterInstalled(const QString& printer) override;
    bool isPortReady(const PortRoute& port) override;
    void deliver(RawTicket ticket) override;
    void deliver(PageJob job) override;

    // Waits until every ticket handed over has left; false on time-out.
    bool waitIdle(int timeoutMs);
    // Takes no more tickets and gives those queued `timeoutMs` to leave (retries included;
    // negative: no limit, but no more retries); the ones still waiting then are dropped with
    // a line in the activity log. True when nothing was dropped. The delivery threads have
    // ended when it returns.
    bool stop(int timeoutMs);

private:
    void submit(const QString& lane, const QString& what, DeliveryQueue::Job job);
    // Writes a raw ticket, trying again while its port fails; `shown` names it on the board.
    void deliverRaw(const RawTicket& ticket, const QString& shown);
    // Waits until `next`; false when a stop ends the retries first.
    bool waitToRetry(std::chrono::steady_clock::time_point next);

    ServerState& state_;
    PagePrinter printPage_;
    PrinterBoard* board_ = nullptr;
    RawRetry retry_;
    std::mutex stopMutex_;
    std::condition_variable stopping_;
    bool stopRequested_ = false;
    std::chrono::steady_clock::time_point retryUntil_;  // after a stop: the last moment for retries
    DeliveryQueue queue_;
};

}  // namespace tcpsrv
