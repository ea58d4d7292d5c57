/*
 * Masks the values of password keys in "key=value;" text, such as a connection string, and copies
 * everything else unchanged. maskSecrets walks the text one segment at a time. valueEnd finds
 * where a value stops, so a quoted or braced value that holds ";" is kept whole. isPasswordKey
 * decides which values become "****".
 */
#include "core/logs.h"

namespace tcpsrv {
namespace {

// Matches "pwd" exactly or any key ending in "password", ignoring case and surrounding blanks, so
// both "DbPassword" and " PWD " match.
bool isPasswordKey(const QString& key) {
    const QString k = key.trimmed();
    return k.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0 ||
           k.endsWith(QLatin1String("password"), Qt::CaseInsensitive);
}

// End of the value that starts at `from`: a quoted or braced value may hold ";".
qsizetype valueEnd(const QString& text, qsizetype from) {
    qsizetype i = from;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    if (i < text.size()) {
        const QChar open = text[i];
        const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
        if (open == QLatin1Char('{') || open == QLatin1Char('"') || open == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(close, i + 1);
            // An unclosed quote or brace counts as plain text, so the value then ends at the next
            // ";".
            if (end >= 0) i = end + 1;
        }
    }
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
    return semicolon < 0 ? text.size() : semicolon;
}

}  // namespace

QString maskSecrets(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), pos);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), pos);
        if (eq < 0 || (semicolon >= 0 && semicolon < eq)) {
            // A segment without a value: copy it and its ";".
            const qsizetype end = semicolon < 0 ? text.size() : semicolon + 1;
            out += QStringView(text).sliced(pos, end - pos);
            pos = end;
            continue;
        }
        const qsizetype end = valueEnd(text, eq + 1);
        out += QStringView(text).sliced(pos, eq + 1 - pos);
        const QStringView value = QStringView(text).sliced(eq + 1, end - eq - 1);
        // Example: "Server=x;Pwd={a;b};" gives "Server=x;Pwd=****;". An empty or blank value is
        // copied as it is.
        const bool secret = isPasswordKey(text.mid(pos, eq - pos)) && !value.trimmed().isEmpty();
        out += secret ? QStringView(u"****") : value;
        pos = end;
    }
    return out;
}

}  // namespace tcpsrv
