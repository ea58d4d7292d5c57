/*
 * Reads and writes ORDERREQ, which ties a journaled request id to the batch it stored, and marks
 * journaled requests done once their batch commits are synced. ensureIntakeRequestTable() runs
 * before the replay's lookups, and pruneIntakeRequests() drops old rows.
 */
#include "orders/intake_requests.h"

#include "core/logs.h"
#include "db/connection.h"
#include "db/deferred_commits.h"
#include "db/quoting.h"
#include "orders/intake_journal.h"
#include "printing/ticket_rows.h"

namespace tcpsrv {
namespace {

QString dayText(const QDate& day) { return day.toString(QStringLiteral("yyyy/MM/dd")); }

// WHERE 1 = 0 returns no rows, so the query only tests that the table and the named columns exist;
// its failure is thrown away.
bool tableAnswers(DbConnection& db, const QString& columns) {
    Failure missing;
    auto probe = db.query(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ORDERREQ WHERE 1 = 0"), &missing);
    if (!probe) return false;
    finishResult(*probe);
    return true;
}

}  // namespace

bool ensureIntakeRequestTable(DbConnection& db, Failure* failure) {
    if (tableAnswers(db, QStringLiteral("ReqID, OrderPID, OrderTime"))) return true;
    // A table with ReqID but without the batch columns gets both added; if the first ALTER fails,
    // the second is skipped.
    if (tableAnswers(db, QStringLiteral("ReqID")))
        return db.execute(QStringLiteral("ALTER TABLE ORDERREQ ADD OrderPID VARCHAR(60)"), nullptr, failure) &&
               db.execute(QStringLiteral("ALTER TABLE ORDERREQ ADD OrderTime VARCHAR(8)"), nullptr, failure);
    return db.execute(QStringLiteral("CREATE TABLE ORDERREQ (ReqID VARCHAR(40) NOT NULL PRIMARY KEY, ReqDate VARCHAR(10), "
                                     "OrderPID VARCHAR(60), OrderTime VARCHAR(8))"),
                      nullptr, failure);
}

bool recordIntakeRequest(DbConnection& db, const QString& id, const QDate& day, const QString& orderPID,
                         const QString& orderTime, Failure* failure) {
    return db.execute(QStringLiteral("INSERT INTO ORDERREQ (ReqID, ReqDate, OrderPID, OrderTime) VALUES (") + QuotStr(id) +
                          QStringLiteral(", ") + QuotStr(dayText(day)) + QStringLiteral(", ") + QuotStr(orderPID) +
                          QStringLiteral(", ") + QuotStr(orderTime) + QLatin1Char(')'),
                      nullptr, failure);
}

bool findIntakeRequest(DbConnection& db, const QString& id, StoredRequest* request, Failure* failure) {
    auto result =
        db.query(QStringLiteral("SELECT OrderPID, OrderTime FROM ORDERREQ WHERE ReqID = ") + QuotStr(id), failure);
    if (!result) return false;
    *request = StoredRequest{};
    // stored is simply whether a row came back; the result's failure is checked afterwards, so an
    // error while fetching is not read as "not stored".
    request->stored = result->next();
    if (request->stored) {
        request->orderPID = result->text(0);
        request->orderTime = result->text(1);
        finishResult(*result);
    }
    if (result->failure().isSet()) {
        *failure = result->failure();
        return false;
    }
    return true;
}

bool pruneIntakeRequests(DbConnection& db, const QDate& today, int days, Failure* failure) {
    // ReqDate is zero-padded yyyy/MM/dd text, so a string comparison orders it by date; with days
    // 31 the cutoff is 31 days before today, and rows dated on the cutoff day itself are kept.
    return db.execute(QStringLiteral("DELETE FROM ORDERREQ WHERE ReqDate < ") + QuotStr(dayText(today.addDays(-days))),
                      nullptr, failure);
}

void finishJournaled(IntakeJournal& journal, const QStringList& ids) {
    Failure failure;
    // The journal is told only after the deferred commits are synced, so a done marker is not
    // written ahead of its batch reaching disk.
    if (!syncDeferredCommits(&failure)) {
        ErrLog(QStringLiteral("IntakeJournal"),
               Failure{failure.number, QStringLiteral("stored batches not synced, their requests stay open: ") +
                                           failure.description});
        return;
    }
    journal.finish(ids);
}

}  // namespace tcpsrv
