#pragma once
#include <QString>
#include <QVariant>
#include "db/db_kind.h"

namespace tcpsrv {

// The value without its leading and trailing blanks; tabs and line ends stay.
QStringView withoutBlanks(QStringView value);
// 'text' with every "'" doubled.
QString quoted(QStringView text);
// 'value' with every "'" doubled and leading/trailing blanks trimmed; "''" for empty.
QString QuotStr(const QString& value);
// The date-time literal of a database kind ('YYYY/MM/DD hh:mm:ss', #...#, TO_DATE(...));
// "NULL" when value is not a date.
QString QuotDate(const QVariant& value, const DbKind& kind);

// Symmetric XOR scrambling over Big5 codes with the key; applying it twice gives the text back.
QString Encrypt(const QString& text, const QString& key);

}  // namespace tcpsrv
