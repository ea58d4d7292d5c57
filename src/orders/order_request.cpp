#include "orders/order_request.h"

#include "core/crash_point.h"
#include "core/logs.h"
#include "db/connection.h"
#include "db/deferred_commits.h"
#include "db/parameters.h"
#include "db/transaction_guard.h"
#include "orders/business_date.h"
#include "orders/intake_requests.h"
#include "printing/ticket_sink.h"
#include <variant>
#include <vector>

namespace tcpsrv {

// Keeps the tickets of a batch built inside a transaction until it has committed; each
// carries the journaled request that built it (`request`, "" for none).
class HeldTickets final : public TicketSink {
public:
    HeldTickets(TicketSink& sink, const QString& request) : sink_(sink), request_(request) {}
    bool isPrinterInstalled(const QString& printer) override { return sink_.isPrinterInstalled(printer); }
    bool isPortReady(const PortRoute& port) override { return sink_.isPortReady(port); }
    void deliver(RawTicket ticket) override {
        ticket.request = request_;
        held_.emplace_back(std::move(ticket));
    }
    void deliver(PageJob job) override {
        job.request = request_;
        held_.emplace_back(std::move(job));
    }
    bool marksOnDelivery() const override { return sink_.marksOnDelivery(); }
    // Hands the tickets on, in the order they were built.
    void release() {
        for (auto& ticket : held_) std::visit([this](auto& t) { sink_.deliver(std::move(t)); }, ticket);
        held_.clear();
    }

private:
    TicketSink& sink_;
    QString request_;
    std::vector<std::variant<RawTicket, PageJob>> held_;
};

OrderRequest::OrderRequest(RequestContext& ctx, const QString& procedure)
    : ctx_(ctx), procedure_(procedure) {}

OrderRequest::~OrderRequest() {
    // A replayed request that failed is settled by the replay, which knows whether the
    // database could be reached.
    if (journal_ && !settledBySink_ && (committed_ || !ctx_.replay)) finishJournaled(*journal_, {entry_.id});
}

bool OrderRequest::begin(TransactionGuard& transaction, Failure* failure) {
    return journal_ ? transaction.beginDeferredSync(failure) : transaction.begin(failure);
}

QDateTime OrderRequest::now() const {
    return ctx_.replay ? ctx_.replay->time : ctx_.runtime.platform().clock->now();
}

bool OrderRequest::open(const QString& type, const QString& ackType, const QString& body, QString& result) {
    result.clear();
    IntakeJournal* journal = ctx_.runtime.intakeJournal();
    if (ctx_.replay) {
        entry_ = *ctx_.replay;
        journal_ = journal;
    } else {
        if (journal && journal->isOpen()) {
            entry_ = IntakeEntry{IntakeJournal::newId(), type, ctx_.slot, ctx_.peerAddress, now(), ctx_.subCode, body};
            if (journal->append(entry_)) journal_ = journal;
        }
        ctx_.sendSuccess(ackType, QStringLiteral("000000"), QString());
    }
    Failure failure;
    db_ = ctx_.db.main(&failure);
    if (!db_) return fail(result, failure);
    QStringList params;
    getParamValues(*db_, {QStringLiteral("OPDATE"), QStringLiteral("StoreID")}, &params);
    businessDate_ = orderBusinessDate(params.value(0), now().date());
    storeID_ = params.value(1);
    orderNoBy_ = businessDate_.toString(QStringLiteral("yyyyMMdd"));
    ctx_.state().orderNoBy.set(orderNoBy_);
    return true;
}

void OrderRequest::lockTable(const QString& tblName) {
    // PostgreSQL keeps orders for different tables apart: row locks, and numbers drawn by its
    // own function. Elsewhere (SQLite has one writer anyway) orders run one at a time.
    if (kind().DBType == QLatin1String("PG_SQL"))
        write_.lockTable(tblName);
    else
        write_.lockAll();
}

bool OrderRequest::commit(TransactionGuard& transaction, const QString& orderPID, const QString& batchTime,
                          BatchTickets tickets, Failure* failure) {
    if (journal_ && !recordIntakeRequest(*db_, entry_.id, now().date(), orderPID, batchTime, failure)) return false;
    tickets_ = std::move(tickets);
    // SQLite lets one writer in at a time, so a transaction of the tickets' own would only
    // queue behind the next batch and sync once more.
    TicketSink* sink = ctx_.runtime.tickets();
    if (kind().DBType == QLatin1String("SQLITE") && sink && ctx_.runtime.printForms()) {
        held_ = std::make_unique<HeldTickets>(*sink, journal_ ? entry_.id : QString());
        build(*held_);
    }
    if (!transaction.commit(failure)) {
        held_.reset();
        return false;
    }
    committed_ = true;
    crashPoint("committed");
    return true;
}

bool OrderRequest::fail(QString& result, const Failure& failure) {
    ErrLogBox(procedure_, failure);
    result.clear();
    return false;
}

void OrderRequest::build(TicketSink& to) {
    PrintContext print{*db_,           *ctx_.config,  *ctx_.service, ctx_.state(),
                       ctx_.console(), ctx_.settings(), *ctx_.runtime.printForms(), to,
                       orderNoBy_,     ctx_.service->curOpDate, now()};
    tickets_(print);
}

void OrderRequest::print(BatchTickets tickets) {
    tickets_ = std::move(tickets);
    print();
}

void OrderRequest::print() {
    TicketSink* sink = ctx_.runtime.tickets();
    if (!sink || !ctx_.runtime.printForms()) {
        write_.unlock();
        ErrLog(procedure_, Failure{1, QStringLiteral("no ticket sink: the batch is not printed")});
        return;
    }
    const std::unique_lock turn = sink->batchTurn();
    write_.unlock();
    const QString request = journal_ ? entry_.id : QString();
    const auto handedOver = [&] {
        if (journal_ && committed_) settledBySink_ = sink->settleWhenSpooled(request);
    };
    if (held_) {
        held_->release();
        handedOver();
        return;
    }
    // The numbers the tickets draw and the marks they write are committed together, one
    // commit instead of one each, and the tickets leave once they are. Should that
    // transaction fail, they are built again with every number in a transaction of its own.
    HeldTickets held(*sink, request);
    Failure failure;
    if (db_->begin(&failure)) {
        build(held);
        if (!db_->transactionFailed() && db_->commit(&failure)) {
            held.release();
            handedOver();
            return;
        }
        Failure ignored;
        db_->rollback(&ignored);
        if (!failure.isSet()) failure = Failure{1, QStringLiteral("a statement of the tickets failed")};
    }
    ErrLog(procedure_, Failure{failure.number, failure.description + QStringLiteral(": tickets built again")});
    HeldTickets again(*sink, request);
    build(again);
    again.release();
    handedOver();
}

}  // namespace tcpsrv
