/*
 * Reads stored dates with a hand-written scanner that is shared by UTF-16 and UTF-8 views through
 * `codeOf`. Writes the stored forms by placing digits directly into the text. Formats values with
 * the product line's patterns by splitting them into runs of one letter. `DBDateDisp` answers four
 * fixed forms itself and hands any other pattern to `formatDateTime`.
 */
#include "core/date_format.h"

#include <QLocale>


namespace tcpsrv {
namespace {

QString padded(qint64 n, int width) {
    // The sign goes before the padding: `padded(-5, 2)` gives "-05".
    const QString digits = QString::number(n < 0 ? -n : n).rightJustified(width, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

bool startsWithAt(const QString& text, qsizetype at, QLatin1String what) {
    // `mid` clips at the end of the text, so a pattern tail shorter than `what` compares unequal.
    return QStringView(text).mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Whether an "m" run at `at` means minutes: right after an hour, or before seconds.
bool meansMinutes(const QString& pattern, qsizetype at, qsizetype run, QChar previousToken) {
    if (previousToken == QLatin1Char('h')) return true;
    // Without a preceding hour, the first letter after the run decides: in "mm:ss" the `m` run is
    // minutes, in "mm/dd" it is the month.
    for (qsizetype i = at + run; i < pattern.size(); ++i) {
        const QChar c = pattern[i].toLower();
        if (c.isLetter()) return c == QLatin1Char('s');
    }
    return false;
}

// Week of the year with the week that holds January 1 as week 1, weeks starting on Sunday.
int weekOfYear(const QDate& date) {
    const QDate jan1(date.year(), 1, 1);
    // Example: when January 1 is a Wednesday, the offset is 3; January 5, a Sunday, gives (4 + 3)
    // / 7 + 1 = 2.
    const int offset = jan1.dayOfWeek() % 7;  // Sunday 0 ... Saturday 6
    return (date.dayOfYear() - 1 + offset) / 7 + 1;
}

}  // namespace

namespace {

int codeOf(QChar c) { return c.unicode(); }
int codeOf(char c) { return static_cast<unsigned char>(c); }

// Reads 1..maxDigits ASCII digits at `pos`; false when there is none.
template <typename View>
bool readNumber(View s, qsizetype& pos, int maxDigits, int* value) {
    int n = 0;
    int digits = 0;
    // The digit count is capped, so a run of digits longer than the field leaves the extra digits
    // for the next check, which then fails.
    while (pos < s.size() && digits < maxDigits && codeOf(s[pos]) >= '0' && codeOf(s[pos]) <= '9') {
        n = n * 10 + (codeOf(s[pos]) - '0');
        ++pos;
        ++digits;
    }
    *value = n;
    return digits > 0;
}

// Hand-written rather than a regular expression: record streams read every date value.
// `s` is trimmed already.
template <typename View>
bool readDateTimeParts(View s, DateTimeParts* parts) {
    auto at = [&](qsizetype i) { return codeOf(s[i]); };
    qsizetype pos = 0;
    DateTimeParts p;
    // The year must have exactly four digits and be followed by a separator: "999/1/1" fails here.
    if (!readNumber(s, pos, 4, &p.year) || pos != 4 || pos >= s.size()) return false;
    const int sep = at(pos);
    if (sep != '/' && sep != '-') return false;
    ++pos;
    // The second separator must match the first, so "2024/01-05" is rejected.
    if (!readNumber(s, pos, 2, &p.month) || pos >= s.size() || at(pos) != sep) return false;
    ++pos;
    if (!readNumber(s, pos, 2, &p.day)) return false;
    // Impossible dates such as "2023/02/30" are rejected here.
    if (!QDate::isValid(p.year, p.month, p.day)) return false;
    if (pos == s.size()) {
        *parts = p;
        return true;
    }

    if (at(pos) != ' ' && at(pos) != 'T') return false;
    while (pos < s.size() && (at(pos) == ' ' || at(pos) == 'T')) ++pos;
    if (!readNumber(s, pos, 2, &p.hour) || pos >= s.size() || at(pos) != ':') return false;
    ++pos;
    if (!readNumber(s, pos, 2, &p.minute)) return false;
    if (pos < s.size() && at(pos) == ':') {
        ++pos;
        if (!readNumber(s, pos, 2, &p.second)) return false;
        if (pos < s.size() && at(pos) == '.') {
            ++pos;
            const qsizetype start = pos;
            if (!readNumber(s, pos, 3, &p.millis)) return false;
            // The fraction is scaled to milliseconds: ".5" gives 500 and ".05" gives 50. Digits
            // past the third are skipped, not rounded.
            for (qsizetype d = pos - start; d < 3; ++d) p.millis *= 10;
            while (pos < s.size() && at(pos) >= '0' && at(pos) <= '9') ++pos;
        }
    }
    // Text left over, or a time such as 24:00 or 12:60, makes the whole value invalid.
    if (pos != s.size() || !QTime::isValid(p.hour, p.minute, p.second, p.millis)) return false;
    *parts = p;
    return true;
}

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool parseDateTimeParts(QStringView text, DateTimeParts* parts) { return readDateTimeParts(text.trimmed(), parts); }

bool parseDateTimeParts(QByteArrayView utf8, DateTimeParts* parts) {
    // Any byte of 0x80 or above sends the text through UTF-8 decoding and Unicode trimming.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) return parseDateTimeParts(QString::fromUtf8(utf8), parts);
    // Pure ASCII is trimmed of ASCII white space in place, with no decoding.
    qsizetype begin = 0, end = utf8.size();
    while (begin < end && isAsciiSpace(utf8[begin])) ++begin;
    while (end > begin && isAsciiSpace(utf8[end - 1])) --end;
    return readDateTimeParts(utf8.sliced(begin, end - begin), parts);
}

QDateTime parseDateTime(const QString& text) {
    DateTimeParts p;
    if (!parseDateTimeParts(QStringView(text), &p)) return {};
    // Parts that were not given stay 0, so a date alone means midnight.
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millis));
}

namespace {

// Digits written straight into the text: a date is formatted for every value a batch stores
// and every date a ticket reads, and the general formatter parses its pattern each time.
void putDigits(QChar*& at, int value, int width) {
    // Digits are written from the right, so `value` must fit in `width` digits; the year check in
    // `storedText` makes sure of that for years.
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = QChar(u'0' + value % 10);
    at += width;
}

QString storedText(const QDate& date, const QTime* time) {
    if (!date.isValid()) return QString();
    if (date.year() < 0 || date.year() > 9999)  // outside four digits: the general formatter's form
        return time ? QDateTime(date, *time).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                    : date.toString(QStringLiteral("yyyy/MM/dd"));
    // Ten characters for "YYYY/MM/DD", nineteen with " hh:mm:ss"; milliseconds are not written.
    QString text(time ? 19 : 10, Qt::Uninitialized);
    QChar* at = text.data();
    putDigits(at, date.year(), 4);
    *at++ = u'/';
    putDigits(at, date.month(), 2);
    *at++ = u'/';
    putDigits(at, date.day(), 2);
    if (time) {
        *at++ = u' ';
        putDigits(at, time->hour(), 2);
        *at++ = u':';
        putDigits(at, time->minute(), 2);
        *at++ = u':';
        putDigits(at, time->second(), 2);
    }
    return text;
}

}  // namespace

QString storedDateText(const QDate& date) { return storedText(date, nullptr); }

QString storedDateTimeText(const QDateTime& when) {
    if (!when.isValid()) return QString();
    const QTime time = when.time();
    return storedText(when.date(), &time);
}

QDateTime toDateTime(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime();
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // A bare date is taken as midnight of that day.
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    }
    case QMetaType::QString: return parseDateTime(value.toString());
    default: return {};
    }
}

QString formatDateTime(const QDateTime& value, const QString& pattern) {
    const QDate date = value.date();
    const QTime time = value.time();
    const QLocale locale = QLocale::system();
    const bool twelveHour = pattern.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                            pattern.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    // An AM/PM or A/P anywhere in the pattern makes every hour field 12-hour: 13 gives 1, while 0
    // and 12 both give 12.
    const int hour = twelveHour ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();

    QString out;
    QChar previousToken;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            // A quote that is never closed takes the rest of the pattern as literal text.
            out += QStringView(pattern).sliced(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < pattern.size()) out += pattern[i + 1];
            i += 2;
            continue;
        }
        if (startsWithAt(pattern, i, QLatin1String("AM/PM"))) {
            const QString mark = time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            // The case of the marker's first letter decides: "am/pm" writes "pm".
            out += pattern[i].isLower() ? mark.toLower() : mark;
            i += 5;
            continue;
        }
        if (startsWithAt(pattern, i, QLatin1String("A/P"))) {
            const QString mark = time.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            out += pattern[i].isLower() ? mark.toLower() : mark;
            i += 3;
            continue;
        }

        const QChar token = c.toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == token) ++run;
        switch (token.unicode()) {
        case 'y':
            // A single `y` gives the day of the year, two or three give a two-digit year, and four
            // or more give four digits.
            out += run == 1 ? QString::number(date.dayOfYear())
                 : run < 4  ? padded(date.year() % 100, 2)
                            : padded(date.year(), 4);
            break;
        case 'm':
            if (meansMinutes(pattern, i, run, previousToken)) out += padded(time.minute(), run >= 2 ? 2 : 1);
            else if (run <= 2) out += padded(date.month(), static_cast<int>(run));
            else out += locale.monthName(date.month(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'd':
            if (run <= 2) out += padded(date.day(), static_cast<int>(run));
            else if (run <= 4) out += locale.dayName(date.dayOfWeek(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else out += locale.toString(date, run == 5 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'h': out += padded(hour, run >= 2 ? 2 : 1); break;
        case 'n': out += padded(time.minute(), run >= 2 ? 2 : 1); break;
        case 's': out += padded(time.second(), run >= 2 ? 2 : 1); break;
        // A single `w` gives the weekday numbered Sunday 1 through Saturday 7; two or more give
        // the week of the year.
        case 'w': out += QString::number(run == 1 ? date.dayOfWeek() % 7 + 1 : weekOfYear(date)); break;
        case 'q': out += QString::number((date.month() - 1) / 3 + 1); break;
        default:
            // Literal characters do not change `previousToken`, so in "hh:mm" the `:` does not
            // stop the `m` run from reading as minutes.
            out += QStringView(pattern).sliced(i, run);
            i += run;
            continue;
        }
        previousToken = token;
        i += run;
    }
    return out;
}

QString DBDateDisp(const QVariant& value, const QString& format, const QString& dateSep) {
    const QDateTime when = toDateTime(value);
    if (!when.isValid()) return QString();
    const QDate date = when.date();
    const QString pattern = format.isEmpty() ? QStringLiteral("YYYY/MM/DD") : format;
    const QString& sep = dateSep;

    // The Republic-of-China year counts from 1912; from 2011 on it has three digits.
    const QString rocYear = padded(date.year() - 1911, 2);
    const QString month = padded(date.month(), 2);
    const QString day = padded(date.day(), 2);
    // These fixed forms match case-sensitively. Any other pattern, such as "yyyy/mm/dd", goes to
    // `formatDateTime`, which does not use `dateSep`.
    if (pattern == QLatin1String("CCMMDD")) return rocYear + month + day;
    if (pattern == QLatin1String("CC/MM/DD")) return rocYear + sep + month + sep + day;
    if (pattern == QLatin1String("YYYY/MM/DD")) return padded(date.year(), 4) + sep + month + sep + day;
    if (pattern == QLatin1String("YY/MM/DD")) return padded(date.year() % 100, 2) + sep + month + sep + day;
    return formatDateTime(QDateTime(date, QTime(0, 0)), pattern);
}

}  // namespace tcpsrv
