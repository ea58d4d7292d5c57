/*
 * Tests of the INI helpers. ReadINI matches section and key names without regard to case, trims
 * blanks, uses the first matching section and key, drops enclosing quotes and cuts values to 255
 * characters. WriteINI replaces only the target line or inserts a new one, keeps every other byte,
 * and keeps the file's encoding: Big5, or UTF-8 with or without a byte-order mark. The fixture
 * gives each test one file path in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <thread>
#include <vector>

#include "core/ini_file.h"
#include "core/text_codec.h"

using namespace tcpsrv;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("tcpsrv.INI")); }
    // Writes raw bytes so that each test controls the encoding exactly.
    void write(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file reads as an empty array.
    QByteArray read() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString get(const char* section, const char* key) const {
        return ReadINI(path(), QLatin1String(section), QLatin1String(key));
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(IniFileTest, ReadsWithPrivateProfileRules) {
    write(encodeBig5(QStringLiteral(
        "; comment=ignored\r\n"
        "[param]\r\n"
        "  PortNo  =   4000   \r\n"
        "APName=\u9910\u98f2\u7cfb\u7d71\r\n"
        "portno=second\r\n"
        "Flag\r\n"
        "[ Echo ]\n"
        "Password=4826\n"
        "[PARAM]\r\n"
        "CustName=only in the second block\r\n")));
    struct Case { const char* section; const char* key; QString expected; };
    const Case cases[] = {
        {"PARAM", "PORTNO", QStringLiteral("4000")},       // case-insensitive, trimmed, first wins
        {"Param", "apname", QStringLiteral("\u9910\u98f2\u7cfb\u7d71")},
        {"ECHO", "password", QStringLiteral("4826")},      // LF line ends and blanks in the header
        {"PARAM", "Flag", QString()},                      // a key without "="
        {"PARAM", "CustName", QString()},                  // only the first section of a name counts
        {"PARAM", "Missing", QString()},
        {"NOSECTION", "PortNo", QString()},
        {"PARAM", "; comment", QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(get(c.section, c.key), c.expected) << c.section << '/' << c.key;
}

TEST_F(IniFileTest, EnclosingQuotesAreDropped) {
    write(encodeBig5(QStringLiteral(
        "[PARAM]\r\n"
        "CustName=\"\u5c0f\u9910\u9928 \"\r\n"
        "APName='Shop'\r\n"
        "Empty=\"\"\r\n"
        "One=\"\r\n"
        "Mixed=\"x'\r\n"
        "Inner=a \"b\" c\r\n"
        "Open=\"x\r\n"
        "Long=\"") + QString(300, QLatin1Char('q')) + QStringLiteral("\"\r\n")));
    struct Case { const char* key; QString expected; };
    // Quotes are dropped only when the first and last characters are the same quote mark and there
    // are at least two characters. They are dropped before the 255 cut, so "Long" gives 255 q
    // rather than a quote followed by 254 q.
    const Case cases[] = {
        {"CustName", QStringLiteral("\u5c0f\u9910\u9928 ")},  // the blank inside the quotes stays
        {"APName", QStringLiteral("Shop")},
        {"Empty", QString()},
        {"One", QStringLiteral("\"")},
        {"Mixed", QStringLiteral("\"x'")},
        {"Inner", QStringLiteral("a \"b\" c")},
        {"Open", QStringLiteral("\"x")},
        {"Long", QString(255, QLatin1Char('q'))},
    };
    for (const auto& c : cases) EXPECT_EQ(get("PARAM", c.key), c.expected) << c.key;
}

TEST_F(IniFileTest, MissingFileReadsEmpty) {
    EXPECT_EQ(get("PARAM", "PORTNO"), QString());
    EXPECT_EQ(ReadINI(dir_.filePath(QStringLiteral("no/such/dir.INI")), QStringLiteral("A"), QStringLiteral("B")), QString());
}

TEST_F(IniFileTest, ValuesAreCutAt255Characters) {
    // The cut counts characters, not bytes: 250 ASCII characters plus seven Chinese characters
    // become the first 250 plus five.
    const QString longValue = QString(250, QLatin1Char('a')) + QStringLiteral("\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d");
    write(encodeBig5(QStringLiteral("[PARAM]\r\nLong=") + longValue + QStringLiteral("\r\nExact=") +
                     QString(255, QLatin1Char('b')) + QStringLiteral("\r\n")));
    EXPECT_EQ(get("PARAM", "Long"), longValue.left(255));
    EXPECT_EQ(get("PARAM", "Exact").size(), 255);
}

TEST_F(IniFileTest, WriteKeepsOtherLinesByteForByte) {
    // A Big5 name whose second byte is "]", a comment, an LF-only line and an unknown section.
    const QByteArray original =
        "; keep me\r\n"
        "[PARAM]\r\n"
        "APName=\xa5\x5d\xa4\x5d\r\n"
        "PORTNO = 3501\n"
        "\r\n"
        "[Other]\r\n"
        "x=\xff\xa4\r\n";
    write(original);
    // The key's spelling in the file, "PORTNO", is kept. The blanks and the LF-only line end of
    // that line are replaced by "=4000" and CR LF.
    WriteINI(path(), QStringLiteral("param"), QStringLiteral("portno"), QStringLiteral("4000"));
    EXPECT_EQ(read(), QByteArray(original).replace("PORTNO = 3501\n", "PORTNO=4000\r\n"));

    // A new key goes right after the last key line of its section, before the blank line.
    WriteINI(path(), QStringLiteral("PARAM"), QStringLiteral("MaxClients"), QStringLiteral("8"));
    EXPECT_EQ(read(), QByteArray(original)
                          .replace("PORTNO = 3501\n", "PORTNO=4000\r\nMaxClients=8\r\n"));
    // The two invalid bytes each read as one replacement character.
    EXPECT_EQ(get("Other", "x").size(), 2);  // the invalid bytes are still there, read as replacements
}

TEST_F(IniFileTest, WriteCreatesFileAndSection) {
    WriteINI(path(), QStringLiteral("ECHO"), QStringLiteral("PortNo"), QStringLiteral("1777"));
    WriteINI(path(), QStringLiteral("ECHO"), QStringLiteral("Password"), QStringLiteral("4826"));
    WriteINI(path(), QStringLiteral("PARAM"), QStringLiteral("APName"), QStringLiteral("\u9910\u98f2\u7cfb\u7d71"));
    // A new file and its sections are written in call order with CR LF line ends, and the text of
    // a new file is encoded as Big5.
    EXPECT_EQ(read(), QByteArray("[ECHO]\r\nPortNo=1777\r\nPassword=4826\r\n[PARAM]\r\nAPName=\xc0\x5c\xb6\xbc\xa8\x74\xb2\xce\r\n"));
    EXPECT_EQ(get("param", "apname"), QStringLiteral("\u9910\u98f2\u7cfb\u7d71"));
}

TEST_F(IniFileTest, WriteAfterLastLineWithoutLineEnd) {
    // A missing line end on the last line is added before the new line.
    write("[A]\r\nk=1");
    WriteINI(path(), QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("2"));
    EXPECT_EQ(read(), QByteArray("[A]\r\nk=1\r\nj=2\r\n"));
}

TEST_F(IniFileTest, ValueWithLineBreakStaysOneLine) {
    // CR and LF in a value are written as blanks, so "1\r\n[B]\r\nx=2" stays one line and creates
    // no section B.
    WriteINI(path(), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1\r\n[B]\r\nx=2"));
    EXPECT_EQ(get("B", "x"), QString());
    EXPECT_EQ(get("A", "k"), QStringLiteral("1  [B]  x=2"));
}

// Four threads each write 25 keys into their own section of the same file. All 100 values must be
// there afterwards, so no thread's write may overwrite another's.
TEST_F(IniFileTest, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([this, t] {
            for (int i = 0; i < 25; ++i)
                WriteINI(path(), QStringLiteral("S%1").arg(t), QStringLiteral("K%1").arg(i), QString::number(i));
        });
    for (auto& w : writers) w.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(ReadINI(path(), QStringLiteral("S%1").arg(t), QStringLiteral("K%1").arg(i)), QString::number(i));
}

TEST(IniEncoding, DetectionByByteOrderMarkOrValidMultiByteUtf8) {
    struct Case {
        const char* name;
        QByteArray bytes;
        IniEncoding expected;
    };
    // A file counts as UTF-8 only with a byte-order mark, or when it is valid UTF-8 with
    // multi-byte sequences and cannot also be read whole as Big5. Empty and ASCII-only files count
    // as Big5.
    const Case cases[] = {
        {"empty", QByteArray(), IniEncoding::Big5},
        {"ASCII only", "[PARAM]\r\nPORTNO=3501\r\n", IniEncoding::Big5},
        {"Big5 text", encodeBig5(u"[PARAM]\r\nAPName=餐飲系統\r\n"), IniEncoding::Big5},
        {"UTF-8 text", QStringLiteral("[PARAM]\r\nAPName=餐飲系統\r\n").toUtf8(), IniEncoding::Utf8},
        {"byte-order mark, ASCII", "\xEF\xBB\xBF[PARAM]\r\nPORTNO=1\r\n", IniEncoding::Utf8WithBom},
        {"byte-order mark, UTF-8 text", "\xEF\xBB\xBF" + QStringLiteral("APName=測試").toUtf8(), IniEncoding::Utf8WithBom},
        {"overlong form is not UTF-8", "k=\xC0\xAF\r\n", IniEncoding::Big5},
        {"surrogate is not UTF-8", "k=\xED\xA0\x80\r\n", IniEncoding::Big5},
        {"cut sequence is not UTF-8", "k=\xE9\xA4", IniEncoding::Big5},
        // Big5 pairs whose lead byte is C2-DF and trail A1-BF are valid UTF-8 by accident
        // ("癒" is C2 A1 in Big5): text both encodings read whole stays Big5.
        {"Big5 that is valid UTF-8 by accident", encodeBig5(u"k=癒"), IniEncoding::Big5},
    };
    for (const Case& c : cases) EXPECT_EQ(detectIniEncoding(c.bytes), c.expected) << c.name;
}

TEST_F(IniFileTest, Utf8FilesAreReadAsUtf8AndKeepTheirEncodingWhenWritten) {
    // Both variants are read as UTF-8, and each write keeps the byte-order mark present or absent
    // as it was. ReadINISection returns pairs in file order, so value(1) is CustName.
    for (const QByteArray& bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        SCOPED_TRACE(bom.isEmpty() ? "without byte-order mark" : "with byte-order mark");
        write(bom + QStringLiteral("[PARAM]\r\nAPName=測試餐廳\r\nCustName=老王\r\n").toUtf8());
        EXPECT_EQ(get("PARAM", "APName"), QStringLiteral("測試餐廳"));
        EXPECT_EQ(ReadINISection(path(), QStringLiteral("PARAM")).value(1).second, QStringLiteral("老王"));

        WriteINI(path(), QStringLiteral("PARAM"), QStringLiteral("CustName"), QStringLiteral("小李"));
        WriteINI(path(), QStringLiteral("ECHO"), QStringLiteral("Password"), QStringLiteral("密碼"));
        EXPECT_EQ(read(), bom + QStringLiteral("[PARAM]\r\nAPName=測試餐廳\r\nCustName=小李\r\n[ECHO]\r\nPassword=密碼\r\n").toUtf8());
        EXPECT_EQ(get("ECHO", "Password"), QStringLiteral("密碼"));
    }
}

TEST_F(IniFileTest, AUtf8FileWhoseNewTextWouldReadAsBig5GetsTheByteOrderMark) {
    // The file starts without a byte-order mark; after this write the bytes would also read whole
    // as Big5, so the writer adds the mark to keep the file detected as UTF-8.
    write(QStringLiteral("[PARAM]\r\nAPName=測試餐廳\r\n").toUtf8());
    // U+077F is DD BF in UTF-8, which Big5 also reads whole.
    const QString ambiguous = QString(QChar(0x077F));
    WriteINI(path(), QStringLiteral("PARAM"), QStringLiteral("APName"), ambiguous);
    EXPECT_EQ(read(), "\xEF\xBB\xBF" + QStringLiteral("[PARAM]\r\nAPName=").toUtf8() + ambiguous.toUtf8() + "\r\n");
    EXPECT_EQ(get("PARAM", "APName"), ambiguous);
}

TEST_F(IniFileTest, Big5FilesStayBig5) {
    // A Big5 file is written back in Big5, with the new key added after the existing line.
    write(encodeBig5(u"[PARAM]\r\nAPName=餐飲系統\r\n"));
    WriteINI(path(), QStringLiteral("PARAM"), QStringLiteral("CustName"), QStringLiteral("小李"));
    EXPECT_EQ(read(), encodeBig5(u"[PARAM]\r\nAPName=餐飲系統\r\nCustName=小李\r\n"));
}
