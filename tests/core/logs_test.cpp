/*
 * Tests the logging functions: ErrLog's multi-line blocks in the ERR file, WriteLog's timestamped
 * activity lines, both timestamp forms, how a failed write is reported, the console effects of
 * ErrLogBox and DispElaMsg, and maskSecrets on connection strings. The fixture points the logs at
 * a fresh temporary folder through setLogTargets in SetUp and clears them with an empty target set
 * in TearDown. Files are compared byte for byte once the varying timestamps are replaced by
 * <time>, with Big5 decoding before and encoding after the replacement.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/console.h"
#include "core/logs.h"
#include "core/text_codec.h"

using namespace tcpsrv;

namespace {

// Points the error and activity logs into a fresh folder for one test.
class LogsTest : public ::testing::Test {
protected:
    // The targets are the activity log, the error log, the name tcpsrv and a console that records
    // beeps, notices and status for the tests to inspect.
    void SetUp() override {
        setLogTargets({dir_.filePath(QStringLiteral("tcpsrv.LOG")), dir_.filePath(QStringLiteral("tcpsrv.ERR")),
                       QStringLiteral("tcpsrv"), &console_});
    }
    // Empty targets, so nothing later writes into this folder after QTemporaryDir removes it.
    void TearDown() override { setLogTargets({}); }

    Console console_;

    // Gives an empty array for a missing file, so a test can compare against no output without a
    // separate existence check.
    QByteArray read(const QString& name) const {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    AppGlobals saved_;
};

// The error block with its timestamp replaced, so fixtures compare bytes.
QByteArray withoutErrorTime(QByteArray bytes) {
    // Decoding first lets the pattern match characters rather than Big5 bytes, and re-encoding
    // makes the result comparable with an encoded fixture; the pattern takes a form such as
    // 11/05/03, 7:04:09 with a one- or two-digit hour, plus the blank after it.
    static const QRegularExpression stamp(QStringLiteral("\\d\\d/\\d\\d/\\d\\d, \\d{1,2}:\\d\\d:\\d\\d "));
    return encodeBig5(decodeBig5(bytes).replace(stamp, QStringLiteral("<time> ")));
}

QByteArray withoutLineTime(QByteArray bytes) {
    // MultilineOption makes ^ match at each line start, so only the leading ISO stamp such as
    // 2011-05-03 07:04:09 of every line is replaced.
    static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"),
                                          QRegularExpression::MultilineOption);
    return encodeBig5(decodeBig5(bytes).replace(stamp, QStringLiteral("<time>")));
}

}  // namespace

// Each block has a timestamp line, the procedure in parentheses, the code, a message label, and
// the message indented by five spaces, then a blank line, all ending in CR LF. The code has a
// blank where a minus sign would go, so 5 shows two spaces before it and -2147467259 only one. An
// empty message still gives the indented line.
TEST_F(LogsTest, ErrorBlockIsByteExact) {
    ErrLog(QStringLiteral("basADODB_getXXNo"), Failure{5, QStringLiteral("Invalid procedure call")});
    ErrLog(QStringLiteral("P"), Failure{-2147467259, QStringLiteral("\u9023\u7dda\u5931\u6557")});
    ErrLog(QStringLiteral("Z"), Failure{0, QString()});
    const QByteArray expected = encodeBig5(QStringLiteral(
        "**\u8a18\u9304\u6642\u9593 - <time> \r\n"
        "\u8655\u7406\u7a0b\u5e8f: (basADODB_getXXNo)\r\n"
        "\u57f7\u884c\u932f\u8aa4, \u4ee3\u78bc:  5\r\n"
        "\u8a0a\u606f: \r\n"
        "     Invalid procedure call\r\n"
        "\r\n"
        "**\u8a18\u9304\u6642\u9593 - <time> \r\n"
        "\u8655\u7406\u7a0b\u5e8f: (P)\r\n"
        "\u57f7\u884c\u932f\u8aa4, \u4ee3\u78bc: -2147467259\r\n"
        "\u8a0a\u606f: \r\n"
        "     \u9023\u7dda\u5931\u6557\r\n"
        "\r\n"
        "**\u8a18\u9304\u6642\u9593 - <time> \r\n"
        "\u8655\u7406\u7a0b\u5e8f: (Z)\r\n"
        "\u57f7\u884c\u932f\u8aa4, \u4ee3\u78bc:  0\r\n"
        "\u8a0a\u606f: \r\n"
        "     \r\n"
        "\r\n"));
    EXPECT_EQ(withoutErrorTime(read(QStringLiteral("tcpsrv.ERR"))), expected);
}

TEST_F(LogsTest, TimestampForms) {
    const QDateTime t(QDate(2011, 5, 3), QTime(7, 4, 9));
    // The error form does not pad the hour and uses a 24-hour clock, so adding 12 hours gives 19;
    // mid(9) skips the two asterisks, four characters and " - " before the date.
    EXPECT_EQ(errorTimestampLine(t), QStringLiteral("**\u8a18\u9304\u6642\u9593 - 11/05/03, 7:04:09 \r\n"));
    EXPECT_EQ(errorTimestampLine(t.addSecs(12 * 3600)).mid(9), QStringLiteral("11/05/03, 19:04:09 \r\n"));
    // The activity form pads every field and joins the stamp and text with " => ".
    EXPECT_EQ(activityLine(t, QStringLiteral("x")), QStringLiteral("2011-05-03 07:04:09 => x\r\n"));
}

TEST_F(LogsTest, ActivityLinesAppendInBig5) {
    // The expected bytes of the first line are this text encoded in Big5, which shows the file is
    // written in Big5 rather than UTF-8.
    WriteLog(QStringLiteral("\u555f\u52d5\u670d\u52d9"));
    WriteLog(QStringLiteral("second"));
    const QString other = dir_.filePath(QStringLiteral("LOG/TZRTCP.LOG"));
    // The LOG folder is made first because WriteLog does not create folders, as the next test
    // relies on.
    QDir(dir_.path()).mkpath(QStringLiteral("LOG"));
    WriteLog(QStringLiteral("to another file"), other);
    EXPECT_EQ(withoutLineTime(read(QStringLiteral("tcpsrv.LOG"))),
              QByteArray("<time> => \xb1\xd2\xb0\xca\xaa\x41\xb0\xc8\r\n<time> => second\r\n"));
    EXPECT_EQ(withoutLineTime(read(QStringLiteral("LOG/TZRTCP.LOG"))), QByteArray("<time> => to another file\r\n"));
}

TEST_F(LogsTest, FailingWriteLogGoesToTheErrorLog) {
    // A write into a missing folder leaves an error block naming WriteLog with code 76, and the
    // text that was lost is not copied into it.
    WriteLog(QStringLiteral("lost"), dir_.filePath(QStringLiteral("missing/folder/x.LOG")));
    const QString err = decodeBig5(read(QStringLiteral("tcpsrv.ERR")));
    EXPECT_TRUE(err.contains(QStringLiteral("\u8655\u7406\u7a0b\u5e8f: (WriteLog)\r\n"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("\u4ee3\u78bc:  76\r\n"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("lost")));
}

TEST_F(LogsTest, UnwritableErrorLogIsIgnored) {
    const QString missing = dir_.filePath(QStringLiteral("missing/tcpsrv.ERR"));
    // The activity target is empty and the error log lies in a missing folder: ErrLog and the
    // failing WriteLog both return quietly and create neither folder nor file.
    setLogTargets({QString(), missing, QStringLiteral("tcpsrv"), &console_});
    ErrLog(QStringLiteral("P"), Failure{1, QStringLiteral("d")});
    WriteLog(QStringLiteral("x"), dir_.filePath(QStringLiteral("missing/x.LOG")));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(LogsTest, ErrLogBoxBeepsLogsAndLeavesANotice) {
    // ErrLogBox beeps once, writes the block to ERR and posts one notice whose text is the body
    // from errorBlockBody, starting at the procedure line without the timestamp line; the ERR file
    // ends with that same body.
    ErrLogBox(QStringLiteral("InitForm"), Failure{13, QStringLiteral("Type mismatch")});
    EXPECT_EQ(console_.takeBeeps(), 1);
    const auto notices = console_.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, errorBlockBody(QStringLiteral("InitForm"), Failure{13, QStringLiteral("Type mismatch")}));
    EXPECT_TRUE(notices[0].text.startsWith(QStringLiteral("\u8655\u7406\u7a0b\u5e8f: (InitForm)\r\n")));
    EXPECT_TRUE(decodeBig5(read(QStringLiteral("tcpsrv.ERR"))).endsWith(notices[0].text));
}

TEST_F(LogsTest, DispElaMsgSetsStatusWithBeeps) {
    // The default gives two beeps, while 0 as the second argument sets the status with none.
    DispElaMsg(QStringLiteral("\u672c\u4f5c\u696d60\u79d2\u5f8c\u81ea\u52d5\u555f\u52d5"));
    EXPECT_EQ(console_.status(), QStringLiteral("\u672c\u4f5c\u696d60\u79d2\u5f8c\u81ea\u52d5\u555f\u52d5"));
    EXPECT_EQ(console_.takeBeeps(), 2);
    DispElaMsg(QStringLiteral("quiet"), 0);
    EXPECT_EQ(console_.status(), QStringLiteral("quiet"));
    EXPECT_EQ(console_.takeBeeps(), 0);
}

// Only the values of password keys become ****, in any case and including "Jet OLEDB:Database
// Password". A braced or quoted value is masked whole, inner semicolons included, and blanks
// around a quoted value go with it. An empty value stays empty, and a key such as PasswordHint is
// left alone.
TEST(MaskSecrets, HidesPasswordValuesOnly) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"Provider=SQLOLEDB;Data Source=hq;User ID=sa;Password=secret;Initial Catalog=POS",
         "Provider=SQLOLEDB;Data Source=hq;User ID=sa;Password=****;Initial Catalog=POS"},
        {"DSN=pos;UID=u;PWD=abc", "DSN=pos;UID=u;PWD=****"},
        {"DRIVER={PostgreSQL Unicode};pwd={a;b}c;SERVER=x", "DRIVER={PostgreSQL Unicode};pwd=****;SERVER=x"},
        {"password = \"x;y\" ; Data Source=f", "password =****; Data Source=f"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=k;Data Source=a.mdb",
         "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=****;Data Source=a.mdb"},
        {"Password=;User ID=u", "Password=;User ID=u"},
        {"no pairs here; PasswordHint=x", "no pairs here; PasswordHint=x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(maskSecrets(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
