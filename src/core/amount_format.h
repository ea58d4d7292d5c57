#pragma once
#include <QString>

namespace tcpsrv {

// An amount in a number format of the AmtFmt kind ("#,##0", "#,##0.00", "0.0", "$#,##0"):
// literal text before and after the digits, "," for thousands groups, "0" for a digit
// that is always written, "#" for one written only when needed. Halves round away from
// zero. Only the format's first ";" section is used.
QString formatAmount(double value, const QString& format);
// The value as the format rounds it (12.6 in "#,##0" is 13).
double roundAmount(double value, const QString& format);

// Columns a text takes on a character display: two for a character that takes two bytes
// in the wire's code page, one otherwise.
int displayWidth(const QString& text);
// The text with blanks added on the right up to `columns`; a wider text is kept whole.
QString padToColumns(const QString& text, int columns);

}  // namespace tcpsrv
