#pragma once
#include <QString>
#include "core/failure.h"
#include "db/db_kind.h"

namespace tcpsrv {

class DbConnection;

// A TK_H row: one sold ticket batch as TK_ADD receives it (texts as received; dates and
// numbers are read from them when the row is written).
struct TicketBatch {
    qint64 RNo = 0;
    QString CSNO, TKBatch, TKType, TKDscp, TKNoB, TKNoE, TKDateS, TKValidDate, TKCount, TKPrice, TKAmt, TKCust;
    QString TEL1, TEL2, Mobile, ZIP, ADDR1, ADDR2, StoreID, Remark;
};

// A TK_I row: one ticket of a batch.
struct TicketRow {
    qint64 RNo = 0;
    QString CSNO, TKBatch, TKType, TKNo, TKPrice, TKDateS, TKDateE, StoreID;
};

// ADD_TK_H and ADD_TK_I: insert the row, FileDate from the database clock, and keep the new
// row's number in RNo. A failure is written to the error log; false then.
bool ADD_TK_H(TicketBatch& batch, DbConnection& conn, const DbKind& kind);
bool ADD_TK_I(TicketRow& ticket, DbConnection& conn, const DbKind& kind);

// Whether TK_H holds the batch of the store.
bool ticketBatchExists(DbConnection& conn, const QString& batch, const QString& store, bool* exists, Failure* failure);

// The condition that selects a batch of a store in TK_H and TK_I.
QString ticketBatchCondition(const QString& batch, const QString& store);

}  // namespace tcpsrv
