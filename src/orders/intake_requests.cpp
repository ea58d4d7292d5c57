#include "orders/intake_requests.h"

#include "db/connection.h"
#include "db/quoting.h"
#include "printing/ticket_rows.h"

namespace tcpsrv {
namespace {

QString dayText(const QDate& day) { return day.toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace

bool ensureIntakeRequestTable(DbConnection& db, Failure* failure) {
    Failure missing;
    if (auto probe = db.query(QStringLiteral("SELECT ReqID FROM ORDERREQ WHERE 1 = 0"), &missing)) {
        finishResult(*probe);
        return true;
    }
    return db.execute(QStringLiteral("CREATE TABLE ORDERREQ (ReqID VARCHAR(40) NOT NULL PRIMARY KEY, ReqDate VARCHAR(10))"),
                      nullptr, failure);
}

bool recordIntakeRequest(DbConnection& db, const QString& id, const QDate& day, Failure* failure) {
    return db.execute(QStringLiteral("INSERT INTO ORDERREQ (ReqID, ReqDate) VALUES (") + QuotStr(id) +
                          QStringLiteral(", ") + QuotStr(dayText(day)) + QLatin1Char(')'),
                      nullptr, failure);
}

bool intakeRequestStored(DbConnection& db, const QString& id, bool* stored, Failure* failure) {
    auto result = db.query(QStringLiteral("SELECT ReqID FROM ORDERREQ WHERE ReqID = ") + QuotStr(id), failure);
    if (!result) return false;
    *stored = result->next();
    if (*stored) finishResult(*result);
    if (result->failure().isSet()) {
        *failure = result->failure();
        return false;
    }
    return true;
}

bool pruneIntakeRequests(DbConnection& db, const QDate& today, int days, Failure* failure) {
    return db.execute(QStringLiteral("DELETE FROM ORDERREQ WHERE ReqDate < ") + QuotStr(dayText(today.addDays(-days))),
                      nullptr, failure);
}

}  // namespace tcpsrv
