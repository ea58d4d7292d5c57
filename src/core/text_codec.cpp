#include "core/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tcpsrv {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isLeadByte(quint8 b) { return b >= 0x81 && b <= 0xFE; }
bool isTrailByte(quint8 b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }

// Length of the Big5 unit that starts at i: 1 for a single byte, 2 for a lead and trail
// pair, 0 for a lead byte without a valid trail (an invalid byte).
qsizetype unitLength(QByteArrayView bytes, qsizetype i) {
    const auto b = static_cast<quint8>(bytes[i]);
    if (!isLeadByte(b)) return 1;
    if (i + 1 < bytes.size() && isTrailByte(static_cast<quint8>(bytes[i + 1]))) return 2;
    return 0;
}

bool isWellFormed(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype n = unitLength(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Opening a converter costs far more than a short conversion, so each thread keeps one.
QStringDecoder& threadDecoder() {
    thread_local QStringDecoder decoder("Big5", QStringConverter::Flag::Stateless);
    decoder.resetState();
    return decoder;
}

QStringEncoder& threadEncoder() {
    thread_local QStringEncoder encoder("Big5", QStringConverter::Flag::Stateless);
    encoder.resetState();
    return encoder;
}

// The converter's Big5 bytes for every UTF-16 unit from 0x80 up, surrogates aside. Code
// page 950 has no shift state and no mapping of several characters to one code, so text
// encoded unit by unit from this table is byte for byte what the converter gives for the
// whole text, several times faster; record streams encode megabytes.
struct Big5Table {
    quint16 code[0x10000];  // one or two bytes, the first in the high byte when there are two
    quint8 length[0x10000];  // 0: not in the table (surrogates), the converter handles the text
};

const Big5Table& big5Table() {
    static const Big5Table* const table = [] {
        auto* t = new Big5Table{};
        QStringEncoder encoder("Big5", QStringConverter::Flag::Stateless);
        for (char32_t unit = 0x80; unit <= 0xFFFF; ++unit) {
            const QChar c{char16_t(unit)};
            if (c.isSurrogate()) continue;
            char bytes[8];
            encoder.resetState();
            const qsizetype n = encoder.appendToBuffer(bytes, QStringView(&c, 1)) - bytes;
            if (n == 1) t->code[unit] = quint8(bytes[0]);
            else if (n == 2) t->code[unit] = quint16(quint8(bytes[0]) << 8 | quint8(bytes[1]));
            else continue;
            t->length[unit] = quint8(n);
        }
        return t;
    }();
    return *table;
}

QByteArray encodeWithConverter(QStringView text) {
    // The converter holds back a high surrogate that ends the text, waiting for its pair.
    const bool danglingSurrogate = text.back().isHighSurrogate();
    if (danglingSurrogate) text.chop(1);
    QByteArray out = threadEncoder().encode(text);
    if (danglingSurrogate) out += '?';
    return out;
}

}  // namespace

bool isAscii(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<quint8>(c) >= 0x80) return false;
    return true;
}

QString decodeBig5(QByteArrayView bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), bytes.size());
    if (isWellFormed(bytes)) return threadDecoder().decode(bytes);

    // Runs of well-formed units are decoded together; each invalid byte becomes U+FFFD
    // and the byte after it is looked at again on its own.
    QString out;
    out.reserve(bytes.size());
    qsizetype runStart = 0;
    auto flushRun = [&](qsizetype end) {
        if (end > runStart) out += threadDecoder().decode(bytes.sliced(runStart, end - runStart));
    };
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype n = unitLength(bytes, i);
        if (n > 0) {
            i += n;
            continue;
        }
        flushRun(i);
        out += QChar(kReplacement);
        runStart = ++i;
    }
    flushRun(bytes.size());
    return out;
}

QByteArray encodeBig5(QStringView text) {
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return text.toLatin1();
    QByteArray out;
    appendBig5(out, text);
    return out;
}

void appendBig5(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    out.resize(start + text.size() * 2);
    char* at = out.data() + start;
    const Big5Table* table = nullptr;  // looked up at the first character beyond ASCII
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            *at++ = char(unit);
            continue;
        }
        if (!table) table = &big5Table();
        const quint16 code = table->code[unit];
        switch (table->length[unit]) {
        case 1: *at++ = char(code); break;
        case 2:
            *at++ = char(code >> 8);
            *at++ = char(code & 0xFF);
            break;
        default:
            out.truncate(start);
            out.append(encodeWithConverter(text));
            return;
        }
    }
    out.truncate(at - out.constData());
}

}  // namespace tcpsrv
