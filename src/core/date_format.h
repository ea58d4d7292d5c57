#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tcpsrv {

// Reads a date (or date and time) from the forms the system stores and receives:
// "YYYY/MM/DD", "YYYY-MM-DD", with an optional " hh:mm[:ss]" part. Invalid when not a date.
QDateTime parseDateTime(const QString& text);

// A date for display in the given format ("CCMMDD", "CC/MM/DD", "YYYY/MM/DD", "YY/MM/DD",
// or a pattern); the Calendar setting when format is empty. "" when value is not a date.
QString DBDateDisp(const QVariant& value, const QString& format = QString());

// A QDate, a QDateTime or a text parseDateTime reads; invalid otherwise.
QDateTime toDateTime(const QVariant& value);

// The system's date formatting with a pattern written the product line's way, letters in
// any case: yyyy yy y(day of year) m mm mmm mmmm d dd ddd dddd h hh n nn s ss (m after h
// or before s is minutes) w q AM/PM A/P, "quoted" and \escaped literals; other characters
// stand for themselves ("YYYY/MM/DD", "yyyymmdd", "hh:mm:ss").
QString formatDateTime(const QDateTime& value, const QString& pattern);

}  // namespace tcpsrv
