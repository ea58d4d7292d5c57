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
    submit(lane, ticket.port.name, [this, shown, ticket = std::move(ticket)] {
        const bool ok = writeRawTicket(ticket, state_);
        if (!board_) return;
        if (ok) board_->delivered(shown);
        else board_->failed(shown, state_.statusMsg.get());
    });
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
    const auto dropped = queue_.stop(timeoutMs);
    for (const DeliveryQueue::Dropped& d : dropped) reportUndelivered(d.destination, d.jobs);
    return dropped.empty();
}

}  // namespace tcpsrv
