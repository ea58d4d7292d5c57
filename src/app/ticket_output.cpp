#include "app/ticket_output.h"

#include "core/printer_board.h"
#include "printing/print_forms.h"
#include "printing/printer_sink.h"

namespace tcpsrv {

struct TicketOutput::Parts {
    Parts(ServerState& state, std::function<QDateTime()> now) : board(std::move(now)), sink(state) {}
    PrintForms forms;
    PrinterBoard board;
    PrinterSink sink;
};

TicketOutput::TicketOutput(Runtime& runtime)
    : runtime_(runtime),
      parts_(std::make_unique<Parts>(runtime.state(), [clock = runtime.platform().clock] {
          return clock ? clock->now() : QDateTime::currentDateTime();
      })) {
    parts_->board.setConsole(&runtime_.console());
    parts_->sink.setBoard(&parts_->board);
    const std::shared_ptr<const ServerConfig> config = runtime.config();
    parts_->sink.setRawRetry(
        RawRetry{config->portRetryFirstMs, config->portRetryLongestMs, config->portRetryGiveUpSeconds});
    runtime_.setPrintForms(&parts_->forms);
    runtime_.setTickets(&parts_->sink);
}

TicketOutput::~TicketOutput() {
    parts_->sink.stop(-1);
    runtime_.setTickets(nullptr);
    runtime_.setPrintForms(nullptr);
}

bool TicketOutput::drain(int timeoutMs) { return parts_->sink.stop(timeoutMs); }

PrinterBoard& TicketOutput::board() { return parts_->board; }

}  // namespace tcpsrv
