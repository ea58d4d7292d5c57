#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

namespace tcpsrv {

// Reads a date (or date and time) from the forms the system stores and receives:
// "YYYY/MM/DD", "YYYY-MM-DD", with an optional " hh:mm[:ss]" part. Invalid when not a date.
QDateTime parseDateTime(const QString& text);

// A date for display in the given format ("CCMMDD", "CC/MM/DD", "YYYY/MM/DD", "YY/MM/DD",
// or a pattern); the Calendar setting when format is empty. "" when value is not a date.
QString DBDateDisp(const QVariant& value, const QString& format = QString());

}  // namespace tcpsrv
