#pragma once
#include <QString>
#include <QStringList>

namespace tcpsrv {

class DbConnection;

// xxPARAM value; found only when the value is not empty.
bool getParamValue(DbConnection& conn, const QString& paramId, QString* value);
// Several xxPARAM values in one statement, by the rules of getParamValue: `values` gets one
// entry per id, in the order of `paramIds` ("" when missing). False when the lookup failed
// (written to the error log under "getParamValue"; the values are then all "").
bool getParamValues(DbConnection& conn, const QStringList& paramIds, QStringList* values);
// xxCODE description; found whenever the row exists, even with an empty description.
bool getCodeDscp(DbConnection& conn, const QString& codeType, const QString& code, QString* dscp);
// One xxAPLOG row; a failure is only written to the error log.
void WriteAPLog(DbConnection& conn, const QString& progId, const QString& actionId,
                const QString& logMsg, const QString* remark = nullptr);

}  // namespace tcpsrv
