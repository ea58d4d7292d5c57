#include "printing/printer_sink.h"

#include "core/logs.h"
#include "core/printer_board.h"
#include "core/server_state.h"
#include "printing/page_layout.h"
#include "printing/page_printers.h"
#include "printing/page_renderer.h"
#include "printing/raw_port_writer.h"

namespace tcpsrv {

namespace {

void reportUndelivered(const QString& destination, int tickets) {
    WriteLog(QStringLiteral("列印未完成, 程式結束:%1 [%2]").arg(destination).arg(tickets));
}

}  // namespace

bool printPageToSystem(const PageJob& job, QString* error) {
    const LaidOutDocument laid = layoutDocument(job.document, job.baseFont);
    if (!laid.problems.isEmpty())
        ErrLog(QStringLiteral("PagePrintQueue"), Failure{1, laid.problems.join(QStringLiteral("; "))});
    return renderToPrinter(laid, job.printer, error);
}

PrinterSink::PrinterSink(ServerState& state, PagePrinter printPage)
    : state_(state), printPage_(std::move(printPage)) {}

PrinterSink::~PrinterSink() { stop(-1); }

bool PrinterSink::isPrinterInstalled(const QString& printer) { return tcpsrv::isPrinterInstalled(printer); }

bool PrinterSink::isPortReady(const PortRoute& port) { return tcpsrv::isPortReady(port); }

void PrinterSink::submit(const QString& lane, const QString& what, DeliveryQueue::Job job) {
    if (!queue_.submit(lane, std::move(job))) reportUndelivered(what, 1);
}

void PrinterSink::deliver(RawTicket ticket) {
    const QString key = ticket.port.destination.key();
    const QString lane = key.isEmpty() ? ticket.port.name : key;
    const QString shown = key.isEmpty() ? ticket.port.name : ticket.port.name + QStringLiteral(" (") + key + QLatin1Char(')');
    if (board_)
        board_->handedOver(shown, ticket.port.destination.kind == PortDestination::Kind::Tcp ? PrinterBoard::Kind::NetworkPrinter
                                                                                           : PrinterBoard::Kind::Port);
    submit(lane, ticket.port.name, [this, shown, ticket = std::move(ticket)] { deliverRaw(ticket, shown); });
}

void PrinterSink::deliverRaw(const RawTicket& ticket, const QString& shown) {
    using Clock = std::chrono::steady_clock;
    QString status, reason;
    if (tryWriteRawTicket(ticket, &status, &reason)) {
        if (board_) board_->delivered(shown);
        return;
    }
    reportRawTicketFailure(ticket, state_, status, reason);
    if (board_) board_->failed(shown, state_.statusMsg.get());
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(retry_.giveUpSeconds);
    int waitMs = std::max(retry_.firstWaitMs, 1);
    for (int attempts = 1;; ++attempts) {
        const Clock::time_point next = Clock::now() + std::chrono::milliseconds(waitMs);
        if (next > giveUp) {
            const QString text = QStringLiteral("ticket for %1 given up after %2 attempts (%3)")
                                     .arg(ticket.port.name)
                                     .arg(attempts)
                                     .arg(reason);
            WriteLog(text);
            ErrLog(ticket.procedure, Failure{1, text});
            return;
        }
        if (!waitToRetry(next)) {
            reportUndelivered(ticket.port.name, 1);
            return;
        }
        if (tryWriteRawTicket(ticket, &status, &reason)) {
            WriteLog(QStringLiteral("ticket for %1 printed at attempt %2").arg(ticket.port.name).arg(attempts + 1));
            if (board_) board_->delivered(shown);
            return;
        }
        waitMs = std::min(waitMs * 2, std::max(retry_.longestWaitMs, waitMs));
    }
}

bool PrinterSink::waitToRetry(std::chrono::steady_clock::time_point next) {
    std::unique_lock lock(stopMutex_);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (stopRequested_ && now >= retryUntil_) return false;
        if (now >= next) return true;
        stopping_.wait_until(lock, stopRequested_ ? std::min(next, retryUntil_) : next);
    }
}

void PrinterSink::deliver(PageJob job) {
    const QString printer = job.printer;
    if (board_) board_->handedOver(printer, PrinterBoard::Kind::PagePrinter);
    submit(QStringLiteral("page:") + printer, printer, [this, job = std::move(job)] {
        QString error;
        if (!printPage_(job, &error)) {
            const QString text = QStringLiteral("列印失敗:%1 [%2] %3").arg(job.printer, job.document.name(), error);
            WriteLog(text);
            DispElaMsg(text);
            if (board_) board_->failed(job.printer, error);
        } else if (board_) {
            board_->delivered(job.printer);
        }
    });
}

bool PrinterSink::waitIdle(int timeoutMs) { return queue_.waitIdle(timeoutMs); }

bool PrinterSink::stop(int timeoutMs) {
    {
        std::lock_guard lock(stopMutex_);
        if (!stopRequested_) {
            stopRequested_ = true;
            retryUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        }
    }
    stopping_.notify_all();
    const auto dropped = queue_.stop(timeoutMs);
    for (const DeliveryQueue::Dropped& d : dropped) reportUndelivered(d.destination, d.jobs);
    return dropped.empty();
}

}  // namespace tcpsrv
