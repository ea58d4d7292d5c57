#include "printing/printer_sink.h"

#include <deque>
#include <thread>
#include "core/console.h"
#include "core/crash_point.h"
#include "core/logs.h"
#include "core/printer_board.h"
#include "core/server_state.h"
#include "printing/page_layout.h"
#include "printing/page_printers.h"
#include "printing/page_renderer.h"
#include "printing/raw_port_writer.h"
#include "printing/raw_text.h"

namespace tcpsrv {

namespace {

const QString kConsoleKind = QStringLiteral("PRINTER");
const QString kFailureMark = QStringLiteral("9999");

void reportUndelivered(const QString& destination, int tickets) {
    WriteLog(QStringLiteral("列印未完成, 程式結束:%1 [%2]").arg(destination).arg(tickets));
}

const std::optional<SlipMark>& markOf(const SpooledTicket& t) {
    return t.kind == SpooledTicket::Kind::Raw ? t.raw.mark : t.page.mark;
}

// The lane of a port: its destination, shared by every port name that leads there.
QString portLaneKey(const PortRoute& port) {
    const QString destination = port.destination.key();
    return destination.isEmpty() ? port.name : destination;
}

// How long a port that took a ticket counts as ready without being opened again.
constexpr qint64 kReadyAfterDeliveryMs = 1000;

QString destinationName(const SpooledTicket& t) {
    return t.kind == SpooledTicket::Kind::Raw ? t.raw.port.name : t.page.printer;
}

// The line a ticket printed on a backup carries first, so the kitchen knows where it belongs.
QString backupHeading(const QString& mainDestination) {
    return QStringLiteral("*** 原出單機: ") + mainDestination + QStringLiteral(" ***");
}

}  // namespace

bool printPageToSystem(const PageJob& job, QString* error) {
    const LaidOutDocument laid = layoutDocument(job.document, job.baseFont);
    if (!laid.problems.isEmpty())
        ErrLog(QStringLiteral("PagePrintQueue"), Failure{1, laid.problems.join(QStringLiteral("; "))});
    return renderToPrinter(laid, job.printer, error);
}

// One destination: its waiting tickets (the first is the one being tried) and one worker.
struct PrinterSink::Lane {
    QString key;
    QString shown;
    PrinterBoard::Kind kind = PrinterBoard::Kind::Port;
    std::deque<Ticket> waiting;
    std::condition_variable wake;
    std::thread thread;
    // Failing since (reset by a delivery); the notice of a long failure is given once.
    bool down = false;
    Clock::time_point downSince;
    bool warned = false;
    QDateTime lastDelivered;  // the platform clock's time of the last delivery
    // The queue as last shown on the console.
    int shownCount = 0;
    QDateTime shownOldest;
};

PrinterSink::PrinterSink(ServerState& state, PagePrinter printPage)
    : state_(state), printPage_(std::move(printPage)), now_([] { return QDateTime::currentDateTime(); }) {}

PrinterSink::~PrinterSink() { stop(spool_ ? 0 : -1); }

void PrinterSink::setBackups(RawBackup raw, PageBackup page) {
    rawBackup_ = std::move(raw);
    pageBackup_ = std::move(page);
}

void PrinterSink::setConsole(Console* console, const QString& title) {
    console_ = console;
    title_ = title;
}

bool PrinterSink::isPrinterInstalled(const QString& printer) { return tcpsrv::isPrinterInstalled(printer); }

bool PrinterSink::isPortReady(const PortRoute& port) {
    // Opening the port to see that it is there costs more than building a small ticket, and
    // an order's tickets ask while its batch holds the database's writer: a port that took a
    // ticket a moment ago counts as ready. Should it have gone since, its lane reports it.
    if (isPortName(port.name)) {
        const QDateTime now = now_();
        std::lock_guard lock(mutex_);
        const auto it = lanes_.find(portLaneKey(port));
        if (it != lanes_.end() && !it->second->down && it->second->lastDelivered.isValid()) {
            const qint64 since = it->second->lastDelivered.msecsTo(now);
            if (since >= 0 && since < kReadyAfterDeliveryMs) return true;
        }
    }
    return tcpsrv::isPortReady(port);
}

void PrinterSink::deliver(RawTicket ticket) {
    auto t = std::make_shared<SpooledTicket>();
    t->kind = SpooledTicket::Kind::Raw;
    t->raw = std::move(ticket);
    handOver(std::move(t));
}

void PrinterSink::deliver(PageJob job) {
    auto t = std::make_shared<SpooledTicket>();
    t->kind = SpooledTicket::Kind::Page;
    t->page = std::move(job);
    handOver(std::move(t));
}

void PrinterSink::handOver(Ticket ticket) {
    ticket->queuedAt = now_();
    std::lock_guard order(handOver_);
    {
        std::lock_guard lock(mutex_);
        resumeLocked();
    }
    // Durable before it is queued: the request writes the file, the syncer makes the files of
    // all requests durable together (group commit) and then queues them, in this order.
    if (spool_ && spool_->stage(*ticket)) {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            ++pending_;
            if (!syncer_.joinable()) {
                syncerRunning_ = true;
                syncer_ = std::thread([this] { runSyncer(); });
            }
            stageLocked(Staged{std::move(ticket), {}});
            return;
        }
        spool_->commit();  // kept for the next start
    }
    std::unique_lock lock(mutex_);
    if (stopping_) {
        lock.unlock();
        reportUndelivered(destinationName(*ticket), 1);
        return;
    }
    Lane& lane = laneFor(*ticket);
    if (board_) board_->handedOver(lane.shown, lane.kind);
    push(lane, std::move(ticket));
    reportQueue(lane, lock);
}

void PrinterSink::resume(const QSet<QString>& unsettled) {
    std::lock_guard order(handOver_);
    std::lock_guard lock(mutex_);
    unsettled_ = unsettled;
    resumeLocked();
}

void PrinterSink::resumeLocked() {
    if (resumed_ || !spool_) return;
    resumed_ = true;
    std::vector<SpooledTicket> left = spool_->load();
    int queued = 0, dropped = 0;
    for (SpooledTicket& t : left) {
        const QString& request = t.kind == SpooledTicket::Kind::Raw ? t.raw.request : t.page.request;
        if (!request.isEmpty() && unsettled_.contains(request)) {
            spool_->remove(t);
            ++dropped;
            continue;
        }
        Lane& lane = laneFor(t);
        if (board_) board_->handedOver(lane.shown, lane.kind);
        push(lane, std::make_shared<SpooledTicket>(std::move(t)));
        ++queued;
    }
    if (queued > 0) WriteLog(QStringLiteral("列印佇列: 上次未印完的單據 %1 張重新送印").arg(queued));
    if (dropped > 0)
        WriteLog(QStringLiteral("print queue: %1 tickets of unsettled requests dropped, their batches are printed again")
                     .arg(dropped));
}

bool PrinterSink::settleWhenSpooled(const QString& request) {
    if (!spool_ || !settle_) return false;
    {
        std::lock_guard order(handOver_);
        std::lock_guard lock(mutex_);
        // Behind the request's own tickets; with no syncer running they are all durable.
        if (syncerRunning_) {
            stageLocked(Staged{nullptr, request});
            return true;
        }
    }
    settle_({request});
    return true;
}

void PrinterSink::stageLocked(Staged staged) {
    staged_.push_back(std::move(staged));
    // The syncer takes all that is staged at once, so only the first of its round wakes it;
    // waking it again while it waits for its round would only put it back to sleep.
    if (staged_.size() == 1) stagedWake_.notify_one();
}

PrinterSink::Lane& PrinterSink::laneFor(const SpooledTicket& t) {
    QString key;
    const QString shown = spooledDestination(t);
    PrinterBoard::Kind kind = PrinterBoard::Kind::PagePrinter;
    if (t.kind == SpooledTicket::Kind::Raw) {
        key = portLaneKey(t.raw.port);
        kind = t.raw.port.destination.kind == PortDestination::Kind::Tcp ? PrinterBoard::Kind::NetworkPrinter
                                                                         : PrinterBoard::Kind::Port;
    } else {
        key = QStringLiteral("page:") + t.page.printer;
    }
    std::unique_ptr<Lane>& lane = lanes_[key];
    if (!lane) {
        lane = std::make_unique<Lane>();
        lane->key = key;
        lane->shown = shown;
        lane->kind = kind;
    }
    return *lane;
}

void PrinterSink::push(Lane& lane, Ticket ticket) {
    lane.waiting.push_back(std::move(ticket));
    ++pending_;
    if (!lane.thread.joinable() && !stopping_) lane.thread = std::thread([this, &lane] { runLane(lane); });
    lane.wake.notify_one();
}

void PrinterSink::runSyncer() {
    std::unique_lock lock(mutex_);
    Clock::time_point lastRound;
    for (;;) {
        stagedWake_.wait(lock, [this] { return stopping_ || !staged_.empty(); });
        if (staged_.empty()) {
            syncerRunning_ = false;
            return;
        }
        // A round starts syncSpacing_ after the one before at the soonest: under load the
        // batches handed over meanwhile share its syncs (the spool's, the database log's,
        // the journal's done markers) instead of each paying for all three; after a quiet
        // spell a batch's round starts at once.
        const Clock::time_point next = lastRound + syncSpacing_;
        if (Clock::now() < next) stagedWake_.wait_until(lock, next, [this] { return stopping_; });
        lastRound = Clock::now();
        // A batch handing over its tickets finishes first: its tickets share one commit
        // instead of the first of them going alone.
        lock.unlock();
        batchTurn().unlock();
        lock.lock();
        std::vector<Staged> staged;
        staged.swap(staged_);
        lock.unlock();
        std::vector<Ticket> batch;
        QStringList settles;
        for (Staged& s : staged) {
            if (s.ticket)
                batch.push_back(std::move(s.ticket));
            else
                settles << s.settles;
        }
        spool_->commit();
        crashPoint("spooled");
        // The requests are done before their tickets can print: a crash before that reprints
        // their batches and drops these tickets at the next start, one after it prints these.
        if (!settles.isEmpty() && settle_) {
            settle_(settles);
            crashPoint("settled");
        }
        lock.lock();
        for (Ticket& t : batch) {
            Lane& lane = laneFor(*t);
            if (board_) board_->handedOver(lane.shown, lane.kind);
            push(lane, std::move(t));
            --pending_;  // counted when it was staged
            reportQueue(lane, lock);
        }
    }
}

bool PrinterSink::cancelled() const {
    std::lock_guard lock(mutex_);
    return stopping_ && Clock::now() >= deadline_;
}

bool PrinterSink::attempt(const SpooledTicket& t, QString* status, QString* reason) {
    if (t.kind == SpooledTicket::Kind::Raw) return tryWriteRawTicket(t.raw, status, reason, [this] { return cancelled(); });
    if (printPage_(t.page, reason)) return true;
    *status = QStringLiteral("列印失敗:%1 [%2]").arg(t.page.printer, t.page.document.name());
    return false;
}

void PrinterSink::runLane(Lane& lane) {
    std::unique_lock lock(mutex_);
    const SpooledTicket* tried = nullptr;  // the ticket the retry state belongs to
    int attempts = 0, waitMs = 0;
    Clock::time_point firstFailure;
    for (;;) {
        lane.wake.wait(lock, [&] { return stopping_ || !lane.waiting.empty(); });
        if (lane.waiting.empty() || (stopping_ && Clock::now() >= deadline_)) return;
        const Ticket ticket = lane.waiting.front();
        if (ticket.get() != tried) {
            tried = ticket.get();
            attempts = 0;
        }
        lock.unlock();
        QString status, reason;
        ++attempts;
        const bool printedBefore = ticket->delivered;  // by an earlier run, its mark still to write
        const bool ok = printedBefore || attempt(*ticket, &status, &reason);
        if (ok) {
            finishDelivered(lane, ticket, attempts);
            const QDateTime now = now_();
            lock.lock();
            lane.waiting.pop_front();
            tried = nullptr;
            if (!printedBefore) lane.lastDelivered = now;
            lane.down = false;
            lane.warned = false;
            --pending_;
            idle_.notify_all();
            reportQueue(lane, lock);
            continue;
        }

        const Clock::time_point now = Clock::now();
        if (attempts == 1) {
            firstFailure = now;
            waitMs = std::max(retry_.firstWaitMs, 1);
            if (ticket->kind == SpooledTicket::Kind::Raw) {
                reportRawTicketFailure(ticket->raw, state_, status, reason);
            } else {
                const QString text = status + QLatin1Char(' ') + reason;
                WriteLog(text);
                DispElaMsg(text);
            }
            if (board_) board_->failed(lane.shown, ticket->kind == SpooledTicket::Kind::Raw ? state_.statusMsg.get() : reason);
        } else {
            waitMs = std::min(waitMs * 2, std::max(retry_.longestWaitMs, waitMs));
        }
        lock.lock();
        if (!lane.down) {
            lane.down = true;
            lane.downSince = now;
        }
        if (!lane.warned && now - lane.downSince >= std::chrono::seconds(retry_.downWarningSeconds)) {
            lane.warned = true;
            const QString text = lane.shown + QStringLiteral(" 無法列印已超過 %1 秒, 待印 %2 張")
                                                  .arg(retry_.downWarningSeconds)
                                                  .arg(lane.waiting.size());
            lock.unlock();
            WriteLog(text);
            if (console_) console_->notice(title_, text);
            lock.lock();
        }
        if (now - lane.downSince >= std::chrono::seconds(retry_.backupAfterSeconds) && moveToBackup(lane, lock)) {
            tried = nullptr;
            continue;
        }
        if (stopping_ && noRetries_) return;
        const Clock::time_point next = now + std::chrono::milliseconds(waitMs);
        if (next > firstFailure + std::chrono::seconds(retry_.giveUpSeconds)) {
            lane.waiting.pop_front();
            tried = nullptr;
            lock.unlock();
            giveUp(ticket, attempts, reason);
            lock.lock();
            --pending_;
            idle_.notify_all();
            reportQueue(lane, lock);
            continue;
        }
        while (Clock::now() < next && !(stopping_ && Clock::now() >= deadline_))
            lane.wake.wait_until(lock, stopping_ ? std::min(next, deadline_) : next);
    }
}

void PrinterSink::finishDelivered(Lane& lane, const Ticket& ticket, int attempts) {
    if (attempts > 1)
        WriteLog(QStringLiteral("ticket for %1 printed at attempt %2").arg(destinationName(*ticket)).arg(attempts));
    if (board_) board_->delivered(lane.shown);
    const std::optional<SlipMark>& mark = markOf(*ticket);
    if (mark && mark->last && markWriter_) {
        // The ticket leaves the spool only after its mark is written (by the marker): a crash
        // in between prints it again at the next start and writes the mark then (a duplicate
        // ticket rather than an item marked by no ticket).
        std::unique_lock lock(mutex_);
        marking_.push_back(ticket);
        const quint64 batch = marksTaken_;
        if (!marker_.joinable()) marker_ = std::thread([this] { runMarker(); });
        markWake_.notify_one();
        markWritten_.wait(lock, [&] { return marksWritten_ > batch; });
        return;
    }
    if (spool_) spool_->remove(*ticket);
}

std::unique_lock<std::shared_mutex> PrinterSink::lockForMarks() const {
    return markLock_ ? std::unique_lock(*markLock_) : std::unique_lock<std::shared_mutex>();
}

void PrinterSink::runMarker() {
    std::unique_lock lock(mutex_);
    for (;;) {
        markWake_.wait(lock, [this] { return lanesEnded_ || !marking_.empty(); });
        if (marking_.empty()) return;  // every mark the lanes handed over is written
        lock.unlock();
        {
            const std::unique_lock<std::shared_mutex> database = lockForMarks();
            lock.lock();
            std::vector<Ticket> tickets;
            tickets.swap(marking_);
            ++marksTaken_;
            lock.unlock();
            writeMarks(tickets);
        }
        lock.lock();
        marksWritten_ = marksTaken_;
        markWritten_.notify_all();
    }
}

void PrinterSink::writeMarks(const std::vector<Ticket>& tickets) {
    std::vector<MarkWrite> marks;
    marks.reserve(tickets.size());
    for (const Ticket& t : tickets) marks.push_back(MarkWrite{*markOf(*t), markOf(*t)->slip});
    QString error;
    if (markWriter_(marks, &error)) {
        if (spool_)
            for (const Ticket& t : tickets) spool_->remove(*t);
        return;
    }
    // One at a time then, so one mark that cannot be written keeps only its own ticket. A
    // ticket whose mark is not written stays in the spool as delivered: the next start
    // writes the mark only.
    for (size_t i = 0; i < tickets.size(); ++i) {
        const Ticket& ticket = tickets[i];
        if (tickets.size() > 1 && markWriter_({marks[i]}, &error)) {
            if (spool_) spool_->remove(*ticket);
            continue;
        }
        const SlipMark& mark = marks[i].mark;
        ErrLog(QStringLiteral("fmTCPSrv_UpdateKPMark"),
               Failure{1, QStringLiteral("%1 %2 %3: %4 (kept for the next start)")
                              .arg(mark.kport, mark.orderPID, mark.orderTime, error)});
        if (spool_ && !ticket->delivered) {
            ticket->delivered = true;
            spool_->update(*ticket);
        }
    }
}

void PrinterSink::giveUp(const Ticket& ticket, int attempts, const QString& reason) {
    const QString text =
        QStringLiteral("ticket for %1 given up after %2 attempts (%3)").arg(destinationName(*ticket)).arg(attempts).arg(reason);
    WriteLog(text);
    ErrLog(ticket->kind == SpooledTicket::Kind::Raw ? ticket->raw.procedure : QStringLiteral("PagePrintQueue"),
           Failure{1, text});
    const std::optional<SlipMark>& mark = markOf(*ticket);
    if (mark && markWriter_) {
        // The items carry the failure mark, so the reprint finds them.
        QString error;
        bool written;
        {
            const std::unique_lock<std::shared_mutex> database = lockForMarks();
            written = markWriter_({MarkWrite{*mark, kFailureMark}}, &error);
        }
        if (!written)
            ErrLog(QStringLiteral("fmTCPSrv_UpdateKPMark"), Failure{1, mark->orderPID + QStringLiteral(": ") + error});
        if (!mark->failureText.isEmpty()) {
            state_.statusMsg.set(mark->failureText);
            DispElaMsg(mark->failureText);
            WriteLog(mark->failureText);
            if (console_) console_->notice(title_, mark->failureText);
        }
    }
    if (spool_) spool_->remove(*ticket);
}

bool PrinterSink::moveToBackup(Lane& lane, std::unique_lock<std::mutex>& lock) {
    if (lane.waiting.empty() || lane.waiting.front()->movedFrom.size() > 0 || lane.waiting.front()->delivered)
        return false;
    const SpooledTicket& front = *lane.waiting.front();
    std::optional<PortRoute> rawTo;
    QString pageTo;
    if (front.kind == SpooledTicket::Kind::Raw) {
        if (rawBackup_) rawTo = rawBackup_(front.raw.port.name);
        if (!rawTo || rawTo->destination.key() == front.raw.port.destination.key()) return false;
    } else {
        if (pageBackup_) pageTo = pageBackup_(front.page.printer);
        if (pageTo.isEmpty() || pageTo == front.page.printer) return false;
    }
    // Every waiting ticket that was not moved before goes, in its order.
    std::vector<Ticket> moving;
    for (auto it = lane.waiting.begin(); it != lane.waiting.end();) {
        if ((*it)->movedFrom.isEmpty() && !(*it)->delivered) {
            moving.push_back(*it);
            it = lane.waiting.erase(it);
        } else {
            ++it;
        }
    }
    const QString from = lane.shown;
    lock.unlock();
    std::vector<Ticket> moved;
    for (const Ticket& old : moving) {
        auto t = std::make_shared<SpooledTicket>(*old);
        t->id = 0;
        t->movedFrom = destinationName(*old);
        if (t->kind == SpooledTicket::Kind::Raw) {
            t->raw.port = *rawTo;
            RawTicketWriter heading;
            heading.line(backupHeading(t->movedFrom));
            t->raw.body = heading.bytes() + t->raw.body;
        } else {
            t->page.printer = pageTo;
            PageDocument doc;
            doc.setColumnSeparator(old->page.document.columnSeparator());
            bool headed = false;
            for (const PageOp& op : old->page.document.ops()) {
                doc.append(op);
                if (!headed && op.kind == PageOpKind::StartDoc) {
                    doc.paragraph(backupHeading(t->movedFrom));
                    headed = true;
                }
            }
            t->page.document = std::move(doc);
        }
        if (spool_) {
            spool_->add(*t);
            spool_->remove(*old);
        }
        moved.push_back(std::move(t));
    }
    const QString text = QStringLiteral("%1 無法列印, %2 張單據改送備援印表機 %3")
                             .arg(from)
                             .arg(moved.size())
                             .arg(destinationName(*moved.front()));
    WriteLog(text);
    logRow(text);
    lock.lock();
    Lane& backup = laneFor(*moved.front());
    for (Ticket& t : moved) {
        if (board_) board_->handedOver(backup.shown, backup.kind);
        push(backup, std::move(t));
    }
    pending_ -= long(moved.size());  // counted since they were handed over
    reportQueue(backup, lock);
    reportQueue(lane, lock);
    return true;
}

void PrinterSink::reportQueue(Lane& lane, std::unique_lock<std::mutex>& lock) {
    const int count = int(lane.waiting.size());
    const QDateTime oldest = count > 0 ? lane.waiting.front()->queuedAt : QDateTime();
    // A destination that delivers as fast as it gets tickets is not worth a row; one that
    // fails, or has shown a queue, reports every change.
    if ((count == lane.shownCount && oldest == lane.shownOldest) || (!lane.down && lane.shownCount == 0)) return;
    lane.shownCount = count;
    lane.shownOldest = oldest;
    const QString text = count == 0 ? lane.shown + QStringLiteral(": 待印 0 張")
                                    : lane.shown + QStringLiteral(": 待印 %1 張, 最早 %2")
                                                       .arg(count)
                                                       .arg(oldest.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    lock.unlock();
    logRow(text);
    lock.lock();
}

void PrinterSink::logRow(const QString& text) {
    if (console_)
        console_->logRow(kConsoleKind, text);
    else
        WriteLog(text);
}

std::vector<PrinterSink::LaneView> PrinterSink::lanes() const {
    std::lock_guard lock(mutex_);
    std::vector<LaneView> out;
    for (const auto& [key, lane] : lanes_)
        out.push_back(LaneView{lane->shown, int(lane->waiting.size()),
                               lane->waiting.empty() ? QDateTime() : lane->waiting.front()->queuedAt, lane->down});
    return out;
}

bool PrinterSink::waitIdle(int timeoutMs) {
    std::unique_lock lock(mutex_);
    const auto idle = [this] { return pending_ <= 0; };
    if (timeoutMs < 0) {
        idle_.wait(lock, idle);
        return true;
    }
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}

bool PrinterSink::stop(int timeoutMs) {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            stopping_ = true;
            noRetries_ = timeoutMs < 0;
            deadline_ = timeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
        }
    }
    // What is staged is made durable and queued first (it stays for the next start).
    stagedWake_.notify_all();
    if (syncer_.joinable()) syncer_.join();
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, lane] : lanes_) {
            lane->wake.notify_all();
            if (lane->thread.joinable()) threads.push_back(std::move(lane->thread));
        }
    }
    for (std::thread& t : threads) t.join();
    // The marks of what the lanes delivered are written before the sink stops.
    {
        std::lock_guard lock(mutex_);
        lanesEnded_ = true;
    }
    markWake_.notify_all();
    if (marker_.joinable()) marker_.join();
    bool nothingLeft = true;
    std::lock_guard lock(mutex_);
    for (auto& [key, lane] : lanes_) {
        if (lane->waiting.empty()) continue;
        nothingLeft = false;
        reportUndelivered(lane->shown, int(lane->waiting.size()));
        if (spool_) WriteLog(QStringLiteral("%1: %2 張單據留在列印佇列, 下次啟動時送印").arg(lane->shown).arg(lane->waiting.size()));
        pending_ -= long(lane->waiting.size());
        lane->waiting.clear();
    }
    idle_.notify_all();
    return nothingLeft;
}

}  // namespace tcpsrv
