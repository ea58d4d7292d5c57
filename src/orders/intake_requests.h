#pragma once
#include <QDate>
#include <QString>
#include "core/failure.h"

namespace tcpsrv {

class DbConnection;

// ORDERREQ: the id of every journaled order or return request whose batch was stored, written
// in the batch's own transaction, so that a stored batch and its id cannot disagree. A replay
// looks here before it stores a request again.

// Creates the table when the database lacks it (a database made before the journal).
bool ensureIntakeRequestTable(DbConnection& db, Failure* failure);
// Inside the batch's transaction.
bool recordIntakeRequest(DbConnection& db, const QString& id, const QDate& day, Failure* failure);
bool intakeRequestStored(DbConnection& db, const QString& id, bool* stored, Failure* failure);
// Removes the ids of requests older than `days` days before `today`.
bool pruneIntakeRequests(DbConnection& db, const QDate& today, int days, Failure* failure);

}  // namespace tcpsrv
