/*
 * Checks the Big5 text helpers used for raw tickets: padding and truncating to a byte width, the
 * ticket writer's output of text lines mixed with ESC/POS control bytes, and the plain and
 * four-digit number formats. Each test works on values alone, with no database or printer.
 */
#include <gtest/gtest.h>

#include "core/text_codec.h"
#include "printing/print_values.h"
#include "printing/raw_text.h"

using namespace tcpsrv;

namespace {
QByteArray big5(const QString& s) { return encodeBig5(s); }
}  // namespace

// A Chinese character takes two Big5 bytes. 牛肉麵 is 6 bytes, so width 8 adds two spaces, and width
// 5 keeps 牛肉 (4 bytes) plus one space. The last check proves that every result is exactly n bytes.
TEST(RawText, PadToBytesCountsBig5Bytes) {
    struct Case { QString text; int n; QString padded; QString leftPadded; };
    const Case cases[] = {
        {QStringLiteral("abc"), 5, QStringLiteral("abc  "), QStringLiteral("  abc")},
        {QStringLiteral("牛肉麵"), 8, QStringLiteral("牛肉麵  "), QStringLiteral("  牛肉麵")},
        // a double-byte character cut in half is dropped, the gap is filled with a space
        {QStringLiteral("牛肉麵"), 5, QStringLiteral("牛肉 "), QStringLiteral(" 牛肉")},
        {QStringLiteral("a牛"), 2, QStringLiteral("a "), QStringLiteral(" a")},
        {QStringLiteral("abcdef"), 3, QStringLiteral("abc"), QStringLiteral("abc")},
        {QString(), 2, QStringLiteral("  "), QStringLiteral("  ")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(padToBytes(c.text, c.n), c.padded) << c.text.toStdString();
        EXPECT_EQ(padLeftToBytes(c.text, c.n), c.leftPadded) << c.text.toStdString();
        EXPECT_EQ(big5(padToBytes(c.text, c.n)).size(), c.n);
    }
}

TEST(RawText, WriterEncodesLinesAndKeepsControlBytes) {
    RawTicketWriter w;
    // line() encodes its text in Big5 and ends it with CRLF, so an empty line() adds only CRLF.
    // Control bytes pass through unchanged, in the order they were written.
    w.control(escpos::printMode(0x30)).control(escpos::kanjiMode(0x0C)).line(QStringLiteral("點單> A1")).line();
    w.control(escpos::feed(4)).control(escpos::cut());
    const QByteArray expected = QByteArray("\x1B!\x30\x1C!\x0C", 6) + big5(QStringLiteral("點單> A1")) + "\r\n\r\n" +
                                QByteArray("\x1B" "d\x04\x1B" "i\x01", 6);
    EXPECT_EQ(w.bytes(), expected);
    EXPECT_EQ(escpos::initialize(), QByteArray("\x1B@"));
    EXPECT_EQ(escpos::justifyLeft(), QByteArray("\x1B" "a\x00", 3));
    EXPECT_EQ(escpos::kanjiSpacing(), QByteArray("\x1C" "S\x01\x01", 4));
    EXPECT_EQ(escpos::charSpacing(1), QByteArray("\x1B \x01", 3));
    EXPECT_EQ(escpos::lineSpacing(0x55), QByteArray("\x1B" "3\x55", 3));
}

// format0000 pads to four digits but never cuts a longer number.
TEST(PrintValues, PlainNumbersAndSlipNumbers) {
    EXPECT_EQ(plainNumber(2), QStringLiteral("2"));
    EXPECT_EQ(plainNumber(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(plainNumber(-120), QStringLiteral("-120"));
    EXPECT_EQ(plainNumber(1000000), QStringLiteral("1000000"));
    EXPECT_EQ(format0000(12), QStringLiteral("0012"));
    EXPECT_EQ(format0000(12345), QStringLiteral("12345"));
}
