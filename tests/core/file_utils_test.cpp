/*
 * Tests of the file helpers. They cover splitting a path and an extension as plain text, checking
 * whether a file or folder exists, the machine and user names, fileFailure numbers after a failed
 * open, Val's parsing of a leading number, and creating folders and files owner-only.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "core/file_utils.h"
#include "core/ini_file.h"
#include "core/numeric_text.h"

using namespace tcpsrv;

TEST(FileUtils, GetPath) {
    struct Case { const char* in; const char* out; };
    // Both "\\" and "/" count as separators and the last one splits the path. A trailing separator
    // is removed, and text with no separator gives an empty path.
    const Case cases[] = {
        {"C:\\VQ35\\DAT\\menu.txt", "C:\\VQ35\\DAT"},
        {"/srv/pos/tcpsrv.INI", "/srv/pos"},
        {"C:\\VQ35/sub\\x.txt", "C:\\VQ35/sub"},
        {"dir\\", "dir"},
        {"\\\\HQ\\share", "\\\\HQ"},
        {"menu.txt", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetPath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(FileUtils, GetFileExt) {
    struct Case { const char* in; const char* out; };
    // The extension is the text after the last dot, so ".profile" gives "profile" and "name."
    // gives an empty extension.
    const Case cases[] = {
        {"menu.txt", "txt"},
        {"archive.tar.gz", "gz"},
        {"name.", ""},
        {"README", ""},
        {".profile", "profile"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFileExt(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(FileUtils, FileAndDirExists) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirExists(file));
    EXPECT_TRUE(DirExists(dir.path()));
    // FileExists is false for a folder and DirExists is false for a file; an empty path is false
    // for both.
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(DirExists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(DirExists(QString()));
}

TEST(FileUtils, MachineAndUserNames) {
    EXPECT_FALSE(GetPCName().isEmpty());
    EXPECT_FALSE(GetWinUserName().isEmpty());
    EXPECT_LE(GetPCName().size(), 255);
}

TEST(FileUtils, FileFailureNumbers) {
    QTemporaryDir dir;
    QFile missingFolder(dir.filePath(QStringLiteral("no/x.LOG")));
    EXPECT_FALSE(missingFolder.open(QIODevice::WriteOnly | QIODevice::Append));
    // The number depends on the cause: a missing folder when writing differs from a missing file
    // when reading. The description ends with the file name.
    EXPECT_EQ(fileFailure(missingFolder).number, 76);
    QFile missingFile(dir.filePath(QStringLiteral("x.LOG")));
    EXPECT_FALSE(missingFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(fileFailure(missingFile).number, 53);
    EXPECT_TRUE(fileFailure(missingFile).description.endsWith(missingFile.fileName()));
}

TEST(NumericText, Val) {
    struct Case { const char* in; double out; };
    // Val skips leading blanks and reads the longest leading number, so "1.2.3" gives 1.2 and
    // "12abc" gives 12. Text with no number, or only a sign, gives 0.
    const Case cases[] = {
        {"32", 32}, {"0", 0}, {"abc", 0}, {"", 0}, {"12abc", 12}, {"  -3.5x", -3.5},
        {"+7", 7}, {"1.2.3", 1.2}, {"-", 0}, {".5", 0.5}, {"\xef\xbc\x91", 0},  // a full-width digit is no digit
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.in)), c.out) << c.in;
}

// Files with connection strings or order data are created owner-only whatever the umask;
// a file or folder that exists keeps its mode, also when WriteINI rewrites it.
TEST(FileUtils, OwnerOnlyCreationUnderUmaskZero) {
    QTemporaryDir dir;
    // With umask 0, any mode narrower than the default must come from the helpers themselves. The
    // old umask is restored before the mode checks.
    const mode_t saved = ::umask(0);
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const QString nested = dir.filePath(QStringLiteral("a/b"));
    EXPECT_TRUE(makeOwnerOnlyPath(nested));
    const QString newIni = dir.filePath(QStringLiteral("a/b/new.INI"));
    WriteINI(newIni, QStringLiteral("ECHO"), QStringLiteral("PortNo"), QStringLiteral("1777"));
    const QString oldIni = dir.filePath(QStringLiteral("old.INI"));
    {
        QFile f(oldIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[PARAM]\r\nAPID=VQ35\r\n");
    }
    ::chmod(QFile::encodeName(oldIni).constData(), 0644);
    WriteINI(oldIni, QStringLiteral("ECHO"), QStringLiteral("PortNo"), QStringLiteral("1777"));
    EXPECT_TRUE(createOwnerOnlyFile(oldIni));
    ::umask(saved);

    // The parent folder "a", created along the way by makeOwnerOnlyPath, is also 0700.
    EXPECT_EQ(mode(dir.filePath(QStringLiteral("a"))), 0700);
    EXPECT_EQ(mode(nested), 0700);
    EXPECT_EQ(mode(newIni), 0600);
    EXPECT_EQ(ReadINI(newIni, QStringLiteral("ECHO"), QStringLiteral("PortNo")), QStringLiteral("1777"));
    EXPECT_EQ(mode(oldIni), 0644);
    EXPECT_EQ(ReadINI(oldIni, QStringLiteral("PARAM"), QStringLiteral("APID")), QStringLiteral("VQ35"));
}
