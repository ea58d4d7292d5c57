/*
 * Hands out the next number of a (NoCode, NoBy) sequence kept in table xxNO, using one of three
 * methods chosen from the connection's DbKind. The methods are the ODBC stored procedure
 * getNoNext, the database function getnonext, or a direct read followed by a conditional update of
 * the row. getXXNo dispatches to the method, logs a failure with ErrLogBox and an xxAPLOG row
 * through WriteAPLog, and writes its outputs only on success. The direct update retries in its own
 * transaction when another writer advances the row first, but inside a caller's transaction it
 * makes a single attempt. formatNoStr builds the printable text.
 */
#include "db/numbering.h"

#include <memory>
#include "core/logs.h"
#include "db/connection.h"
#include "db/db_failure.h"
#include "db/db_kind.h"
#include "db/odbc_connection.h"
#include "db/parameters.h"
#include "db/quoting.h"

namespace tcpsrv {

namespace {

// The most transactions the direct update tries when it runs outside a caller's transaction.
constexpr int kDirectUpdateAttempts = 5;

enum class Method { StoredProcedure, DirectUpdate, PgFunction };

// Traced against kindFor's rows: MS_SQL, ORACLE and SQL_DB use getDate() or SYSDATE and get
// StoredProcedure; ACCESS uses now() with "#" and gets DirectUpdate; PG_SQL uses now() with "'"
// and gets PgFunction.
Method methodFor(const DbKind& kind) {
    // SQLite reports now() and "'" like PostgreSQL, but has no numbering function: it uses
    // the direct update inside a write transaction.
    if (kind.DBType == QLatin1String("SQLITE")) return Method::DirectUpdate;
    if (kind.DbNowFunc != QLatin1String("now()")) return Method::StoredProcedure;
    if (kind.DbDateQuote != QLatin1String("'")) return Method::DirectUpdate;
    return Method::PgFunction;
}

QString methodName(Method method) {
    switch (method) {
    case Method::StoredProcedure: return QStringLiteral("getNoNext");
    case Method::DirectUpdate: return QStringLiteral("getNoMDB");
    case Method::PgFunction: return QStringLiteral("getNo_PGSQL");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

bool storedProcedure(DbConnection& conn, const QString& noCode, const QString& noBy, qint64* noNext, QString* noStr,
                     Failure* failure) {
    // Only OdbcConnection offers callGetNoNext, so any other connection type fails here without
    // touching the database.
    auto* odbc = dynamic_cast<OdbcConnection*>(&conn);
    if (!odbc) {
        *failure = dbFailure(QStringLiteral("The stored procedure getNoNext needs an ODBC connection."));
        return false;
    }
    return odbc->callGetNoNext(noCode, noBy, noStr, noNext, failure);
}

bool pgFunction(DbConnection& conn, const QString& noCode, const QString& noBy, qint64* noNext, QString* noStr,
                Failure* failure) {
    // The key values are embedded as quoted literals through QuotStr, not bound. The function's
    // row is read by the column names pnonext and pnonextstr.
    const QString sql = QStringLiteral("Select * From getnonext( ") + QuotStr(noCode) + QStringLiteral(", ") +
                        QuotStr(noBy) + QStringLiteral(" )");
    std::unique_ptr<DbResult> result = conn.query(sql, failure);
    if (!result) return false;
    // With no row, the result's own failure is reported when reading failed, and a generic message
    // otherwise.
    if (!result->next()) {
        *failure = result->failure().isSet() ? result->failure()
                                             : dbFailure(QStringLiteral("getnonext returned no row."));
        return false;
    }
    *noNext = result->value(QStringLiteral("pnonext")).toLongLong();
    *noStr = result->text(QStringLiteral("pnonextstr"));
    return true;
}

// One attempt of the direct update: read the row, then advance it only if nobody else did
// in between (the update names the number it read).
enum class Attempt { Done, Raced, Failed };

Attempt directUpdateOnce(DbConnection& conn, const DbKind& kind, const QString& noCode, const QString& noBy,
                         qint64* noNext, Failure* failure) {
    // Adds the WHERE clause with both key values bound; the read and the update share it, so both
    // name the same row.
    const auto withKey = [&](BoundSql sql) {
        return sql.append(u" Where NoCode = ").bind(QuotStr(noCode)).append(u"   And NoBy = ").bind(QuotStr(noBy));
    };
    std::unique_ptr<DbResult> result = conn.queryBound(withKey(QStringLiteral("Select * From xxNO")), failure);
    if (!result) return Attempt::Failed;
    const bool exists = result->next();
    if (result->failure().isSet()) {
        *failure = result->failure();
        return Attempt::Failed;
    }
    // current is the number handed out; the row is then moved to current + 1.
    const qint64 current = exists ? result->value(QStringLiteral("NoNext")).toLongLong() : 0;
    // The read is released before the update, so no statement of this connection is still open.
    result.reset();

    qint64 rows = 0;
    if (exists) {
        BoundSql sql = withKey(BoundSql(QStringLiteral("Update xxNO Set NoNext = "))
                                   .bind(QString::number(current + 1))
                                   .append(u", UpdDate = ")
                                   .append(kind.DbNowFunc));
        // The update matches only while NoNext still holds the value read. For example, if 7 was
        // read but another caller has already stored 8, zero rows change and the attempt counts as
        // Raced.
        sql.append(u"   And NoNext = ").bind(QString::number(current));
        if (!conn.executeBound(sql, &rows, failure)) return Attempt::Failed;
        if (rows == 0) return Attempt::Raced;
        *noNext = current;
        return Attempt::Done;
    }
    // A missing row is created holding 2, and 1 is returned, so a new sequence starts at 1. If
    // another caller inserts the same key first, this insert fails and the outcome is Failed.
    const QString sql = QStringLiteral("Insert Into xxNO ( NoCode, NoBy, NoNext, FileDate, UpdDate ) Values ( ") +
                        QuotStr(noCode) + QStringLiteral(", ") + QuotStr(noBy) + QStringLiteral(", 2, ") +
                        kind.DbNowFunc + QStringLiteral(", ") + kind.DbNowFunc + QStringLiteral(" )");
    // The row count of the insert is not checked; success of the statement is enough.
    if (!conn.execute(sql, &rows, failure)) return Attempt::Failed;
    *noNext = 1;
    return Attempt::Done;
}

// getNoMDB: the direct update of xxNO. Without a caller's transaction it runs in its own
// (a write transaction on SQLite, so concurrent callers queue); inside one it joins it.
bool directUpdate(DbConnection& conn, const DbKind& kind, const QString& noCode, const QString& noBy, qint64* noNext,
                  QString* noStr, Failure* failure) {
    // Inside a caller's transaction, nothing is begun, committed or retried here. A Raced outcome
    // leaves failure unset, so it gets the generic message.
    if (conn.inTransaction()) {
        if (directUpdateOnce(conn, kind, noCode, noBy, noNext, failure) != Attempt::Done) {
            if (!failure->isSet()) *failure = dbFailure(QStringLiteral("The number was taken by another program."));
            return false;
        }
        *noStr = formatNoStr(noBy, *noNext);
        return true;
    }
    for (int attempt = 1; attempt <= kDirectUpdateAttempts; ++attempt) {
        *failure = Failure{};
        if (!conn.begin(failure)) return false;
        const Attempt outcome = directUpdateOnce(conn, kind, noCode, noBy, noNext, failure);
        // A commit that fails also falls through to the rollback and another attempt.
        if (outcome == Attempt::Done && conn.commit(failure)) {
            *noStr = formatNoStr(noBy, *noNext);
            return true;
        }
        // The rollback's own failure goes to a throwaway, so the attempt's reason is kept.
        Failure ignored;
        conn.rollback(&ignored);
        // A failed insert may be a competitor creating the same sequence: read it again.
        if (outcome == Attempt::Failed && attempt == kDirectUpdateAttempts) return false;
    }
    // Reached after the last attempt raced, or when its commit failed; a commit failure already
    // set is kept.
    if (!failure->isSet()) *failure = dbFailure(QStringLiteral("The number was taken by another program."));
    return false;
}

}  // namespace

QString formatNoStr(const QString& noBy, qint64 noNext) {
    // Traced: noBy "A" with 7 gives "A-007", with 999 gives "A-999", and with 1234 gives "A1234"
    // (four digits at least, no dash).
    if (noNext <= 999) return noBy + u'-' + QStringLiteral("%1").arg(noNext, 3, 10, QLatin1Char('0'));
    return noBy + QStringLiteral("%1").arg(noNext, 4, 10, QLatin1Char('0'));
}

bool getXXNo(DbConnection& conn, const QString& noCode, const QString& noBy, qint64* noNext, QString* noStr) {
    // The kind is worked out from the connection on every call, so the method follows the
    // connection passed in.
    const DbKind kind = kindOf(conn);
    const Method method = methodFor(kind);
    qint64 number = 0;
    QString text;
    Failure failure;
    bool ok = false;
    switch (method) {
    case Method::StoredProcedure:
        ok = storedProcedure(conn, noCode, noBy, &number, &text, &failure);
        break;
    case Method::DirectUpdate:
        ok = directUpdate(conn, kind, noCode, noBy, &number, &text, &failure);
        break;
    case Method::PgFunction:
        ok = pgFunction(conn, noCode, noBy, &number, &text, &failure);
        break;
    }
    if (!ok) {
        // PgFunction failures are logged under "basADODB_getXXNo" and the others under their
        // method name; the xxAPLOG row always carries the method name.
        ErrLogBox(method == Method::PgFunction ? QStringLiteral("basADODB_getXXNo") : methodName(method), failure);
        WriteAPLog(conn, conn.appLogIdentity().program, methodName(method),
                   QStringLiteral("編號程序錯誤-") + QStringLiteral("NoCode:") + noCode + QStringLiteral("/NoBy:") + noBy);
        return false;
    }
    // Null output pointers are allowed; the outputs are written only after success.
    if (noNext) *noNext = number;
    if (noStr) *noStr = text;
    return true;
}

}  // namespace tcpsrv
