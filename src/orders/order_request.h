#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include "core/failure.h"
#include "db/write_lock.h"
#include "net/request_context.h"
#include "orders/intake_journal.h"
#include "printing/print_context.h"

namespace tcpsrv {

class DbConnection;
class HeldTickets;
class TransactionGuard;

// Builds the tickets of a batch with the print context it is given.
using BatchTickets = std::function<void(PrintContext&)>;

// What the order intake and the item return share: the acknowledgement sent at once, the
// write lock held until the batch is committed, the main connection, the business date
// (also OrderNoBy), the failure rule, and the tickets of the committed batch, built after
// the write lock has been released but still in batch order. Where the database lets one
// writer in at a time anyway (SQLite), they are built inside the batch's own transaction
// instead: the numbers they draw are committed with the batch, one commit for both, and the
// tickets leave once it has committed.
//
// With the intake journal on, the request is made durable in the journal before the
// acknowledgement goes out; its id is stored with the batch in the same transaction. The
// journal entry is marked done once the batch's tickets are durable in the ticket spool
// (the sink does it, before any of them prints), or when the request object goes (failed,
// or nothing spooled). A request replayed from the journal at start is not acknowledged
// again and keeps the time it arrived at.
class OrderRequest {
public:
    OrderRequest(RequestContext& ctx, const QString& procedure);
    ~OrderRequest();
    OrderRequest(const OrderRequest&) = delete;
    OrderRequest& operator=(const OrderRequest&) = delete;

    // Journals the request (`type`, `body`), sends the acknowledgement `ackType` & "00" &
    // "000000", opens the main connection and reads the business date
    // and the store identifier (both read fresh for every request: the daily close moves
    // the business date while the server runs).
    // False after reporting a failure (`result` empty).
    bool open(const QString& type, const QString& ackType, const QString& body, QString& result);

    // The write lock, held until the batch is committed and has its turn for the tickets:
    // an order takes it for its table (orders for other tables go on beside it where the
    // database keeps them apart), a return for everything.
    void lockTable(const QString& tblName);
    void lockAll() { write_.lockAll(); }

    // Begins the batch's transaction. A journaled request's commit does not wait for the
    // disk: the request is durable in the journal, and the commit is made durable (with the
    // others of its time, one sync) before the journal marks the request done.
    bool begin(TransactionGuard& transaction, Failure* failure);

    DbConnection& db() const { return *db_; }
    const DbKind& kind() const { return ctx_.service->kind; }
    const QDate& businessDate() const { return businessDate_; }
    const QString& orderNoBy() const { return orderNoBy_; }
    // The parameter StoreID, read with the business date ("" when missing).
    const QString& storeID() const { return storeID_; }
    // The platform clock (a replayed request: the time it arrived): batch times.
    QDateTime now() const;

    // Stores the request id with the batch `orderPID` / `batchTime` (when journaled) and
    // commits the transaction; `tickets` are the batch's tickets, which print() prints.
    bool commit(TransactionGuard& transaction, const QString& orderPID, const QString& batchTime,
                BatchTickets tickets, Failure* failure);
    // A replayed request whose batch an earlier run stored (its tickets are printed again).
    void takeStored() { committed_ = true; }

    // A failure of the request: an error block (and a notice) under the handler's name; the
    // failure reply carries no reason. Returns false.
    bool fail(QString& result, const Failure& failure);
    bool fail(QString& result, const QString& reason) { return fail(result, Failure{1, reason}); }

    // After the commit: takes the ticket sink's batch turn, lets the next writer in, and
    // prints the tickets given to commit() (or `tickets`, for a batch stored earlier).
    void print();
    void print(BatchTickets tickets);

private:
    // The tickets built with this request's print context, delivered to `to`.
    void build(TicketSink& to);

    RequestContext& ctx_;
    QString procedure_;
    OrderWriteLock write_;
    DbConnection* db_ = nullptr;
    QDate businessDate_;
    QString orderNoBy_;
    QString storeID_;
    IntakeJournal* journal_ = nullptr;  // set while the request has an open journal entry
    IntakeEntry entry_;
    bool committed_ = false;
    bool settledBySink_ = false;
    BatchTickets tickets_;
    std::unique_ptr<HeldTickets> held_;  // built inside the batch's transaction
};

}  // namespace tcpsrv
