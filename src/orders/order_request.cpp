#include "orders/order_request.h"

#include "core/logs.h"
#include "db/connection.h"
#include "db/parameters.h"
#include "db/transaction_guard.h"
#include "orders/business_date.h"
#include "orders/intake_requests.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

OrderRequest::OrderRequest(RequestContext& ctx, const QString& procedure)
    : ctx_(ctx), procedure_(procedure) {}

OrderRequest::~OrderRequest() {
    // A replayed request that failed is settled by the replay, which knows whether the
    // database could be reached.
    if (journal_ && (committed_ || !ctx_.replay)) journal_->finish(entry_.id, committed_);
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

bool OrderRequest::commit(TransactionGuard& transaction, Failure* failure) {
    if (journal_ && !recordIntakeRequest(*db_, entry_.id, now().date(), failure)) return false;
    if (!transaction.commit(failure)) return false;
    committed_ = true;
    return true;
}

bool OrderRequest::fail(QString& result, const Failure& failure) {
    ErrLogBox(procedure_, failure);
    result.clear();
    return false;
}

void OrderRequest::print(const std::function<void(PrintContext&)>& tickets) {
    Runtime& runtime = ctx_.runtime;
    TicketSink* sink = runtime.tickets();
    PrintForms* forms = runtime.printForms();
    if (!sink || !forms) {
        write_.unlock();
        ErrLog(procedure_, Failure{1, QStringLiteral("no ticket sink: the batch is not printed")});
        return;
    }
    const std::unique_lock turn = sink->batchTurn();
    write_.unlock();
    PrintContext print{*db_,         *ctx_.config,     *ctx_.service, ctx_.state(), ctx_.console(), ctx_.settings(),
                       *forms,       *sink,            orderNoBy_,    ctx_.service->curOpDate,      now()};
    tickets(print);
}

}  // namespace tcpsrv
