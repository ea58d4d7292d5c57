/*
 * Builds the literal text of SQL values: text is trimmed of blanks and wrapped in single quotes
 * with each inner quote doubled, date-times become the database kind's date literal or NULL, and
 * Encrypt XORs the Big5 codes of text and key character by character.
 */
#include "db/quoting.h"

#include <QDateTime>
#include "core/date_format.h"
#include "core/logs.h"
#include "core/text_codec.h"
#include "db/db_kind.h"

namespace tcpsrv {

namespace {

// The character's code in the Big5 code page: one byte, or lead and trail byte as one number.
int big5Code(QChar c) {
    const QByteArray bytes = encodeBig5(QStringView(&c, 1));
    int code = 0;
    // Bytes fold big-endian: a lead byte L and trail byte T give L*256+T, which fromBig5Code
    // splits back into lead then trail; codes up to 0xFF stay one byte.
    for (char b : bytes) code = (code << 8) | quint8(b);
    return code;
}

QString fromBig5Code(int code) {
    QByteArray bytes;
    if (code > 0xFF) bytes.append(char((code >> 8) & 0xFF));
    bytes.append(char(code & 0xFF));
    return decodeBig5(bytes);
}

}  // namespace

QStringView withoutBlanks(QStringView value) {
    qsizetype begin = 0, end = value.size();
    while (begin < end && value[begin] == u' ') ++begin;
    while (end > begin && value[end - 1] == u' ') --end;
    return value.mid(begin, end - begin);
}

QString quoted(QStringView body) {
    // One pass into one allocation: every text value of every stored record comes through here.
    QString out;
    // The size is exact: for "it's", 4 characters plus 2 outer quotes plus 1 doubled quote
    // reserves 7, giving 'it''s'.
    out.reserve(body.size() + 2 + body.count(u'\''));
    out += u'\'';
    qsizetype from = 0;
    for (qsizetype quote = body.indexOf(u'\''); quote >= 0; quote = body.indexOf(u'\'', from)) {
        // Copies up to and including the found quote; the next line adds its double.
        out += body.mid(from, quote + 1 - from);
        out += u'\'';
        from = quote + 1;
    }
    out += body.mid(from);
    out += u'\'';
    return out;
}

QString QuotStr(const QString& value) { return quoted(withoutBlanks(value)); }

QString QuotDate(const QVariant& value, const DbKind& kind) {
    const QDateTime when = toDateTime(value);
    // An invalid or non-date value gives an unquoted NULL rather than a quoted literal.
    if (!when.isValid()) return QStringLiteral("NULL");
    const QString text = storedDateTimeText(when);
    const QString& quote = kind.DbDateQuote;
    if (quote == QLatin1String("TO_DATE"))
        return QStringLiteral("TO_DATE('") + text + QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
    return quote + text + quote;
}

QString Encrypt(const QString& text, const QString& key) {
    if (key.isEmpty()) {
        ErrLogBox(QStringLiteral("Encrypt"), Failure{5, QStringLiteral("The key is empty.")});
        return QString();
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        out += fromBig5Code(big5Code(text[i]) ^ big5Code(key[i % key.size()]));
    return out;
}

}  // namespace tcpsrv
