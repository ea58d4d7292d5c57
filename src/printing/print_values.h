#pragma once
#include <QString>
#include "core/amount_format.h"

namespace tcpsrv {

// The numeric value of a text by leading-number rules: the longest leading decimal number
// (leading blanks and a sign allowed), 0 when there is none. "12abc" gives 12, "10%" gives 10.
double leadingNumber(const QString& text);

// A number in its plain decimal form: "2", "1.5", "-120" (no exponent, no trailing zeros).
QString plainNumber(double value);

// Four digits with leading zeros ("0012"); larger numbers keep their digits.
QString format0000(qint64 value);

}  // namespace tcpsrv
