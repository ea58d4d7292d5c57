#pragma once
#include <QDate>

namespace tcpsrv {

class DbConnection;

// The business date of an order or return: the parameter OPDATE when it holds a valid
// date, else `today`.
QDate orderBusinessDate(DbConnection& db, const QDate& today);

}  // namespace tcpsrv
