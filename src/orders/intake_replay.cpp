/*
 * Settles, once at start, the requests the previous run left open in the intake journal, and owns
 * that journal while the server runs. For each recovered entry in arrival order, the replay asks
 * ORDERREQ for its id. An unreadable answer leaves the entry open, a stored batch gets its tickets
 * built again, and an unstored request is run by its handler with replies discarded.
 * IntakeRecovery opens the journal, registers it with the runtime and starts the replay from
 * recover().
 */
#include "orders/intake_replay.h"

#include <QDir>
#include <exception>
#include "core/logs.h"
#include "db/db_session.h"
#include "orders/intake_journal.h"
#include "orders/intake_requests.h"
#include "orders/order_request.h"
#include "printing/print_routes.h"

namespace tcpsrv {
namespace {

const QString kProcedure = QStringLiteral("IntakeJournal_Replay");

// A linear search by type name; an unknown type yields nullptr, which the replay treats like a
// failed request.
RequestHandler handlerOf(DispatchTable table, const QString& type) {
    for (const DispatchEntry& entry : table)
        if (type == QLatin1String(entry.type)) return entry.handler;
    return nullptr;
}

void logReplay(const IntakeEntry& entry, const QString& outcome) {
    const QString text = QStringLiteral("journal replay: ") + entry.type + QStringLiteral(" from ") + entry.peer +
                         QLatin1Char('(') + QString::number(entry.slot) + QStringLiteral(") at ") +
                         entry.time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QStringLiteral(", ") + outcome;
    WriteFGLog(QStringLiteral("JOURNAL"), text);
    WriteLog(text);
}

// Runs the request's handler as the dispatcher would, with nowhere to send replies.
bool runEntry(const IntakeEntry& entry, RequestHandler handler, Runtime& runtime, DbSession& session,
              const std::shared_ptr<const ServiceSnapshot>& service) {
    ReplySink nowhere([](QByteArray) {});
    // The context carries the journaled slot, peer and sub-code and a pointer to the entry itself,
    // with a sink that drops every reply.
    RequestContext ctx{entry.slot, entry.peer, entry.subCode, nowhere, session, runtime, runtime.config(), service, &entry};
    QString result;
    try {
        // An exception from the handler is logged and counts as a failed run, the same as a false
        // return.
        return handler(ctx, entry.body, result);
    } catch (const std::exception& e) {
        ErrLog(kProcedure, Failure{-1, QString::fromLocal8Bit(e.what())});
    } catch (...) {
        ErrLog(kProcedure, Failure{-1, QStringLiteral("unexpected failure")});
    }
    return false;
}

// A batch the last run stored, whose tickets may not have reached the spool: they are built
// and handed over again (the spool dropped the ones it held at start).
void reprintEntry(const IntakeEntry& entry, const StoredRequest& batch, Runtime& runtime, DbSession& session,
                  const std::shared_ptr<const ServiceSnapshot>& service) {
    ReplySink nowhere([](QByteArray) {});
    RequestContext ctx{entry.slot, entry.peer, entry.subCode, nowhere, session, runtime, runtime.config(), service, &entry};
    OrderRequest request(ctx, kProcedure);
    QString result;
    if (!request.open(entry.type, QString(), entry.body, result)) return;
    request.takeStored();
    const bool isReturn = entry.type == QLatin1String("RTNODR");
    // The batch is printed from ORDERREQ's order number and batch time, with the return or order
    // layout chosen by the entry's type.
    request.print([&](PrintContext& print) {
        if (isReturn)
            printReturnBatch(print, batch.orderPID, batch.orderTime);
        else
            printOrderBatch(print, batch.orderPID, batch.orderTime);
    });
}

}  // namespace

bool replayIntakeJournal(IntakeJournal& journal, Runtime& runtime, const std::shared_ptr<const ServiceSnapshot>& service,
                         DispatchTable table) {
    DbSession& session = DbSession::current().use(service);
    Failure failure;
    DbConnection* db = session.main(&failure);
    // Without a connection or the table no id can be looked up, so the runtime drops the journal
    // and its open entries remain in the file.
    if (!db || !ensureIntakeRequestTable(*db, &failure)) {
        failure.description += QStringLiteral(": the intake journal is off until the next start");
        ErrLog(kProcedure, failure);
        runtime.setIntakeJournal(nullptr);
        return false;
    }
    // takeRecovered empties the list, so entries skipped below are not retried in this run but
    // remain open in the file.
    const std::vector<IntakeEntry> entries = journal.takeRecovered();
    for (const IntakeEntry& entry : entries) {
        StoredRequest stored;
        if (!findIntakeRequest(*db, entry.id, &stored, &failure)) {
            // Unknown outcome: the entry stays open and is tried again at the next start.
            ErrLog(kProcedure, failure);
            logReplay(entry, QStringLiteral("not settled: ") + failure.description);
            continue;
        }
        // A row with an empty OrderPID has no batch to print from, so the entry is only marked
        // done.
        if (stored.stored && stored.orderPID.isEmpty()) {
            // Kept by an earlier version, without its batch: nothing to print again.
            journal.finish(entry.id);
            logReplay(entry, QStringLiteral("already stored"));
            continue;
        }
        if (stored.stored) {
            reprintEntry(entry, stored, runtime, session, service);
            logReplay(entry, QStringLiteral("already stored, tickets printed again"));
            // The connection is asked for again after each entry; losing it ends the replay with
            // true, so the journal stays on and the entries not yet reached stay open.
            db = session.main(&failure);
            if (!db) return true;
            continue;
        }
        const RequestHandler handler = handlerOf(table, entry.type);
        if (handler && runEntry(entry, handler, runtime, session, service)) {
            logReplay(entry, QStringLiteral("stored"));
        } else {
            // After a failed run the connection decides the cause: if it is still there, the
            // request itself failed and is marked done so it is not retried; if it is gone, the
            // outcome is unknown.
            db = session.main(&failure);
            if (!db) {
                // The database went away: this entry and the ones after it wait for the next start.
                logReplay(entry, QStringLiteral("kept for the next start"));
                return true;
            }
            journal.finish(entry.id);
            logReplay(entry, QStringLiteral("failed"));
        }
        db = session.main(&failure);
        if (!db) return true;
    }
    // Pruning runs only when every entry was gone through, using the platform clock's date; its
    // failure is logged and does not change the result.
    const QDate today = runtime.platform().clock->now().date();
    if (!pruneIntakeRequests(*db, today, kIntakeRequestDays, &failure)) ErrLog(kProcedure, failure);
    return true;
}

IntakeRecovery::IntakeRecovery(Runtime& runtime, DispatchTable table) : runtime_(runtime), table_(table) {
    const std::shared_ptr<const ServerConfig> config = runtime.config();
    if (!config->journalEnabled) {
        WriteFGLog(QStringLiteral("JOURNAL"), QStringLiteral("order intake journal switched off"));
        return;
    }
    auto journal = std::make_unique<IntakeJournal>();
    Failure failure;
    // The file is baseName plus ".JNL" in the program folder; if it cannot be opened, journal_
    // stays null and nothing is registered.
    if (!journal->open(QDir(config->programFolder).filePath(config->baseName + QStringLiteral(".JNL")), &failure)) {
        failure.description += QStringLiteral(": the intake journal is off");
        ErrLog(QStringLiteral("IntakeJournal"), failure);
        return;
    }
    journal_ = std::move(journal);
    runtime_.setIntakeJournal(journal_.get());
}

IntakeRecovery::~IntakeRecovery() {
    // The runtime is cleared only while it still points at this journal, since a failed replay may
    // already have set it to nullptr.
    if (journal_ && runtime_.intakeJournal() == journal_.get()) runtime_.setIntakeJournal(nullptr);
}

void IntakeRecovery::recover(const std::shared_ptr<const ServiceSnapshot>& service) {
    // A runtime without a journal, as after a failed replay, skips the replay; once a replay
    // returns true it is not run again.
    if (recovered_ || !journal_ || !runtime_.intakeJournal()) return;
    recovered_ = replayIntakeJournal(*journal_, runtime_, service, table_);
}

}  // namespace tcpsrv
