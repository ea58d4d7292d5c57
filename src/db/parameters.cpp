/*
 * Looks up settings in xxPARAM and code descriptions in xxCODE, and appends rows to xxAPLOG, by
 * building SQL text with QuotStr and running it on a DbConnection. The single lookups go through
 * firstRowText, which reads only the first row. getParamValues fetches several ids in one IN query
 * and maps each row back to its id. Every failure is written to the error log, and the callers
 * only get a bool.
 */
#include "db/parameters.h"

#include <memory>
#include <vector>
#include "core/logs.h"
#include "db/connection.h"
#include "db/db_kind.h"
#include "db/quoting.h"

namespace tcpsrv {

namespace {

// The first row's text of `column`; `found` tells whether a row came back.
bool firstRowText(DbConnection& conn, const QString& sql, const QString& column, QString* text, Failure* failure) {
    std::unique_ptr<DbResult> result = conn.query(sql, failure);
    if (!result) return false;
    // Both a missing row and a failed read return false, but only a failed read sets `failure`.
    if (!result->next()) {
        if (result->failure().isSet()) *failure = result->failure();
        return false;
    }
    *text = result->text(column);
    return true;
}

}  // namespace

bool getParamValue(DbConnection& conn, const QString& paramId, QString* value) {
    const QString sql = QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM") +
                        QStringLiteral(" WHERE ParamID = ") + QuotStr(paramId);
    QString text;
    Failure failure;
    firstRowText(conn, sql, QStringLiteral("ParamValue"), &text, &failure);
    if (failure.isSet()) ErrLog(QStringLiteral("getParamValue"), failure);
    if (value) *value = text;
    // Found depends on the value, not the row: a row with an empty ParamValue counts as not found.
    return !text.isEmpty();
}

bool getParamValues(DbConnection& conn, const QStringList& paramIds, QStringList* values) {
    values->clear();
    // One empty entry per id is filled first, so `values` lines up with `paramIds` even for ids
    // that no row matched.
    for (qsizetype i = 0; i < paramIds.size(); ++i) values->append(QString());
    QStringList quoted;
    for (const QString& id : paramIds) quoted.append(QuotStr(id));
    Failure failure;
    std::unique_ptr<DbResult> result =
        conn.query(QStringLiteral("Select ParamID, ParamValue from xxPARAM WHERE ParamID IN (") +
                       quoted.join(QStringLiteral(", ")) + QLatin1Char(')'),
                   &failure);
    // Each id takes the first row the database matched for it: the exact spelling, else one
    // that differs in letter case only (a database that compares text without case).
    std::vector<bool> exact(size_t(paramIds.size()), false), taken(size_t(paramIds.size()), false);
    while (result && result->next()) {
        const QString id = result->text(0);
        for (qsizetype i = 0; i < paramIds.size(); ++i) {
            const bool same = id == paramIds[i];
            // Example: for ids ["a"] and rows "A" then "a", "A" matches without case and is taken.
            // Then "a" is an exact match and overwrites it, and any later row for that id is
            // skipped.
            if (exact[size_t(i)] || (taken[size_t(i)] && !same)) continue;
            if (!same && id.compare(paramIds[i], Qt::CaseInsensitive) != 0) continue;
            (*values)[i] = result->text(1);
            taken[size_t(i)] = true;
            exact[size_t(i)] = same;
        }
    }
    if (result && result->failure().isSet()) failure = result->failure();
    if (failure.isSet()) {
        ErrLog(QStringLiteral("getParamValue"), failure);
        // After a failure, no partial set of values is returned.
        for (QString& value : *values) value.clear();
        return false;
    }
    return true;
}

bool getCodeDscp(DbConnection& conn, const QString& codeType, const QString& code, QString* dscp) {
    const QString sql = QStringLiteral("Select * ") + QStringLiteral(" from xxCODE ") +
                        QStringLiteral(" WHERE CodeType = ") + QuotStr(codeType) +
                        QStringLiteral("   AND Code = ") + QuotStr(code);
    QString text;
    Failure failure;
    // Unlike getParamValue, found means the row exists, whatever its Dscp holds.
    const bool found = firstRowText(conn, sql, QStringLiteral("Dscp"), &text, &failure);
    if (failure.isSet()) ErrLogBox(QStringLiteral("getCodeDscp"), failure);
    if (dscp) *dscp = text;
    return found;
}

void WriteAPLog(DbConnection& conn, const QString& progId, const QString& actionId, const QString& logMsg,
                const QString* remark) {
    QString sql = QStringLiteral("INSERT INTO xxAPLOG ( ") + QStringLiteral(" UserID, ") + QStringLiteral(" LoginWS, ") +
                  QStringLiteral(" ProgID, ") + QStringLiteral(" ActionID, ") + QStringLiteral(" LogMsg, ");
    // The Remark column and its value are both added only when `remark` is non-null, so the column
    // and value lists stay the same length.
    if (remark) sql += QStringLiteral(" Remark, ");
    sql += QStringLiteral(" FileDate ") + QStringLiteral(" ) VALUES ( ");
    const AppLogIdentity& who = conn.appLogIdentity();
    // These values must stay in the order of the columns listed above, starting with UserID and
    // LoginWS.
    for (const QString& value : {who.userID, who.workstation, progId, actionId, logMsg})
        sql += QuotStr(value) + QStringLiteral(", ");
    if (remark) sql += QuotStr(*remark) + QStringLiteral(", ");
    // FileDate takes the database kind's own now expression rather than a time sent by the client.
    sql += kindOf(conn).DbNowFunc + QStringLiteral(") ");
    Failure failure;
    if (!conn.execute(sql, nullptr, &failure)) ErrLog(QStringLiteral("WriteAPLog"), failure);
}

}  // namespace tcpsrv
