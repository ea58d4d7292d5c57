/*
 * Tests that InitGlobal fills the process-wide globals(). It checks where the INI, LOG and ERR
 * files lie and that the working folder moves to the given folder. It also checks that logs over a
 * size limit are deleted, and which defaults and [PARAM] keys end up in the globals. The fixture
 * saves globals() and the working folder in SetUp and restores both in TearDown. Each test
 * therefore starts from a blank AppGlobals whose programFolder is a fresh temporary folder and
 * whose baseName is tcpsrv.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/file_utils.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/init_global.h"
#include "core/text_codec.h"

using namespace tcpsrv;

namespace {

class InitGlobalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copy taken before the reset below, so TearDown can give later tests in the suite the
        // globals exactly as they were.
        saved_ = globals();
        savedCwd_ = QDir::currentPath();
        globals() = AppGlobals();
        globals().programFolder = dir_.path();
        globals().baseName = QStringLiteral("tcpsrv");
    }
    void TearDown() override {
        // InitGlobal changes the current folder, so it is put back here; otherwise the process
        // would be left inside a temporary folder that is about to be removed.
        QDir::setCurrent(savedCwd_);
        globals() = saved_;
    }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes size bytes of 'x' to put a log file exactly at or just past a size limit; a failing
    // ASSERT_TRUE here ends only this helper, not the calling test.
    void writeBytes(const QString& name, qint64 size) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }

    QTemporaryDir dir_;
    AppGlobals saved_;
    QString savedCwd_;
};

}  // namespace

// With an INI name and a folder given, all three files lie in that folder under the base name
// tcpsrv.
TEST_F(InitGlobalTest, FixesFilesBesideTheProgram) {
    ASSERT_TRUE(InitGlobal(QStringLiteral("tcpsrv.INI"), dir_.path()));
    EXPECT_EQ(globals().IniFile, file(QStringLiteral("tcpsrv.INI")));
    EXPECT_EQ(globals().LogFile, file(QStringLiteral("tcpsrv.LOG")));
    EXPECT_EQ(globals().ErrFile, file(QStringLiteral("tcpsrv.ERR")));
    // Compared with the canonical form of the folder because QDir::currentPath reports the
    // resolved path.
    EXPECT_EQ(QDir::currentPath(), QDir(dir_.path()).canonicalPath());
}

// With no arguments the INI is DAT/IDPARAM.INI and the logs go in LOG, both under the parent of
// programFolder: programFolder is the bin subfolder, yet the expected paths lie in the temporary
// folder itself.
TEST_F(InitGlobalTest, WithoutAFolderUsesDatAndLogBesideTheProgram) {
    QDir(dir_.path()).mkpath(QStringLiteral("bin"));
    globals().programFolder = file(QStringLiteral("bin"));
    ASSERT_TRUE(InitGlobal());
    EXPECT_EQ(globals().IniFile, file(QStringLiteral("DAT/IDPARAM.INI")));
    EXPECT_EQ(globals().LogFile, file(QStringLiteral("LOG/tcpsrv.LOG")));
    EXPECT_EQ(globals().ErrFile, file(QStringLiteral("LOG/tcpsrv.ERR")));
}

// The limit is 102400 bytes: a file of exactly that size is kept whole and one byte more is
// deleted; the second call swaps the sizes so both LOG and ERR are checked each way.
TEST_F(InitGlobalTest, LogOfExactly102400BytesSurvivesOneMoreIsDeleted) {
    writeBytes(QStringLiteral("tcpsrv.LOG"), 102400);
    writeBytes(QStringLiteral("tcpsrv.ERR"), 102401);
    ASSERT_TRUE(InitGlobal(QStringLiteral("tcpsrv.INI"), dir_.path()));
    EXPECT_EQ(QFileInfo(file(QStringLiteral("tcpsrv.LOG"))).size(), 102400);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("tcpsrv.ERR"))));

    writeBytes(QStringLiteral("tcpsrv.LOG"), 102401);
    writeBytes(QStringLiteral("tcpsrv.ERR"), 102400);
    ASSERT_TRUE(InitGlobal(QStringLiteral("tcpsrv.INI"), dir_.path()));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("tcpsrv.LOG"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("tcpsrv.ERR"))));
}

TEST_F(InitGlobalTest, DefaultsWithoutAnIniFile) {
    ASSERT_TRUE(InitGlobal(QStringLiteral("tcpsrv.INI"), dir_.path()));
    const AppGlobals& g = globals();
    EXPECT_EQ(g.Calendar, QStringLiteral("YYYY/MM/DD"));
    EXPECT_EQ(g.DateSep, QStringLiteral("/"));
    EXPECT_EQ(g.AmtFmt, QStringLiteral("#,##0"));
    EXPECT_EQ(g.CustName, QString());
    // Without DefUserID, CurUserID falls back to the login name cut to 20 characters, and the next
    // check needs that name to be non-empty where the tests run.
    EXPECT_EQ(g.CurUserID, GetWinUserName().left(20));
    EXPECT_FALSE(g.CurUserID.isEmpty());
    EXPECT_EQ(g.CurPCName, GetPCName());
    EXPECT_EQ(g.FieldDelim, QStringLiteral(";"));
    // The message terminator defaults to the single character with code 3.
    EXPECT_EQ(g.MsgTerminator, QString(QChar(3)));
    EXPECT_FALSE(QFile::exists(g.IniFile));  // reading creates nothing
}

TEST_F(InitGlobalTest, ReadsParamKeys) {
    QFile ini(file(QStringLiteral("tcpsrv.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The INI is written in Big5 with CR LF line ends, so the CustName characters only come back
    // intact if InitGlobal decodes Big5.
    ini.write(encodeBig5(QStringLiteral(
        "[PARAM]\r\nCustName=\u5c0f\u9910\u9928\r\nCorpName=Corp\r\nCalendar=CCMMDD\r\nDateSep=-\r\n"
        "LogoFile=logo.bmp\r\nDefUserID=CASHIER01\r\nAmtFmt=#,##0.00\r\nCaptionFile=cap.txt\r\n")));
    ini.close();
    ASSERT_TRUE(InitGlobal(QStringLiteral("tcpsrv.INI"), dir_.path()));
    const AppGlobals& g = globals();
    EXPECT_EQ(g.CustName, QStringLiteral("\u5c0f\u9910\u9928"));
    EXPECT_EQ(g.CorpName, QStringLiteral("Corp"));
    EXPECT_EQ(g.Calendar, QStringLiteral("CCMMDD"));
    EXPECT_EQ(g.DateSep, QStringLiteral("-"));
    EXPECT_EQ(g.LogoFile, QStringLiteral("logo.bmp"));
    // DefUserID from the INI takes the place of the login name in CurUserID.
    EXPECT_EQ(g.CurUserID, QStringLiteral("CASHIER01"));
    EXPECT_EQ(g.AmtFmt, QStringLiteral("#,##0.00"));
    EXPECT_EQ(g.CaptionFile, QStringLiteral("cap.txt"));
}
