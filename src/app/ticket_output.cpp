#include "app/ticket_output.h"

#include "core/ini_file.h"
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

namespace {

// INI section PORTS: how a raw ticket whose port fails is tried again.
RawRetry rawRetry(const QString& iniFile) {
    RawRetry retry;
    const auto read = [&](const char* key, int* value) {
        bool ok = false;
        const int n = ReadINI(iniFile, QStringLiteral("PORTS"), QLatin1String(key)).trimmed().toInt(&ok);
        if (ok && n >= 0) *value = n;
    };
    read("RetryFirstMs", &retry.firstWaitMs);
    read("RetryLongestMs", &retry.longestWaitMs);
    read("RetryGiveUpSeconds", &retry.giveUpSeconds);
    return retry;
}

}  // namespace

TicketOutput::TicketOutput(Runtime& runtime)
    : runtime_(runtime),
      parts_(std::make_unique<Parts>(runtime.state(), [clock = runtime.platform().clock] {
          return clock ? clock->now() : QDateTime::currentDateTime();
      })) {
    parts_->board.setConsole(&runtime_.console());
    parts_->sink.setBoard(&parts_->board);
    parts_->sink.setRawRetry(rawRetry(runtime.config()->iniFile));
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
