/*
 * Checks the Big5 codec in both directions. decodeBig5 passes ASCII through and turns valid
 * two-byte pairs into characters. A lead byte with no acceptable trail becomes one U+FFFD, and the
 * byte after it is decoded again on its own. encodeBig5 writes '?' for each character it cannot
 * map. The tests cover empty input, invalid byte sequences, every one- and two-byte input, and
 * round trips.
 */
#include <gtest/gtest.h>

#include "core/text_codec.h"

using namespace tcpsrv;

namespace {

// Builds a QString from UTF-8 source text, so expected results can be written as readable
// characters rather than QChar codes.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The name is only streamed into the failure message, so a failing case can be told apart inside
// the loop.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

}  // namespace

TEST(TextCodec, DecodesAsciiAndBig5) {
    EXPECT_EQ(decodeBig5(QByteArray("VQ35TCPCNT00\x03")), QStringLiteral("VQ35TCPCNT00\x03"));
    EXPECT_EQ(decodeBig5(QByteArray("\xa4\xa4\xa4\xe5 ok")), u("中文 ok"));
    EXPECT_EQ(decodeBig5(QByteArray("\xa1\x40")), QString(QChar(0x3000)));  // ideographic space
    EXPECT_EQ(decodeBig5(QByteArray("\xa3\xe1")), QString(QChar(0x20AC)));  // euro sign, code page 950
    EXPECT_EQ(decodeBig5(QByteArray()), QString());
}

TEST(TextCodec, InvalidBytesBecomeReplacementCharacters) {
    const QChar r(0xFFFD);
    const DecodeCase cases[] = {
        {"lead byte at the end", QByteArray("ab\xa4"), QStringLiteral("ab") + r},
        {"lead byte before a newline", QByteArray("\xa4\n\xa4\xa4"), QString(r) + QLatin1Char('\n') + u("中")},
        {"lead byte before a control byte", QByteArray("\xa4\x03x"), QString(r) + QChar(3) + QLatin1Char('x')},
        {"two lead bytes then a digit", QByteArray("\xa4\xa4\xa4" "0"), u("中") + r + QLatin1Char('0')},
        {"a letter after a lead byte is a trail", QByteArray("\xa4" "A"), u("乙")},
        {"trail out of range", QByteArray("\x81\x30"), QString(r) + QLatin1Char('0')},
        {"valid runs around an invalid byte", QByteArray("\xa4\xa4\xa4\x20\xa4\xe5"), u("中") + r + u(" 文")},
    };
    // Each case traces the recovery rule. In "\xa4\n\xa4\xa4" the first lead meets a newline, so
    // it gives U+FFFD, then the newline, then a full pair. In "\x81\x30" the lead gives U+FFFD and
    // '0' survives.
    for (const auto& c : cases) EXPECT_EQ(decodeBig5(c.bytes), c.expected) << c.name;
}

TEST(TextCodec, NoByteIsDroppedSilently) {
    // Every byte value alone and as a lead before every byte value decodes to something.
    for (int a = 0; a < 256; ++a) {
        QByteArray single(1, char(a));
        // A lone byte, even a lead byte with nothing after it, always yields exactly one QChar.
        EXPECT_EQ(decodeBig5(single).size(), 1) << a;
        for (int b = 0; b < 256; ++b) {
            const QString text = decodeBig5(QByteArray().append(char(a)).append(char(b)));
            // Any two-byte input yields at least one character, so no input is silently swallowed.
            EXPECT_FALSE(text.isEmpty()) << a << ' ' << b;
        }
    }
}

TEST(TextCodec, EncodesAndRoundTrips) {
    const QString text = u("餐飲系統-通訊服務 **記錄時間 - 處理程序: 訊息");
    const QByteArray bytes = encodeBig5(text);
    EXPECT_EQ(bytes.left(4), QByteArray("\xc0\x5c\xb6\xbc"));  // 餐飲
    EXPECT_EQ(decodeBig5(bytes), text);
    EXPECT_EQ(encodeBig5(QStringLiteral("plain")), QByteArray("plain"));
}

TEST(TextCodec, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(encodeBig5(u("a\u00e9b")), QByteArray("a?b"));
    // The Thai character has no Big5 mapping and becomes a single '?', while the CJK character
    // after it still encodes to its pair.
    EXPECT_EQ(encodeBig5(u("\u0e01\xe4\xb8\xad")), QByteArray("?\xa4\xa4"));
    QString dangling = QStringLiteral("x");
    dangling.append(QChar(0xD83D));  // half of a surrogate pair at the end
    // A high surrogate left alone at the end is encoded as one '?' instead of being dropped.
    EXPECT_EQ(encodeBig5(u("\xe4\xb8\xad") + dangling), QByteArray("\xa4\xa4x?"));
}
