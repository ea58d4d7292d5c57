#pragma once
#include <QString>
#include "core/amount_format.h"

namespace tcpsrv {

// A number in its plain decimal form: "2", "1.5", "-120" (no exponent, no trailing zeros).
QString plainNumber(double value);

// Four digits with leading zeros ("0012"); larger numbers keep their digits.
QString format0000(qint64 value);

}  // namespace tcpsrv
