/*
 * Checks whether each store uploaded its daily data. The store IDs are read first, then each store
 * is probed in m_check for the given day. A store with no row is logged. When locking is asked
 * for, its latest upload is looked up and, if it is too old, rows of storeright are deleted.
 * Statements go one after another on the caller's connection; any failure stops the loop at once.
 */
#include "handlers/admin/upload_check.h"

#include <QStringList>
#include "core/date_format.h"
#include "db/connection.h"
#include "db/db_kind.h"
#include "db/parameters.h"
#include "db/quoting.h"

namespace tcpsrv {
namespace {

const QString kAction = QStringLiteral("CheckDD");
// A store is locked only when daysTo is above this: a last upload 4 days before `day` gives 4 and
// locks; 3 days gives 3 and does not.
constexpr qint64 kLockAfterDays = 3;

// False with `failure` when reading the rows failed.
bool succeeded(const DbResult& result, Failure* failure) {
    // `next()` returning false can mean the end or an error, so the result's failure is checked
    // after the read loop.
    if (!result.failure().isSet()) return true;
    *failure = result.failure();
    return false;
}

// Fills `ids` with the StoreID column of every Store row, in listno order.
bool storeIds(DbConnection& conn, QStringList* ids, Failure* failure) {
    const std::unique_ptr<DbResult> stores = conn.query(QStringLiteral("Select * From Store order by listno "), failure);
    if (!stores) return false;
    const int column = stores->columnIndex(QStringLiteral("StoreID"));
    while (stores->next()) *ids << stores->text(column);
    return succeeded(*stores, failure);
}

// The store's last upload day; an invalid date when it never uploaded.
bool lastUpload(DbConnection& conn, const QString& storeId, QDate* last, Failure* failure) {
    const std::unique_ptr<DbResult> rows = conn.query(
        QStringLiteral("Select OPDate from m_check") + QStringLiteral(" Where storeid = ") + QuotStr(storeId) +
            QStringLiteral("   ORDER BY opdate desc "),
        failure);
    if (!rows) return false;
    // Rows are ordered by opdate descending, so the first row is the latest. With no row `last` is
    // left untouched, which is the invalid date the caller passes in.
    if (rows->next()) *last = toDateTime(rows->value(0)).date();
    return succeeded(*rows, failure);
}

}  // namespace

bool checkStoreUploads(DbConnection& conn, const QDate& day, bool lockStale, const QString& progId, Failure* failure) {
    // The day is formatted once; it goes into the query through QuotDate for the backend kind, and
    // as is into the log text.
    const QString d = day.toString(QStringLiteral("yyyy/MM/dd"));
    const DbKind kind = kindOf(conn);
    // The store list is read whole first: a backend streaming one result cannot run another
    // statement on the same connection meanwhile.
    QStringList ids;
    if (!storeIds(conn, &ids, failure)) return false;
    for (const QString& sid : ids) {
        bool uploaded = false;
        {
            // The block's scope releases this result before any later statement runs on the
            // connection.
            const std::unique_ptr<DbResult> row = conn.query(QStringLiteral("Select * from m_check") +
                                                                 QStringLiteral(" Where storeid = ") + QuotStr(sid) +
                                                                 QStringLiteral("   And opdate = ") + QuotDate(d, kind),
                                                             failure);
            if (!row) return false;
            // Any matching row counts as uploaded.
            uploaded = row->next();
            if (!succeeded(*row, failure)) return false;
        }
        if (uploaded) continue;
        // The missing upload is logged whether or not locking is on.
        WriteAPLog(conn, progId, kAction, QStringLiteral("店別:") + sid + QLatin1Char('-') + d + QStringLiteral("交易資料檔未轉入"));
        if (!lockStale) continue;

        QDate last;
        if (!lastUpload(conn, sid, &last, failure)) return false;
        // A store with no upload at all is skipped here; otherwise a store is skipped unless its
        // last upload is more than kLockAfterDays days before `day`.
        if (!last.isValid() || last.daysTo(day) <= kLockAfterDays) continue;
        // Removes the store's rights for every group whose grpid does not start with 'T'.
        const QString sql = QStringLiteral("Delete FROM storeright") + QStringLiteral(" Where storeid = ") + QuotStr(sid) +
                            QStringLiteral("   And left(grpid, 1) <> 'T' ");
        if (!conn.execute(sql, nullptr, failure)) return false;
        // The log row carries the full delete statement that was run.
        WriteAPLog(conn, progId, kAction, QStringLiteral("未上傳超過3天, 鎖定帳號:") + sql);
    }
    return true;
}

}  // namespace tcpsrv
