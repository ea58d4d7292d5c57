#pragma once
#include <QString>

namespace tcpsrv {

class DbConnection;

// xxPARAM value; found only when the value is not empty.
bool getParamValue(DbConnection& conn, const QString& paramId, QString* value);
// xxCODE description; found whenever the row exists, even with an empty description.
bool getCodeDscp(DbConnection& conn, const QString& codeType, const QString& code, QString* dscp);
// One xxAPLOG row; a failure is only written to the error log.
void WriteAPLog(DbConnection& conn, const QString& progId, const QString& actionId,
                const QString& logMsg, const QString* remark = nullptr);

}  // namespace tcpsrv
