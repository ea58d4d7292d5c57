/*
 * Handles TK_ADD. The body is split at every comma into at least twenty fields, any beyond that
 * are ignored, and the fields are mapped by position into a ticket batch. storeBatch holds the
 * database write lock and one transaction while it refuses a batch already in TK_H for that store,
 * validates the ticket range, and writes the header plus one TK_I row per number. Each outcome
 * becomes a message in result and in the activity log, and only a stored batch gets a reply and
 * true.
 */
#include <mutex>
#include "core/logs.h"
#include "db/parameters.h"
#include "db/transaction_guard.h"
#include "db/write_lock.h"
#include "handlers/masterdata/handler_support.h"
#include "handlers/masterdata/masterdata_handlers.h"
#include "handlers/masterdata/ticket_numbers.h"
#include "handlers/masterdata/ticket_records.h"

namespace tcpsrv {

namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgAddTK");
const QString kAction = QStringLiteral("新增票券");
constexpr int kFields = 20;

// The body's positions differ from the struct's order: StoreID is field 11 and CSNO is the last,
// field 19. No field can hold a comma, because the body is split at every one.
TicketBatch batchOf(const QStringList& f) {
    TicketBatch b;
    b.TKBatch = f[0];
    b.TKType = f[1];
    b.TKDscp = f[2];
    b.TKNoB = f[3];
    b.TKNoE = f[4];
    b.TKDateS = f[5];
    b.TKValidDate = f[6];
    b.TKCount = f[7];
    b.TKPrice = f[8];
    b.TKAmt = f[9];
    b.TKCust = f[10];
    b.StoreID = f[11];
    b.Remark = f[12];
    b.ADDR1 = f[13];
    b.ADDR2 = f[14];
    b.Mobile = f[15];
    b.ZIP = f[16];
    b.TEL1 = f[17];
    b.TEL2 = f[18];
    b.CSNO = f[19];
    return b;
}

enum class StoreOutcome { Stored, Exists, Refused, Failed };

// The exists check, the header and every ticket row in one transaction: a failure leaves
// nothing of the batch behind.
StoreOutcome storeBatch(DbConnection& conn, const DbKind& kind, TicketBatch& batch, QString* refusal) {
    // The lock is held from the exists check to the commit, so two holders of it cannot both find
    // the batch absent and both insert it.
    std::lock_guard write(databaseWriteLock());
    Failure failure;
    TransactionGuard transaction(conn);
    bool exists = false;
    if (!transaction.begin(&failure) || !ticketBatchExists(conn, batch.TKBatch, batch.StoreID, &exists, &failure)) {
        ErrLogBox(kProc, failure);
        return StoreOutcome::Failed;
    }
    if (exists) return StoreOutcome::Exists;
    TicketRange range;
    // Checked before anything is inserted, so a refused range writes no header.
    if (!TicketRange::fromNumbers(batch.TKNoB, batch.TKNoE, &range, refusal)) return StoreOutcome::Refused;
    // The ADD_ functions log their own failures to the error log, so ErrLogBox is not called here.
    if (!ADD_TK_H(batch, conn, kind)) return StoreOutcome::Failed;
    TicketRow ticket;
    ticket.CSNO = batch.CSNO;
    ticket.TKBatch = batch.TKBatch;
    ticket.TKType = batch.TKType;
    ticket.TKPrice = batch.TKPrice;
    ticket.TKDateS = batch.TKDateS;
    ticket.TKDateE = batch.TKValidDate;
    ticket.StoreID = batch.StoreID;
    // This runs up to kMaxTickets inserts, each with the same copied batch values and a new TKNo;
    // "X98" to "X102" writes five rows.
    for (qint64 value = range.first; value <= range.last; ++value) {
        ticket.TKNo = range.number(value);
        if (!ADD_TK_I(ticket, conn, kind)) return StoreOutcome::Failed;
    }
    if (!transaction.commit(&failure)) {
        ErrLogBox(kProc, failure);
        return StoreOutcome::Failed;
    }
    return StoreOutcome::Stored;
}

}  // namespace

// TK_ADD: twenty fields separated by ",".
bool MsgAddTK(RequestContext& ctx, const QString& body, QString& result) {
    DbConnection* conn = mainConnection(ctx, kProc);
    if (!conn) return false;
    const QString& program = ctx.config->baseName;
    const QStringList fields = body.split(u',');
    // A short body such as "B1,T" gives 2 fields and is refused before anything is stored.
    if (fields.size() < kFields) {
        result = QStringLiteral("資料格式不符,只有") + QString::number(fields.size()) + QStringLiteral("個欄位,應為20欄");
        WriteAPLog(*conn, program, kAction, result);
        return false;
    }
    TicketBatch batch = batchOf(fields);
    const QString which = QStringLiteral(",批次號 = ") + batch.TKBatch + QStringLiteral(" 售出店別:") + batch.StoreID;
    QString refusal;
    switch (storeBatch(*conn, ctx.service->kind, batch, &refusal)) {
    case StoreOutcome::Stored:
        break;
    case StoreOutcome::Exists:
        result = QStringLiteral("總公司銷售記錄已存在") + which;
        WriteAPLog(*conn, program, kAction, result);
        return false;
    case StoreOutcome::Refused:
        result = refusal + which;
        WriteAPLog(*conn, program, kAction, result);
        return false;
    case StoreOutcome::Failed:
        result = QStringLiteral("新增總公司銷售記錄失敗") + which;
        WriteAPLog(*conn, program, kAction, result);
        return false;
    }
    WriteAPLog(*conn, program, kAction, QStringLiteral("成功新增總公司票券售出記錄,批次號:") + batch.TKBatch, &batch.StoreID);
    sendReply(ctx, kProc, QStringLiteral("TK_DEL"), QStringLiteral("000000"), QStringLiteral("成功新增總公司票券售出記錄"));
    return true;
}

}  // namespace tcpsrv
