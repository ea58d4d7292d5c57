#include "printing/print_values.h"

#include <cmath>

namespace tcpsrv {

double leadingNumber(const QString& text) {
    int i = 0;
    const int n = text.size();
    while (i < n && text.at(i).isSpace()) ++i;
    const int start = i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) ++i;
    bool digits = false;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) { ++i; digits = true; }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        int j = i + 1;
        bool fraction = false;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) { ++j; fraction = true; }
        if (fraction) { i = j; digits = true; }
    }
    if (!digits) return 0;
    return text.mid(start, i - start).toDouble();
}

QString plainNumber(double value) {
    if (std::isnan(value) || std::isinf(value)) return QStringLiteral("0");
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'f', 10);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

QString format0000(qint64 value) {
    return value < 0 ? QStringLiteral("-") + QString::number(-value).rightJustified(4, QLatin1Char('0'))
                     : QString::number(value).rightJustified(4, QLatin1Char('0'));
}

}  // namespace tcpsrv
