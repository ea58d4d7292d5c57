#include "db/value_text.h"

#include <QDate>
#include <QStringDecoder>
#include <QTime>
#include <QVariant>
#include <charconv>
#include <cmath>
#include "core/text_codec.h"

namespace tcpsrv {
namespace {

char* writeDigits(char* at, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

void appendAscii(QString& out, const char* begin, const char* end) {
    out.append(QLatin1StringView(begin, end - begin));
}

void appendAscii(QByteArray& out, const char* begin, const char* end) { out.append(begin, end - begin); }

constexpr char kZero[] = "0";

template <typename Out>
void appendDateTo(Out& out, const DateTimeParts& parts) {
    char text[19];
    char* at = writeDigits(text, parts.year, 4);
    *at++ = '/';
    at = writeDigits(at, parts.month, 2);
    *at++ = '/';
    at = writeDigits(at, parts.day, 2);
    if (!parts.isMidnight()) {
        *at++ = ' ';
        at = writeDigits(at, parts.hour, 2);
        *at++ = ':';
        at = writeDigits(at, parts.minute, 2);
        *at++ = ':';
        at = writeDigits(at, parts.second, 2);
    }
    appendAscii(out, text, at);
}

int twoDigits(const char* at) { return (at[0] - '0') * 10 + (at[1] - '0'); }

template <typename Out>
bool appendStoredDateTo(Out& out, QByteArrayView text) {
    static constexpr char kShape[] = "0000/00/00 00:00:00";
    constexpr qsizetype kLength = sizeof kShape - 1;
    if (text.size() != kLength) return false;
    const char* at = text.data();
    for (qsizetype i = 0; i < kLength; ++i) {
        if (kShape[i] == '0' ? at[i] < '0' || at[i] > '9' : at[i] != kShape[i]) return false;
    }
    const int year = twoDigits(at) * 100 + twoDigits(at + 2);
    const int hour = twoDigits(at + 11), minute = twoDigits(at + 14), second = twoDigits(at + 17);
    if (!QDate::isValid(year, twoDigits(at + 5), twoDigits(at + 8)) || !QTime::isValid(hour, minute, second))
        return false;
    const bool midnight = hour == 0 && minute == 0 && second == 0;
    appendAscii(out, at, at + (midnight ? 10 : kLength));
    return true;
}

template <typename Out>
void appendIntegerTo(Out& out, qint64 value) {
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, value);
    appendAscii(out, text, r.ptr);
}

// Plain notation covers the decimal exponents of amounts, quantities and rates.
constexpr int kPlainExponentMin = -5;
constexpr int kPlainExponentEnd = 15;

// Writes significant digits `digits[0..count)` (no leading or trailing zeros) with `point`
// digits before the decimal point: plainly ("100000", "0.00012") while the decimal
// exponent is within the plain range, else in the exponent form ("1e+15", "1.5e-07").
template <typename Out>
void appendShortestForm(Out& out, bool negative, const char* digits, int count, int point) {
    const int exponent = point - 1;
    const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
    const bool plain = exponent >= kPlainExponentMin && exponent < kPlainExponentEnd;

    char text[40];
    char* at = text;
    if (negative) *at++ = '-';
    if (plain) {
        if (point <= 0) {
            *at++ = '0';
            *at++ = '.';
            for (int i = point; i < 0; ++i) *at++ = '0';
            for (int i = 0; i < count; ++i) *at++ = digits[i];
        } else {
            for (int i = 0; i < count || i < point; ++i) {
                if (i == point) *at++ = '.';
                *at++ = i < count ? digits[i] : '0';
            }
        }
    } else {
        *at++ = digits[0];
        if (count > 1) {
            *at++ = '.';
            for (int i = 1; i < count; ++i) *at++ = digits[i];
        }
        *at++ = 'e';
        *at++ = exponent < 0 ? '-' : '+';
        at = writeDigits(at, std::abs(exponent), exponentDigits);
    }
    appendAscii(out, text, at);
}

void appendNonFinite(QString& out, double value) { out.append(QVariant(value).toString()); }
void appendNonFinite(QByteArray& out, double value) { out.append(QVariant(value).toString().toLatin1()); }

template <typename Out>
void appendDoubleTo(Out& out, double value) {
    if (!std::isfinite(value)) {
        appendNonFinite(out, value);
        return;
    }
    if (value == 0) {  // -0 too
        appendAscii(out, kZero, kZero + 1);
        return;
    }
    // The shortest digits that read back as the same double, as "d.ddde+XX".
    char sci[32];
    const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
    const char* e = std::find(sci, r.ptr, 'e');
    char digits[20];
    int count = 0;
    for (const char* p = sci; p != e; ++p)
        if (*p != '.') digits[count++] = *p;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    appendShortestForm(out, value < 0, digits, count, exponent + 1);
}

template <typename Out>
bool appendDecimalTo(Out& out, QByteArrayView text) {
    // Up to 15 significant digits every decimal survives the trip through a double, and its
    // shortest digits are its own.
    constexpr int kExactDigits = 15;
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    char digits[kExactDigits];
    int count = 0;      // significant digits so far, trailing zeros included
    int point = 0;      // digits before the decimal point, leading zeros excluded
    int zeros = 0;      // zeros after the point before the first significant digit
    bool seenPoint = false, seenDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        seenDigit = true;
        if (count == 0 && c == '0') {
            if (seenPoint) ++zeros;
            continue;
        }
        if (count == kExactDigits) {
            if (c != '0') return false;  // more digits than a double keeps exactly
            if (!seenPoint) ++point;
            continue;
        }
        digits[count++] = c;
        if (!seenPoint) ++point;
    }
    if (!seenDigit) return false;
    if (point > 300 || (seenPoint && point == 0 && zeros > 300)) return false;  // far from a normal double
    while (count > 0 && digits[count - 1] == '0') --count;
    if (count == 0) {
        appendAscii(out, kZero, kZero + 1);
        return true;
    }
    appendShortestForm(out, negative, digits, count, seenPoint && point == 0 ? -zeros : point);
    return true;
}

// The text of UTF-8 bytes that are not all ASCII, decoded straight into a string; like
// fromUtf8 it drops a leading byte order mark.
void decodeUtf8Into(QString& out, QByteArrayView utf8) {
    thread_local QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype start = out.size();
    out.resize(start + utf8.size());  // a UTF-8 text never has more UTF-16 units than bytes
    const QChar* end = decoder.appendToBuffer(out.data() + start, utf8);
    out.resize(end - out.constData());
}

}  // namespace

void appendStreamDate(QString& out, const DateTimeParts& parts) { appendDateTo(out, parts); }
void appendStreamDate(QByteArray& out, const DateTimeParts& parts) { appendDateTo(out, parts); }
bool appendStoredDateText(QString& out, QByteArrayView text) { return appendStoredDateTo(out, text); }
bool appendStoredDateText(QByteArray& out, QByteArrayView text) { return appendStoredDateTo(out, text); }
void appendNumberText(QString& out, qint64 value) { appendIntegerTo(out, value); }
void appendNumberText(QByteArray& out, qint64 value) { appendIntegerTo(out, value); }
void appendNumberText(QString& out, double value) { appendDoubleTo(out, value); }
void appendNumberText(QByteArray& out, double value) { appendDoubleTo(out, value); }
bool appendDecimalAsDouble(QString& out, QByteArrayView text) { return appendDecimalTo(out, text); }
bool appendDecimalAsDouble(QByteArray& out, QByteArrayView text) { return appendDecimalTo(out, text); }

QString numberText(double value) {
    QString out;
    appendNumberText(out, value);
    return out;
}

void appendUtf8(QString& out, QByteArrayView utf8) {
    if (isAscii(utf8)) out.append(QLatin1StringView(utf8.data(), utf8.size()));
    else decodeUtf8Into(out, utf8);
}

void appendUtf8(QByteArray& out, QByteArrayView utf8) {
    if (isAscii(utf8)) {
        out.append(utf8);
        return;
    }
    thread_local QString text;
    text.resize(0);  // keeps the buffer for the next value (clear() would free it)
    decodeUtf8Into(text, utf8);
    appendBig5(out, text);
}

}  // namespace tcpsrv
