#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include "core/failure.h"

namespace tcpsrv {

class DbConnection;
class IntakeJournal;

// ORDERREQ: the id of every journaled order or return request whose batch was stored, with
// the batch's order number and batch time, written in the batch's own transaction, so that a
// stored batch and its id cannot disagree. A replay looks here before it stores a request
// again, and prints the tickets of a stored batch whose tickets may not have been spooled.

// What ORDERREQ knows of a request.
struct StoredRequest {
    bool stored = false;
    QString orderPID;   // "" in a row written before the batch was kept with the id
    QString orderTime;
};

// Creates the table when the database lacks it (a database made before the journal), and
// adds the batch columns to a table made before them.
bool ensureIntakeRequestTable(DbConnection& db, Failure* failure);
// Inside the batch's transaction.
bool recordIntakeRequest(DbConnection& db, const QString& id, const QDate& day, const QString& orderPID,
                         const QString& orderTime, Failure* failure);
bool findIntakeRequest(DbConnection& db, const QString& id, StoredRequest* request, Failure* failure);
// Marks journaled requests done in `journal` once the batches they stored are on disk (their
// commits did not wait for it). Should that sync fail they stay open, with a line in the error
// log: the next start settles them.
void finishJournaled(IntakeJournal& journal, const QStringList& ids);
// Removes the ids of requests older than `days` days before `today`.
bool pruneIntakeRequests(DbConnection& db, const QDate& today, int days, Failure* failure);

}  // namespace tcpsrv
