#include "app/ticket_output.h"

#include "printing/print_forms.h"
#include "printing/printer_sink.h"

namespace tcpsrv {

struct TicketOutput::Parts {
    explicit Parts(ServerState& state) : sink(state) {}
    PrintForms forms;
    PrinterSink sink;
};

TicketOutput::TicketOutput(Runtime& runtime) : runtime_(runtime), parts_(std::make_unique<Parts>(runtime.state())) {
    runtime_.setPrintForms(&parts_->forms);
    runtime_.setTickets(&parts_->sink);
}

TicketOutput::~TicketOutput() {
    parts_->sink.stop(-1);
    runtime_.setTickets(nullptr);
    runtime_.setPrintForms(nullptr);
}

bool TicketOutput::drain(int timeoutMs) { return parts_->sink.stop(timeoutMs); }

}  // namespace tcpsrv
