#include "core/amount_format.h"

#include <cmath>
#include "core/text_codec.h"

namespace tcpsrv {
namespace {

struct NumberPattern {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

NumberPattern parsePattern(const QString& format) {
    const QString section = format.section(QLatin1Char(';'), 0, 0);
    auto isPlaceholder = [](QChar c) { return c == u'#' || c == u'0' || c == u'.' || c == u','; };
    NumberPattern pattern;
    qsizetype start = 0;
    while (start < section.size() && !isPlaceholder(section[start])) ++start;
    qsizetype end = start;
    while (end < section.size() && isPlaceholder(section[end])) ++end;
    pattern.prefix = section.left(start);
    pattern.suffix = section.mid(end);

    const QString digits = section.mid(start, end - start);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? digits : digits.left(point);
    QString decimalPart = point < 0 ? QString() : digits.mid(point + 1);
    decimalPart.remove(QLatin1Char(','));
    pattern.grouping = integerPart.contains(QLatin1Char(','));
    pattern.minIntegerDigits = int(integerPart.count(QLatin1Char('0')));
    pattern.minDecimals = int(decimalPart.count(QLatin1Char('0')));
    pattern.maxDecimals = int(decimalPart.size());
    return pattern;
}

double roundHalfAway(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // The small nudge keeps values such as 2.675 (stored as 2.67499...) rounding up.
    return std::round(value * scale * (1 + 1e-15)) / scale;
}

}  // namespace

double roundAmount(double value, const QString& format) {
    return roundHalfAway(value, parsePattern(format).maxDecimals);
}

QString formatAmount(double value, const QString& format) {
    const NumberPattern pattern = parsePattern(format);
    const double rounded = roundHalfAway(value, pattern.maxDecimals);
    const QString fixed = QString::number(std::fabs(rounded), 'f', pattern.maxDecimals);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? fixed : fixed.left(point);
    QString decimals = point < 0 ? QString() : fixed.mid(point + 1);

    while (decimals.size() > pattern.minDecimals && decimals.endsWith(QLatin1Char('0'))) decimals.chop(1);
    while (integer.startsWith(QLatin1Char('0'))) integer.remove(0, 1);
    if (integer.size() < pattern.minIntegerDigits)
        integer = QString(pattern.minIntegerDigits - integer.size(), QLatin1Char('0')) + integer;
    if (pattern.grouping) {
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3) integer.insert(at, QLatin1Char(','));
    }

    QString text = rounded < 0 ? QStringLiteral("-") : QString();
    text += pattern.prefix + integer;
    if (!decimals.isEmpty()) text += QLatin1Char('.') + decimals;
    return text + pattern.suffix;
}

int displayWidth(const QString& text) { return int(encodeBig5(text).size()); }

QString padToColumns(const QString& text, int columns) {
    const int width = displayWidth(text);
    return width >= columns ? text : text + QString(columns - width, QLatin1Char(' '));
}

}  // namespace tcpsrv
