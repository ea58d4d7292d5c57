#include "orders/order_request.h"

#include "core/logs.h"
#include "db/connection.h"
#include "db/write_lock.h"
#include "orders/business_date.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

OrderRequest::OrderRequest(RequestContext& ctx, const QString& procedure)
    : ctx_(ctx), procedure_(procedure), write_(databaseWriteLock(), std::defer_lock) {}

QDateTime OrderRequest::now() const { return ctx_.runtime.platform().clock->now(); }

bool OrderRequest::open(const QString& ackType, QString& result) {
    result.clear();
    ctx_.sendSuccess(ackType, QStringLiteral("000000"), QString());
    write_.lock();
    Failure failure;
    db_ = ctx_.db.main(&failure);
    if (!db_) return fail(result, failure);
    businessDate_ = orderBusinessDate(*db_, now().date());
    orderNoBy_ = businessDate_.toString(QStringLiteral("yyyyMMdd"));
    ctx_.state().orderNoBy.set(orderNoBy_);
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
