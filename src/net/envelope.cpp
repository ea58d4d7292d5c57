/*
 * Cuts a request at fixed character positions and hides the bodies of password-bearing requests in
 * logs.
 */
#include "net/envelope.h"

#include <QStringList>

namespace tcpsrv {

QString trimSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' ')) ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' ')) --end;
    return text.mid(begin, end - begin);
}

Envelope Envelope::split(const QString& request) {
    Envelope e;
    // mid and left return short or empty strings past the end, so "ABCDTCP" gives system code
    // "ABCD", type "TCP", and empty sub code and body.
    e.systemCode = request.mid(0, 4);
    e.type = request.mid(4, 6);
    e.subCode = request.mid(10, 2);
    e.body = trimSpaces(request.mid(12));
    e.header = request.left(10);
    return e;
}

QString requestForLog(const QString& request) {
    static const QStringList withPassword{QStringLiteral("TCPCNT"), QStringLiteral("UPDPWD"), QStringLiteral("FTPGET"),
                                          QStringLiteral("FTPPUT")};
    // Unlike split, the type is trimmed and upper-cased here; "ABCDTCPCNT01secret" is logged as
    // "ABCDTCPCNT01****".
    if (request.size() <= 12 || !withPassword.contains(request.mid(4, 6).trimmed().toUpper())) return request;
    return request.left(12) + QStringLiteral("****");
}

}  // namespace tcpsrv
