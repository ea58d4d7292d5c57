// encodeBig5 encodes from a table read from the converter; it must give the converter's bytes.
#include <gtest/gtest.h>
#include <QStringEncoder>

#include "core/text_codec.h"

using namespace tcpsrv;

namespace {

QByteArray converterBytes(const QString& text) {
    QStringEncoder encoder("Big5", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

}  // namespace

TEST(Big5Encoding, EveryCharacterAsTheConverterEncodesTheWholeText) {
    QString all;
    for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
        const QChar c{char16_t(unit)};
        if (!c.isSurrogate()) all.append(c);
    }
    const QByteArray expected = converterBytes(all);
    EXPECT_EQ(encodeBig5(all), expected);
    QByteArray appended("kept:");
    appendBig5(appended, all);
    EXPECT_EQ(appended, "kept:" + expected);
    // Neighbours do not change a character's bytes: the same text backwards.
    QString backwards = all;
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(encodeBig5(backwards), converterBytes(backwards));
}

TEST(Big5Encoding, TextWithSurrogatePairsTakesTheConverter) {
    const QString text = QString::fromUtf8("品項 \xF0\x9F\x8D\x9C 1;x");  // a character outside the BMP
    EXPECT_EQ(encodeBig5(text), converterBytes(text));
    // Appended after bytes already there, which stay.
    QByteArray out("kept:");
    appendBig5(out, text);
    EXPECT_EQ(out, "kept:" + converterBytes(text));
}
