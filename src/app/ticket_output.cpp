/*
 * Builds and owns the ticket printing pipeline: print forms, the printer board, the spool and the
 * PrinterSink. The constructor wires them together and registers them with the runtime, and the
 * destructor unregisters them. The sink gets callbacks that read the runtime's current config and
 * settings for backup routes, write KPMark station marks to the main database, and finish
 * journaled orders once they are spooled. resume stores a service snapshot for the mark writer to
 * fall back on and restarts the sink with the journal's open requests. drain stops the sink within
 * a time limit.
 */
#include "app/ticket_output.h"

#include <QDir>
#include "core/logs.h"
#include "core/printer_board.h"
#include "db/db_session.h"
#include "db/transaction_guard.h"
#include "db/write_lock.h"
#include "orders/intake_journal.h"
#include "orders/intake_requests.h"
#include "printing/print_forms.h"
#include "printing/print_routes.h"
#include "printing/print_settings.h"
#include "printing/printer_sink.h"
#include "printing/ticket_spool.h"

namespace tcpsrv {

namespace {

// The marks in one transaction (a single one commits on its own).
bool writeStationMarks(DbConnection& db, const std::vector<PrinterSink::MarkWrite>& marks, Failure* failure) {
    // A single mark is written without its own transaction. With several marks, the first failure
    // returns before the commit is reached.
    if (marks.size() == 1) return writeStationMark(db, marks.front().mark, marks.front().value, failure);
    TransactionGuard transaction(db);
    if (!transaction.begin(failure)) return false;
    for (const auto& [mark, value] : marks)
        if (!writeStationMark(db, mark, value, failure)) return false;
    return transaction.commit(failure);
}

}  // namespace

struct TicketOutput::Parts {
    // The board and the sink get their clock and state before any other wiring in the constructor
    // runs.
    Parts(ServerState& state, std::function<QDateTime()> now) : board(std::move(now)), sink(state) {}
    PrintForms forms;
    PrinterBoard board;
    TicketSpool spool;
    // Set only when the spool opened; the destructor uses it to pick the sink's stop wait.
    bool spoolOpen = false;
    // Guards resumeService, which resume writes and the mark writer reads.
    std::mutex serviceMutex;
    std::shared_ptr<const ServiceSnapshot> resumeService;  // until the runtime has its own
    PrinterSink sink;  // last: its lanes use the parts above until it has stopped
};

TicketOutput::TicketOutput(Runtime& runtime)
    : runtime_(runtime),
      parts_(std::make_unique<Parts>(runtime.state(), [clock = runtime.platform().clock] {
          // The platform clock may be absent; the system time is used then.
          return clock ? clock->now() : QDateTime::currentDateTime();
      })) {
    const std::shared_ptr<const ServerConfig> config = runtime.config();
    Parts& p = *parts_;
    p.board.setConsole(&runtime_.console());
    p.sink.setBoard(&p.board);
    p.sink.setConsole(&runtime_.console(), config->baseName);
    p.sink.setClock([clock = runtime.platform().clock] { return clock ? clock->now() : QDateTime::currentDateTime(); });
    p.sink.setRetry(DeliveryRetry{config->portRetryFirstMs, config->portRetryLongestMs, config->portRetryGiveUpSeconds,
                                  config->portBackupAfterSeconds, config->portDownWarningSeconds});
    // When spooling is off, or the SPOOL folder fails to open, the sink runs without a spool; the
    // failure is only logged.
    if (config->spoolEnabled) {
        Failure failure;
        p.spoolOpen = p.spool.open(QDir(config->programFolder).filePath(QStringLiteral("SPOOL")), &failure);
        if (p.spoolOpen)
            p.sink.setSpool(&p.spool);
        else
            ErrLog(QStringLiteral("TicketSpool"), failure);
    }
    p.sink.setBackups(
        [this](const QString& port) -> std::optional<PortRoute> {
            const std::shared_ptr<const ServerConfig> now = runtime_.config();
            // The config is read on every call, so a reloaded config applies. For example, port "
            // lpt1 " looks up "LPT1.BACKUP", and a blank value means no backup.
            const QString backup = now->ports.value(port.trimmed().toUpper() + QStringLiteral(".BACKUP")).trimmed();
            if (backup.isEmpty()) return std::nullopt;
            return portRoute(*now, backup);
        },
        [this](const QString& printer) { return kpSetting(runtime_.settings(), printer + QStringLiteral(".Backup")).trimmed(); });
    // KPMark is written for the delivery lanes by the sink's marker, on its own connection to
    // the main database, under the write lock the order requests take (the sink holds it):
    // every mark waiting, in one transaction.
    p.sink.setMarkWriter([this](const std::vector<PrinterSink::MarkWrite>& marks, QString* error) {
        // The runtime's own snapshot wins. The one stored by resume is used only while the runtime
        // has none, or has no main connection string.
        std::shared_ptr<const ServiceSnapshot> service = runtime_.service();
        if (!service || service->mainConnectionString.isEmpty()) {
            std::lock_guard lock(parts_->serviceMutex);
            service = parts_->resumeService;
        }
        if (!service) {
            *error = QStringLiteral("the service has not started");
            return false;
        }
        Failure failure;
        if (DbConnection* db = DbSession::current().use(service).main(&failure); db && writeStationMarks(*db, marks, &failure))
            return true;
        *error = failure.description;
        return false;
    }, &databaseWriteLock());
    // A journaled order is done once its tickets are in the spool, before they print.
    p.sink.setSettle([this](const QStringList& requests) {
        if (IntakeJournal* journal = runtime_.intakeJournal()) finishJournaled(*journal, requests);
    });
    runtime_.setPrintForms(&p.forms);
    runtime_.setTickets(&p.sink);
}

TicketOutput::~TicketOutput() {
    // With an open spool the stop waits 0 ms, since what is left stays in the spool; without one
    // it passes -1.
    parts_->sink.stop(parts_->spoolOpen ? 0 : -1);
    // Unregistered before parts_ is destroyed after this body, so the runtime never keeps pointers
    // to the destroyed forms and sink.
    runtime_.setTickets(nullptr);
    runtime_.setPrintForms(nullptr);
}

void TicketOutput::resume(std::shared_ptr<const ServiceSnapshot> service) {
    {
        // Locked because the mark writer may read the snapshot at the same time.
        std::lock_guard lock(parts_->serviceMutex);
        parts_->resumeService = std::move(service);
    }
    IntakeJournal* journal = runtime_.intakeJournal();
    // Passes the journal's open ids, or an empty set when there is no journal.
    parts_->sink.resume(journal ? journal->openIds() : QSet<QString>());
}

// Returns the sink's stop result after waiting at most timeoutMs.
bool TicketOutput::drain(int timeoutMs) { return parts_->sink.stop(timeoutMs); }

PrinterBoard& TicketOutput::board() { return parts_->board; }

}  // namespace tcpsrv
