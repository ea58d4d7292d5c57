#pragma once
#include <QDate>
#include <QString>

namespace tcpsrv {

class DbConnection;

// The business date of an order or return: the parameter OPDATE when it holds a valid
// date, else `today`.
QDate orderBusinessDate(DbConnection& db, const QDate& today);
// The same from the value of OPDATE already read.
QDate orderBusinessDate(const QString& opDate, const QDate& today);

}  // namespace tcpsrv
