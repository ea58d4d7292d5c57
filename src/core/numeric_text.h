#pragma once
#include <QString>

namespace tcpsrv {

// The leading numeric value of a text, the way the product line reads numbers typed or
// received as text: leading blanks skipped, an optional sign, digits and one decimal point;
// reading stops at the first other character. "12abc" → 12, "abc" → 0, " -3.5x" → -3.5.
double Val(QStringView text);

}  // namespace tcpsrv
