/*
 * Reads the number at the start of a text, as far as it goes.
 */
#include "core/numeric_text.h"

namespace tcpsrv {

double Val(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        // Only ASCII digits count, and a second point ends the number: " -12.5.3x" gives -12.5.
        if (text[i].isDigit() && text[i].unicode() < 0x80) digits = true;
        else if (text[i] == QLatin1Char('.') && !point) point = true;
        else break;
    }
    // A text with no digit, such as "-." or "abc", gives 0.
    if (!digits) return 0;
    return text.sliced(start, i - start).toDouble();
}

}  // namespace tcpsrv
