#pragma once
#include <QByteArrayView>
#include <QString>
#include "core/date_format.h"

// Writers of value text that append to a string in place, for the record stream, which
// turns every value of a result into text: each gives the same characters as the QVariant
// route (QVariant::toString, the stream's date form) without building a QVariant, a
// QDateTime or a temporary string per value. The QByteArray forms append the Big5 bytes
// of the same text, straight into a reply.
namespace tcpsrv {

// "YYYY/MM/DD", followed by " HH:mm:SS" unless the time is midnight.
void appendStreamDate(QString& out, const DateTimeParts& parts);
void appendStreamDate(QByteArray& out, const DateTimeParts& parts);

// A date text already in the stored form "YYYY/MM/DD hh:mm:ss" (a valid date and time)
// appended as appendStreamDate writes it, straight from the text; false (nothing written)
// for any other text.
bool appendStoredDateText(QString& out, QByteArrayView text);
bool appendStoredDateText(QByteArray& out, QByteArrayView text);

// The ordinary text of a number: decimal for integers; for a double its shortest round-trip
// digits written plainly ("2.5", "100000", "0.0001"), in the exponent form only far from
// the money range (from 1e+15 on, below 1e-05: "1e+15", "1e-06").
void appendNumberText(QString& out, qint64 value);
void appendNumberText(QString& out, double value);
void appendNumberText(QByteArray& out, qint64 value);
void appendNumberText(QByteArray& out, double value);
QString numberText(double value);
// A decimal text ("-12.50", "0.0040") as appendNumberText writes the double it reads as,
// without reading it; false (nothing written) when the text is not such a decimal or has
// more significant digits than a double holds exactly.
bool appendDecimalAsDouble(QString& out, QByteArrayView text);
bool appendDecimalAsDouble(QByteArray& out, QByteArrayView text);

// The text of UTF-8 bytes (what QString::fromUtf8 gives); ASCII text is copied as it is.
void appendUtf8(QString& out, QByteArrayView utf8);
void appendUtf8(QByteArray& out, QByteArrayView utf8);

}  // namespace tcpsrv
