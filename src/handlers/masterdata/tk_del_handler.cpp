/*
 * Handles TK_DEL. It reads the batch number and selling store from the first two comma-separated
 * fields and checks TK_H while holding the database write lock. When the header exists, it deletes
 * that batch's TK_H and TK_I rows in one transaction. A deletion and an absent batch are both
 * logged and answered with "000000", and false comes only when the body, the connection, the check
 * or the deletes fail.
 */
#include <mutex>
#include "core/logs.h"
#include "db/parameters.h"
#include "db/transaction_guard.h"
#include "db/write_lock.h"
#include "handlers/masterdata/handler_support.h"
#include "handlers/masterdata/masterdata_handlers.h"
#include "handlers/masterdata/ticket_records.h"

namespace tcpsrv {

namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgDeleteTK");
const QString kAction = QStringLiteral("刪除票券");

// Both deletes in one transaction; on a failure the failing statement goes to the activity log.
bool deleteBatch(DbConnection& conn, const QString& batch, const QString& store) {
    const QString condition = ticketBatchCondition(batch, store);
    Failure failure;
    TransactionGuard transaction(conn);
    if (!transaction.begin(&failure)) {
        ErrLogBox(kProc, failure);
        return false;
    }
    // The header is deleted first, and a failure on either statement returns before the commit.
    for (const QString& sql : {QStringLiteral("delete from tk_h ") + condition, QStringLiteral("delete from tk_i ") + condition}) {
        if (!conn.execute(sql, nullptr, &failure)) {
            WriteLog(sql);
            ErrLog(kProc, failure);
            return false;
        }
    }
    if (!transaction.commit(&failure)) {
        ErrLog(kProc, failure);
        return false;
    }
    return true;
}

}  // namespace

// TK_DEL: batch number and selling store separated by ",".
bool MsgDeleteTK(RequestContext& ctx, const QString& body, QString& result) {
    // Parsed before the connection is fetched. The fields are used untrimmed, and any past the
    // second are ignored.
    const QStringList fields = body.split(u',');
    if (fields.size() < 2) {
        ErrLogBox(kProc, Failure{-1, QStringLiteral("TK_DEL needs the batch number and the store: ") + body.left(80)});
        return false;
    }
    const QString& batch = fields[0];
    const QString& store = fields[1];
    DbConnection* conn = mainConnection(ctx, kProc);
    if (!conn) return false;
    Failure failure;
    const QString& program = ctx.config->baseName;
    bool exists = false;
    {
        // The check and the delete share one hold of the lock, so no other holder can change the
        // batch between them. Logging and the reply run after the lock is released.
        std::lock_guard write(databaseWriteLock());
        if (!ticketBatchExists(*conn, batch, store, &exists, &failure)) {
            ErrLogBox(kProc, failure);
            return false;
        }
        // The delete is keyed on the header: with no TK_H row, the batch's TK_I rows are left
        // untouched.
        if (exists && !deleteBatch(*conn, batch, store)) {
            WriteAPLog(*conn, program, kAction, QStringLiteral("刪除總公司票券售出記錄失敗,批次號:") + batch, &store);
            return false;
        }
    }
    QString text;
    if (exists) {
        WriteAPLog(*conn, program, kAction, QStringLiteral("成功刪除總公司票券售出記錄,批次號:") + batch, &store);
        text = QStringLiteral("成功刪除總公司票券售出記錄");
    } else {
        text = QStringLiteral("總公司該筆銷售記錄不存在,批次號 = ") + batch + QStringLiteral(" 售出店別:") + store;
        WriteAPLog(*conn, program, kAction, text);
    }
    sendReply(ctx, kProc, QStringLiteral("TK_DEL"), QStringLiteral("000000"), text);
    return true;
}

}  // namespace tcpsrv
