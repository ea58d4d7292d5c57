/*
 * Builds the bytes of raw receipt tickets: ESC/POS control sequences, Big5 text lines ended by CR
 * LF, and text fitted to fixed Big5 byte widths. fitBytes measures each character by its own Big5
 * encoding and stops before the first one that would pass n bytes. padToBytes and padLeftToBytes
 * then add the missing spaces. RawTicketWriter appends everything to one buffer in call order, so
 * a control sequence applies to the lines written after it.
 */
#include "printing/raw_text.h"

#include "core/text_codec.h"

namespace tcpsrv {

namespace {
// The longest prefix of `text` that fits in n Big5 bytes, and its byte count.
QString fitBytes(const QString& text, int n, int* used) {
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and kept as one character, so it is never split.
        const int len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int width = encodeBig5(QStringView(text).mid(i, len)).size();
        // For "AB中" and n = 3, A and B take 1 byte each and 中 needs 2, so the result is "AB" with
        // 2 bytes used.
        if (bytes + width > n) break;
        bytes += width;
        i += len;
    }
    *used = bytes;
    return text.left(i);
}
}  // namespace

QString padToBytes(const QString& text, int n) {
    int used = 0;
    const QString kept = fitBytes(text, n, &used);
    // Continuing that example, the 1 missing byte becomes one space. The qMax guard means a full
    // fit adds no spaces.
    return kept + QString(qMax(0, n - used), QLatin1Char(' '));
}

QString padLeftToBytes(const QString& text, int n) {
    int used = 0;
    const QString kept = fitBytes(text, n, &used);
    return QString(qMax(0, n - used), QLatin1Char(' ')) + kept;
}

namespace escpos {
namespace {
QByteArray seq(std::initializer_list<quint8> bytes) {
    QByteArray out;
    for (quint8 b : bytes) out.append(static_cast<char>(b));
    return out;
}
constexpr quint8 ESC = 0x1B, FS = 0x1C;
}  // namespace
QByteArray initialize() { return seq({ESC, '@'}); }
QByteArray justifyLeft() { return seq({ESC, 'a', 0}); }
QByteArray printMode(quint8 n) { return seq({ESC, '!', n}); }
QByteArray kanjiMode(quint8 n) { return seq({FS, '!', n}); }
QByteArray lineSpacing(quint8 n) { return seq({ESC, '3', n}); }
QByteArray feed(quint8 n) { return seq({ESC, 'd', n}); }
QByteArray cut() { return seq({ESC, 'i', 1}); }
QByteArray kanjiSpacing() { return seq({FS, 'S', 1, 1}); }
QByteArray charSpacing(quint8 n) { return seq({ESC, ' ', n}); }
}  // namespace escpos

RawTicketWriter& RawTicketWriter::control(const QByteArray& bytes) {
    bytes_ += bytes;
    return *this;
}

RawTicketWriter& RawTicketWriter::line(const QString& text) {
    bytes_ += encodeBig5(text);
    bytes_ += "\r\n";
    return *this;
}

RawTicketWriter& RawTicketWriter::lineBytes(const QByteArray& bytes) {
    bytes_ += bytes;
    bytes_ += "\r\n";
    return *this;
}

}  // namespace tcpsrv
