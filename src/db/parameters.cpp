#include "db/parameters.h"

#include <memory>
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
    return !text.isEmpty();
}

bool getCodeDscp(DbConnection& conn, const QString& codeType, const QString& code, QString* dscp) {
    const QString sql = QStringLiteral("Select * ") + QStringLiteral(" from xxCODE ") +
                        QStringLiteral(" WHERE CodeType = ") + QuotStr(codeType) +
                        QStringLiteral("   AND Code = ") + QuotStr(code);
    QString text;
    Failure failure;
    const bool found = firstRowText(conn, sql, QStringLiteral("Dscp"), &text, &failure);
    if (failure.isSet()) ErrLogBox(QStringLiteral("getCodeDscp"), failure);
    if (dscp) *dscp = text;
    return found;
}

void WriteAPLog(DbConnection& conn, const QString& progId, const QString& actionId, const QString& logMsg,
                const QString* remark) {
    QString sql = QStringLiteral("INSERT INTO xxAPLOG ( ") + QStringLiteral(" UserID, ") + QStringLiteral(" LoginWS, ") +
                  QStringLiteral(" ProgID, ") + QStringLiteral(" ActionID, ") + QStringLiteral(" LogMsg, ");
    if (remark) sql += QStringLiteral(" Remark, ");
    sql += QStringLiteral(" FileDate ") + QStringLiteral(" ) VALUES ( ");
    const AppLogIdentity& who = conn.appLogIdentity();
    for (const QString& value : {who.userID, who.workstation, progId, actionId, logMsg})
        sql += QuotStr(value) + QStringLiteral(", ");
    if (remark) sql += QuotStr(*remark) + QStringLiteral(", ");
    sql += kindOf(conn).DbNowFunc + QStringLiteral(") ");
    Failure failure;
    if (!conn.execute(sql, nullptr, &failure)) ErrLog(QStringLiteral("WriteAPLog"), failure);
}

}  // namespace tcpsrv
