#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tcpsrv {

// Reads a date (or date and time) from the forms the system stores and receives:
// "YYYY/MM/DD", "YYYY-MM-DD", with an optional " hh:mm[:ss]" part. Invalid when not a date.
QDateTime parseDateTime(const QString& text);

// The fields parseDateTime reads, for callers that only write them out again (a record
// stream reads every date value of a result) and need no QDateTime.
struct DateTimeParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    bool isMidnight() const { return hour == 0 && minute == 0 && second == 0 && millis == 0; }
};
// False when parseDateTime would give an invalid QDateTime.
bool parseDateTimeParts(QStringView text, DateTimeParts* parts);
// The same for UTF-8 text, without decoding it when it is plain ASCII.
bool parseDateTimeParts(QByteArrayView utf8, DateTimeParts* parts);

// A date for display in the given format ("CCMMDD", "CC/MM/DD", "YYYY/MM/DD", "YY/MM/DD",
// or a pattern; the Calendar setting is the usual one) with `dateSep` between its parts.
// "" when value is not a date.
QString DBDateDisp(const QVariant& value, const QString& format, const QString& dateSep = QStringLiteral("/"));

// The stored forms: "YYYY/MM/DD" and "YYYY/MM/DD hh:mm:ss" (both "" for an invalid value).
QString storedDateText(const QDate& date);
QString storedDateTimeText(const QDateTime& when);

// A QDate, a QDateTime or a text parseDateTime reads; invalid otherwise.
QDateTime toDateTime(const QVariant& value);

// The system's date formatting with a pattern written the product line's way, letters in
// any case: yyyy yy y(day of year) m mm mmm mmmm d dd ddd dddd h hh n nn s ss (m after h
// or before s is minutes) w q AM/PM A/P, "quoted" and \escaped literals; other characters
// stand for themselves ("YYYY/MM/DD", "yyyymmdd", "hh:mm:ss").
QString formatDateTime(const QDateTime& value, const QString& pattern);

}  // namespace tcpsrv
