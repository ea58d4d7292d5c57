#pragma once
#include <QString>

namespace tcpsrv {

class DbConnection;

// getXXNo: the next number of the sequence (NoCode, NoBy) by the method of the current
// kind. NoStr is its text form for printing. A failure writes an xxAPLOG row.
bool getXXNo(DbConnection& conn, const QString& noCode, const QString& noBy, qint64* noNext,
             QString* noStr);

// NoBy followed by "-000" for 999 or less, "0000" above.
QString formatNoStr(const QString& noBy, qint64 noNext);

}  // namespace tcpsrv
