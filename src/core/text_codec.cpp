#include "core/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tcpsrv {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isLeadByte(quint8 b) { return b >= 0x81 && b <= 0xFE; }
bool isTrailByte(quint8 b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }

bool isAscii(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<quint8>(c) >= 0x80) return false;
    return true;
}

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

}  // namespace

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

    // The converter holds back a high surrogate that ends the text, waiting for its pair.
    const bool danglingSurrogate = text.back().isHighSurrogate();
    if (danglingSurrogate) text.chop(1);
    QByteArray out = threadEncoder().encode(text);
    if (danglingSurrogate) out += '?';
    return out;
}

}  // namespace tcpsrv
