/*
 * Writes ticket batch headers (TK_H) and single tickets (TK_I), and finds a batch by its batch
 * number and selling store. Each insert pairs a static column list with values built per call,
 * matched by position, and passes them to insertRecord. The received texts are converted here with
 * textValue, dateValue and numberValue. ticketBatchCondition is shared by the exists check and by
 * TK_DEL's two deletes, so all of them select the same rows.
 */
#include "handlers/masterdata/ticket_records.h"

#include "db/connection.h"
#include "db/quoting.h"
#include "db/record_insert.h"

namespace tcpsrv {

bool ADD_TK_H(TicketBatch& b, DbConnection& conn, const DbKind& kind) {
    static const QStringList columns{
        QStringLiteral("CSNO"),    QStringLiteral("TKBatch"), QStringLiteral("TKType"),  QStringLiteral("TKDscp"),
        QStringLiteral("TKNoB"),   QStringLiteral("TKNoE"),   QStringLiteral("TKDateS"), QStringLiteral("TKValidDate"),
        QStringLiteral("TKCount"), QStringLiteral("TKPrice"), QStringLiteral("TKAmt"),   QStringLiteral("TKCust"),
        QStringLiteral("TEL1"),    QStringLiteral("TEL2"),    QStringLiteral("Mobile"),  QStringLiteral("ZIP"),
        QStringLiteral("ADDR1"),   QStringLiteral("ADDR2"),   QStringLiteral("StoreID"), QStringLiteral("Remark"),
        QStringLiteral("FileDate")};
    // The 21 values follow column order, and FileDate gets the database's current-time expression
    // rather than a quoted value.
    const QStringList values{
        textValue(b.CSNO),        textValue(b.TKBatch),      textValue(b.TKType),          textValue(b.TKDscp),
        textValue(b.TKNoB),       textValue(b.TKNoE),        dateValue(b.TKDateS, kind),   dateValue(b.TKValidDate, kind),
        numberValue(b.TKCount),   numberValue(b.TKPrice),    numberValue(b.TKAmt),         textValue(b.TKCust),
        textValue(b.TEL1),        textValue(b.TEL2),         textValue(b.Mobile),          textValue(b.ZIP),
        textValue(b.ADDR1),       textValue(b.ADDR2),        textValue(b.StoreID),         textValue(b.Remark),
        kind.DbNowFunc};
    return insertRecord(conn, QStringLiteral("TK_H"), columns, values, QStringLiteral("ADD_TK_H"), &b.RNo);
}

bool ADD_TK_I(TicketRow& t, DbConnection& conn, const DbKind& kind) {
    static const QStringList columns{
        QStringLiteral("CSNO"),     QStringLiteral("TKBatch"),  QStringLiteral("TKType"),  QStringLiteral("TKNo"),
        QStringLiteral("TKPrice"),  QStringLiteral("TKDateS"),  QStringLiteral("TKDateU"), QStringLiteral("TKDateE"),
        QStringLiteral("CheckNo"),  QStringLiteral("StoreID"),  QStringLiteral("DelMark"), QStringLiteral("UStoreID"),
        QStringLiteral("EStoreID"), QStringLiteral("TKRemark"), QStringLiteral("FileDate")};
    const QString empty = textValue(QString());
    // TKDateU is written from an empty text, and CheckNo, DelMark, UStoreID, EStoreID and TKRemark
    // are written as empty text. Only TKNo differs between the tickets of one batch.
    const QStringList values{
        textValue(t.CSNO),      textValue(t.TKBatch),       textValue(t.TKType),     textValue(t.TKNo),
        numberValue(t.TKPrice), dateValue(t.TKDateS, kind), dateValue(QString(), kind), dateValue(t.TKDateE, kind),
        empty,                  textValue(t.StoreID),       empty,                   empty,
        empty,                  empty,                      kind.DbNowFunc};
    return insertRecord(conn, QStringLiteral("TK_I"), columns, values, QStringLiteral("ADD_TK_I"), &t.RNo);
}

QString ticketBatchCondition(const QString& batch, const QString& store) {
    return QStringLiteral("where tkbatch = ") + QuotStr(batch) + QStringLiteral(" and storeid = ") + QuotStr(store);
}

bool ticketBatchExists(DbConnection& conn, const QString& batch, const QString& store, bool* exists, Failure* failure) {
    // Only whether a first row exists matters; its columns are never read.
    auto rows = conn.query(QStringLiteral("select * from tk_h ") + ticketBatchCondition(batch, store), failure);
    if (!rows) return false;
    *exists = rows->next();
    // A false next() can mean an error as well as no rows, so the result's failure is checked. On
    // an error the function returns false, and *exists must then be ignored.
    if (rows->failure().isSet()) {
        *failure = rows->failure();
        return false;
    }
    return true;
}

}  // namespace tcpsrv
