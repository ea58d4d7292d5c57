#include "cli/request_line.h"

#include <QRegularExpression>

namespace tcpsrv::cli {

QString unescape(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == QLatin1Char('t')) out += QLatin1Char('\t');
        else if (next == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (next == QLatin1Char('r')) out += QLatin1Char('\r');
        else if (next == QLatin1Char('\\')) out += QLatin1Char('\\');
        else if (next == QLatin1Char('x')) {
            const QString hex = text.mid(i + 1, 2);
            bool ok = false;
            const int code = hex.toInt(&ok, 16);
            if (ok && hex.size() == 2) {
                out += QChar(code);
                i += 2;
            } else {
                out += QStringLiteral("\\x");
            }
        } else {
            // Any other backslash stands for itself, so Windows paths need no doubling.
            out += c;
            out += next;
        }
    }
    return out;
}

RequestLine parseRequestLine(const QString& line, const QString& apid) {
    RequestLine r;
    if (line.startsWith(QLatin1Char('='))) {
        r.envelope = unescape(line.mid(1));
        return r;
    }
    static const QRegularExpression head(QStringLiteral("^\\s*([A-Za-z_]{6})(?::(..))?(?:\\s(.*))?$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = head.match(line);
    if (!m.hasMatch()) {
        r.error = QStringLiteral("a request is TYPE[:SC] [body], e.g. \"SELECT select * from xxPARAM\"");
        return r;
    }
    r.type = m.captured(1).toUpper();
    const QString subCode = m.hasCaptured(2) ? m.captured(2) : QStringLiteral("00");
    r.envelope = apid + r.type + subCode + unescape(m.captured(3));
    return r;
}

}  // namespace tcpsrv::cli
