#pragma once
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <vector>
#include "printing/ticket_sink.h"
#include "printing/ticket_spool.h"

namespace tcpsrv {

class Console;
class PrinterBoard;
class ServerState;

// How a ticket whose destination fails is tried again: after the first wait, then after
// twice the previous wait up to the longest wait, until the give-up time has passed since
// its first attempt (INI section PORTS: RetryFirstMs, RetryLongestMs, RetryGiveUpSeconds).
// Later tickets for the same destination wait behind it, so they keep their order. A
// destination failing for `backupAfterSeconds` hands its waiting tickets to its backup (when
// it has one); failing for `downWarningSeconds` raises a notice on the console.
struct DeliveryRetry {
    int firstWaitMs = 1000;
    int longestWaitMs = 30000;
    int giveUpSeconds = 300;
    int backupAfterSeconds = 60;
    int downWarningSeconds = 120;
};

// Lays out a page document and sends it to the system printer of its name; false with
// `error` when it failed. Layout problems go to the error log.
bool printPageToSystem(const PageJob& job, QString* error);

// The server's ticket sink: every ticket is written to the ticket spool, then queued on the
// serial delivery lane of its destination (a port's device, file or network printer; a page
// printer), so no request waits for a printer, the tickets of one destination never
// interleave, and one destination's failure never holds up another. A ticket leaves the
// spool once its destination has taken all of it (or it is given up); what a stop or a
// crash leaves is queued again by resume() at the next start. Owned by the app; stop it
// before the application object goes away.
class PrinterSink : public TicketSink {
public:
    using PagePrinter = std::function<bool(const PageJob& job, QString* error)>;
    // A value for KPMark of the station's items of a batch.
    struct MarkWrite {
        SlipMark mark;
        QString value;
    };
    // Writes the values, all in one transaction where it can; false with `error` when they
    // were not written.
    using MarkWriter = std::function<bool(const std::vector<MarkWrite>& marks, QString* error)>;
    // The backup of a port (none: nullopt) and of a page printer (none: "").
    using RawBackup = std::function<std::optional<PortRoute>(const QString& port)>;
    using PageBackup = std::function<QString(const QString& printer)>;
    // Marks journaled requests done (durably) whose tickets have just become durable.
    using Settle = std::function<void(const QStringList& requests)>;

    // A raw ticket that fails sets `state`'s StatusMsg. `printPage` delivers a page job.
    explicit PrinterSink(ServerState& state, PagePrinter printPage = printPageToSystem);
    // Stops without waiting (what is left stays in the spool) and joins the lanes.
    ~PrinterSink() override;

    // Every ticket handed over, delivered or failed is told to `board` (null: none).
    void setBoard(PrinterBoard* board) { board_ = board; }
    void setRetry(DeliveryRetry retry) { retry_ = retry; }
    // Null: tickets are kept in memory only (nothing survives a stop).
    void setSpool(TicketSpool* spool) { spool_ = spool; }
    // Set: station tickets write their KPMark when delivered (marksOnDelivery()). `lock`
    // (may be null) is the database lock the writes need: the sink holds it around every
    // write, and collects the marks waiting only once it has it, so the marks handed over
    // while it waited go into the same transaction.
    void setMarkWriter(MarkWriter writer, std::shared_mutex* lock = nullptr) {
        markWriter_ = std::move(writer);
        markLock_ = lock;
    }
    void setBackups(RawBackup raw, PageBackup page);
    // Set (with a spool): settleWhenSpooled() settles requests through it.
    void setSettle(Settle settle) { settle_ = std::move(settle); }
    // The shortest time between the starts of two rounds of the spool's syncs (10 ms); set
    // before the first ticket.
    void setSyncSpacing(std::chrono::milliseconds spacing) { syncSpacing_ = spacing; }
    // Queue reports, warnings and give-ups are shown there (null: logs only).
    void setConsole(Console* console, const QString& title);
    // The clock of the times shown (when a ticket was handed over).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    // Queues the tickets the spool holds from an earlier run, before anything new; once.
    // Tickets of the `unsettled` requests (still open in the intake journal) are dropped:
    // they were never delivered, and the replay prints their batch again.
    void resume(const QSet<QString>& unsettled = {});

    bool isPrinterInstalled(const QString& printer) override;
    bool isPortReady(const PortRoute& port) override;
    void deliver(RawTicket ticket) override;
    void deliver(PageJob job) override;
    bool marksOnDelivery() const override { return bool(markWriter_); }
    bool settleWhenSpooled(const QString& request) override;

    // Waits until every ticket handed over has left; false on time-out.
    bool waitIdle(int timeoutMs);
    // Takes no more tickets and gives those queued at most `timeoutMs` in total to leave
    // (retries included; negative: no limit, but no more retries). What is still waiting
    // then stays in the spool for the next start (without a spool it is dropped), with a
    // line in the activity log. True when nothing was left. The lanes have ended when it
    // returns.
    bool stop(int timeoutMs);

    // A destination at a glance, for the console and tests.
    struct LaneView {
        QString name;
        int waiting = 0;
        QDateTime oldest;
        bool down = false;
    };
    std::vector<LaneView> lanes() const;

private:
    struct Lane;
    using Ticket = std::shared_ptr<SpooledTicket>;
    using Clock = std::chrono::steady_clock;
    // A ticket written to the spool and waiting for the shared sync, or (no ticket) a request
    // to settle once everything staged before it is durable.
    struct Staged {
        Ticket ticket;
        QString settles;
    };

    void handOver(Ticket ticket);
    void stageLocked(Staged staged);  // mutex_ held
    void resumeLocked();
    Lane& laneFor(const SpooledTicket& ticket);  // mutex_ held
    void push(Lane& lane, Ticket ticket);        // mutex_ held
    void runLane(Lane& lane);
    void runSyncer();
    void runMarker();
    // The lock the mark writes need (none: an empty lock).
    std::unique_lock<std::shared_mutex> lockForMarks() const;
    // Writes the marks of delivered tickets together, then takes the tickets out of the spool.
    void writeMarks(const std::vector<Ticket>& tickets);
    bool attempt(const SpooledTicket& ticket, QString* status, QString* reason);
    bool cancelled() const;
    void finishDelivered(Lane& lane, const Ticket& ticket, int attempts);
    void giveUp(const Ticket& ticket, int attempts, const QString& reason);
    bool moveToBackup(Lane& lane, std::unique_lock<std::mutex>& lock);
    void reportQueue(Lane& lane, std::unique_lock<std::mutex>& lock);
    void logRow(const QString& text);

    ServerState& state_;
    PagePrinter printPage_;
    PrinterBoard* board_ = nullptr;
    DeliveryRetry retry_;
    TicketSpool* spool_ = nullptr;
    MarkWriter markWriter_;
    std::shared_mutex* markLock_ = nullptr;
    RawBackup rawBackup_;
    PageBackup pageBackup_;
    Settle settle_;
    QSet<QString> unsettled_;
    Console* console_ = nullptr;
    QString title_;
    std::function<QDateTime()> now_;

    std::mutex handOver_;  // spool order = queue order
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::map<QString, std::unique_ptr<Lane>> lanes_;
    // Tickets written to the spool and waiting for its shared sync before they are queued.
    std::vector<Staged> staged_;
    std::condition_variable stagedWake_;
    std::thread syncer_;
    bool syncerRunning_ = false;
    std::chrono::milliseconds syncSpacing_{10};
    // Delivered tickets whose marks wait to be written: the marker writes all that wait in
    // one transaction (the station tickets of an order reach their printers together, and a
    // commit of its own for each mark queued behind the orders for the database's writer).
    // Each lane waits for its ticket's mark, so a crash finds at most one delivered ticket
    // per lane still in the spool. Batch n holds the marks handed over while marksTaken_ was n.
    std::vector<Ticket> marking_;
    quint64 marksTaken_ = 0, marksWritten_ = 0;
    std::condition_variable markWake_, markWritten_;
    std::thread marker_;
    bool lanesEnded_ = false;  // stopping, and no lane hands over a mark any more
    long pending_ = 0;
    bool resumed_ = false;
    bool stopping_ = false;
    bool noRetries_ = false;
    Clock::time_point deadline_ = Clock::time_point::max();
};

}  // namespace tcpsrv
