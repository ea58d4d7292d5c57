#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <mutex>
#include "core/failure.h"
#include "net/request_context.h"
#include "printing/print_context.h"

namespace tcpsrv {

class DbConnection;

// What the order intake and the item return share: the acknowledgement sent at once, the
// write lock held until the batch is committed, the main connection, the business date
// (also OrderNoBy), the failure rule, and the tickets of the committed batch, built after
// the write lock has been released but still in batch order.
class OrderRequest {
public:
    OrderRequest(RequestContext& ctx, const QString& procedure);

    // Sends the acknowledgement `ackType` & "00" & "000000", takes the write lock, opens the
    // main connection and reads the business date. False after reporting a failure (`result`
    // empty).
    bool open(const QString& ackType, QString& result);

    DbConnection& db() const { return *db_; }
    const DbKind& kind() const { return ctx_.service->kind; }
    const QDate& businessDate() const { return businessDate_; }
    const QString& orderNoBy() const { return orderNoBy_; }
    // The platform clock: batch times.
    QDateTime now() const;

    // A failure of the request: an error block (and a notice) under the handler's name; the
    // failure reply carries no reason. Returns false.
    bool fail(QString& result, const Failure& failure);
    bool fail(QString& result, const QString& reason) { return fail(result, Failure{1, reason}); }

    // After the commit: takes the ticket sink's batch turn, lets the next writer in, and runs
    // `tickets` with the print context of this request.
    void print(const std::function<void(PrintContext&)>& tickets);

private:
    RequestContext& ctx_;
    QString procedure_;
    std::unique_lock<std::mutex> write_;
    DbConnection* db_ = nullptr;
    QDate businessDate_;
    QString orderNoBy_;
};

}  // namespace tcpsrv
