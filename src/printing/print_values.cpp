/*
 * Turns numbers into ticket text: plainNumber writes a double with no exponent or trailing zeros,
 * and format0000 pads to four digits with the sign in front.
 */
#include "printing/print_values.h"

#include <cmath>

namespace tcpsrv {

QString plainNumber(double value) {
    if (std::isnan(value) || std::isinf(value)) return QStringLiteral("0");
    // Whole values below 1e15 go through qint64, so 2.0 prints "2".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Ten fixed decimals, then zeros are stripped: 1.5 gives "1.5000000000", then "1.5".
    QString text = QString::number(value, 'f', 10);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

QString format0000(qint64 value) {
    // The sign is kept out of the padding, so -12 gives "-0012".
    return value < 0 ? QStringLiteral("-") + QString::number(-value).rightJustified(4, QLatin1Char('0'))
                     : QString::number(value).rightJustified(4, QLatin1Char('0'));
}

}  // namespace tcpsrv
