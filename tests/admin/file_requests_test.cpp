// LSFILE, RENAME, DELRFL and RTMSGF end to end: client paths on a mapped drive C:.
#include <gtest/gtest.h>
#include "qstring_printer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "admin_server.h"

namespace {

// Every request below puts these six characters between the command and its argument.
const QString kPad = QStringLiteral("xxxxxx");  // the six characters before the argument

// Sets a file's access and modification times, so the reply's texts are known.
void setTimes(const QString& path, const QDateTime& accessed, const QDateTime& modified) {
    QFile file(path);
    // setFileTime works on an open file, so the file is opened for read and write.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(accessed, QFileDevice::FileAccessTime));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

class FileRequestTest : public AdminTest {
protected:
    // One listed file: ";" path TAB created TAB accessed TAB modified, as the file system has them.
    QString line(const QString& clientPath, const QString& localPath) const {
        // The expected line is built from the same QFileInfo fields. Where the file system has no
        // birth time, the metadata change time is used.
        const QFileInfo info(localPath);
        const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
        return QLatin1Char(';') + clientPath + QLatin1Char('\t') + fileTimeText(created) + QLatin1Char('\t') +
               fileTimeText(info.lastRead()) + QLatin1Char('\t') + fileTimeText(info.lastModified());
    }
};

// The header of every successful listing, with code 00 and four tab-separated column titles. Each
// file then adds one line starting with ";".
const QString kListTitle = QStringLiteral("VQ35LSFILE00000000檔案名稱\t建立時間\t存取時間\t修改時間");

}  // namespace

TEST_P(FileRequestTest, ListsFilesOfAFolderByNameOrPattern) {
    const QDateTime accessed(QDate(2005, 3, 1), QTime(10, 20, 30));
    const QDateTime modified(QDate(2005, 2, 28), QTime(8, 9, 10));
    // Each file holds its own name as content and gets fixed access and modification times.
    for (const char* name : {"DATA/b.mdb", "DATA/A.MDB", "DATA/c.txt", "VQ35/EXE/tcpsrv.exe"}) {
        writeFile(local(QLatin1String(name)), name);
        setTimes(local(QLatin1String(name)), accessed, modified);
    }
    // The hidden file matches *.mdb but is in none of the expected listings.
    writeFile(local(QStringLiteral("DATA/.hidden.mdb")), "hidden");
    // This folder also matches *.mdb but must not be listed.
    ASSERT_TRUE(QDir().mkpath(local(QStringLiteral("DATA/D.MDB"))));  // a folder is not listed
    ASSERT_TRUE(QDir().mkpath(local(QStringLiteral("EMPTY"))));

    const QString a = line(QStringLiteral("C:\\DATA\\A.MDB"), local(QStringLiteral("DATA/A.MDB")));
    const QString b = line(QStringLiteral("C:\\DATA\\b.mdb"), local(QStringLiteral("DATA/b.mdb")));
    const QString c = line(QStringLiteral("C:\\DATA\\c.txt"), local(QStringLiteral("DATA/c.txt")));
    const QString exe = line(QStringLiteral("C:\\VQ35\\EXE\\tcpsrv.exe"), local(QStringLiteral("VQ35/EXE/tcpsrv.exe")));
    // Checks that the times were applied, so a later mismatch points at the handler rather than at
    // setTimes.
    ASSERT_TRUE(a.endsWith(QStringLiteral("\t2005/03/01 10:20:30\t2005/02/28 08:09:10"))) << a.toStdString();

    struct Case { QString argument; QString reply; };
    // Files come sorted by name regardless of letter case, A.MDB before b.mdb. The reply echoes
    // the folder as the client wrote it, so "C:/DATA" and "c:\data" keep their form. Failures use
    // code 14 and echo the argument.
    const Case cases[] = {
        // A pattern, letter case ignored; files by name.
        {QStringLiteral("C:\\DATA\\*.mdb"), kListTitle + a + b},
        {QStringLiteral("C:/DATA/*.MDB"), kListTitle + QString(a).replace(QStringLiteral("C:\\DATA"), QStringLiteral("C:/DATA")) +
                                              QString(b).replace(QStringLiteral("C:\\DATA"), QStringLiteral("C:/DATA"))},
        {QStringLiteral("C:\\DATA\\"), kListTitle + a + b + c},
        {QStringLiteral("c:\\data\\?.T*"), kListTitle + QString(c).replace(QStringLiteral("C:\\DATA"), QStringLiteral("c:\\data"))},
        // A name without "*" names one file, "?" included.
        {QStringLiteral("C:\\DATA\\?.TXT"), QStringLiteral("VQ35LSFILE14000000C:\\DATA\\?.TXT不存在")},
        // One file, named in another letter case.
        {QStringLiteral("C:\\DATA\\C.TXT"), kListTitle + c},
        // No trailing separator: DATA is taken for a file of C:\.
        {QStringLiteral("C:\\DATA"), QStringLiteral("VQ35LSFILE14000000C:\\DATA不存在")},
        {QStringLiteral("C:\\DATA\\NONE.TXT"), QStringLiteral("VQ35LSFILE14000000C:\\DATA\\NONE.TXT不存在")},
        {QStringLiteral("C:\\NOPE\\*.*"), QStringLiteral("VQ35LSFILE14000000C:\\NOPE不存在")},
        // The default installation's program folder.
        {QString(), kListTitle + exe},
        {QStringLiteral("\\"), kListTitle + exe},
        {QStringLiteral("C:\\EMPTY\\"), kListTitle},
        {QStringLiteral("C:\\DATA\\*.ZZZ"), kListTitle},
        // Unmapped roots and paths out of a root do not exist for the client.
        {QStringLiteral("E:\\DATA\\*.*"), QStringLiteral("VQ35LSFILE14000000E:\\DATA不存在")},
        {QStringLiteral("C:\\..\\etc\\*.*"), QStringLiteral("VQ35LSFILE14000000C:\\..\\etc不存在")},
    };
    // Each case sends the header, the padding and the argument, and expects the whole reply text.
    for (const Case& c : cases)
        EXPECT_EQ(srv.request(QStringLiteral("VQ35LSFILE00") + kPad + c.argument), c.reply) << c.argument.toStdString();
    // A body shorter than six characters has no argument.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35LSFILE00abc")), kListTitle + exe);
}

TEST_P(FileRequestTest, RenamesToANewPathOrADatedName) {
    writeFile(local(QStringLiteral("DATA/A.TXT")), "new");
    writeFile(local(QStringLiteral("OUT/B.TXT")), "old");
    writeFile(local(QStringLiteral("DATA/MENU.MDB")), "menu");
    writeFile(local(QStringLiteral("DATA/MENU")), "plain");
    writeFile(local(QStringLiteral("DATA/SAME.TXT")), "same");
    // The dated name takes today's date as yyMMdd and goes before the extension: MENU.MDB becomes
    // MENU_yyMMdd.MDB, while MENU just gets the suffix.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    const QString rename = QStringLiteral("VQ35RENAME00") + kPad;

    // The old target is replaced; the reply carries the new path.
    EXPECT_EQ(srv.request(rename + QStringLiteral("C:\\DATA\\A.TXT,C:\\OUT\\B.TXT")),
              QStringLiteral("VQ35RENAME00000000C:\\OUT\\B.TXT"));
    // The target's old content "old" is gone and the source no longer exists.
    EXPECT_EQ(readFile(local(QStringLiteral("OUT/B.TXT"))), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("DATA/A.TXT"))));

    EXPECT_EQ(srv.request(rename + QStringLiteral("C:\\DATA\\MENU.MDB")),
              QStringLiteral("VQ35RENAME00000000C:\\DATA\\MENU_") + today + QStringLiteral(".MDB"));
    EXPECT_EQ(readFile(local(QStringLiteral("DATA/MENU_") + today + QStringLiteral(".MDB"))), QByteArray("menu"));
    EXPECT_EQ(srv.request(rename + QStringLiteral("C:\\DATA\\MENU")), QStringLiteral("VQ35RENAME00000000C:\\DATA\\MENU_") + today);
    EXPECT_EQ(readFile(local(QStringLiteral("DATA/MENU_") + today)), QByteArray("plain"));

    // Onto itself (in another letter case): the file stays.
    EXPECT_EQ(srv.request(rename + QStringLiteral("C:\\DATA\\SAME.TXT,C:\\DATA\\same.txt")),
              QStringLiteral("VQ35RENAME00000000C:\\DATA\\same.txt"));
    // The reply names the target, but the file is still found under its old name with its content
    // unchanged.
    EXPECT_EQ(readFile(local(QStringLiteral("DATA/SAME.TXT"))), QByteArray("same"));

    struct Case { QString argument; QString reply; };
    // Failures use code 15. A missing, unmapped or out-of-root source is echoed. Target problems
    // send an empty message.
    const Case failures[] = {
        {QStringLiteral("C:\\DATA\\GONE.TXT,C:\\X.TXT"), QStringLiteral("VQ35RENAME15000000C:\\DATA\\GONE.TXT不存在")},
        {QStringLiteral("E:\\DATA\\SAME.TXT"), QStringLiteral("VQ35RENAME15000000E:\\DATA\\SAME.TXT不存在")},
        {QStringLiteral("C:\\..\\DATA\\SAME.TXT"), QStringLiteral("VQ35RENAME15000000C:\\..\\DATA\\SAME.TXT不存在")},
        {QString(), QStringLiteral("VQ35RENAME15000000不存在")},
        // A target whose root has no mapping or whose folder is missing: a run-time failure.
        {QStringLiteral("C:\\DATA\\SAME.TXT,E:\\SAME.TXT"), QStringLiteral("VQ35RENAME15000000")},
        {QStringLiteral("C:\\DATA\\SAME.TXT,C:\\NOPE\\SAME.TXT"), QStringLiteral("VQ35RENAME15000000")},
    };
    for (const Case& c : failures) EXPECT_EQ(srv.request(rename + c.argument), c.reply) << c.argument.toStdString();
    // None of the failed renames touched SAME.TXT.
    EXPECT_EQ(readFile(local(QStringLiteral("DATA/SAME.TXT"))), QByteArray("same"));
    // The failures are logged under fmTCPSrv_MsgRENAME.
    EXPECT_TRUE(logs().contains(QStringLiteral("fmTCPSrv_MsgRENAME"))) << logs().toStdString();
}

TEST_P(FileRequestTest, DeletesFilesButNotReadOnlyOnes) {
    writeFile(local(QStringLiteral("DATA/X.TXT")), "x");
    writeFile(local(QStringLiteral("DATA/RO.TXT")), "ro");
    // Only read permission remains, so the delete fails with the system's error text.
    ASSERT_TRUE(QFile::setPermissions(local(QStringLiteral("DATA/RO.TXT")), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    struct Case { QString body; QString reply; };
    // The path must follow a first word. A bare path or an empty body is a format error, and the
    // first word ("x", "DEL") is not checked. Extra spaces around the path are dropped. The
    // success reply spells the command "DelRFL".
    const Case cases[] = {
        {QStringLiteral("C:\\DATA\\X.TXT"), QStringLiteral("VQ35DELRFL16000000指令格式錯誤")},
        {QString(), QStringLiteral("VQ35DELRFL16000000指令格式錯誤")},
        {QStringLiteral("x C:\\DATA\\GONE.TXT"), QStringLiteral("VQ35DELRFL16000000C:\\DATA\\GONE.TXT不存在")},
        {QStringLiteral("x E:\\DATA\\X.TXT"), QStringLiteral("VQ35DELRFL16000000E:\\DATA\\X.TXT不存在")},
        {QStringLiteral("x C:\\DATA"), QStringLiteral("VQ35DELRFL16000000C:\\DATA不存在")},
        {QStringLiteral("x C:\\DATA\\RO.TXT"), QStringLiteral("VQ35DELRFL16000000Permission denied")},
        {QStringLiteral("DEL   c:\\data\\x.txt "), QStringLiteral("VQ35DelRFL00000000成功刪除檔案")},
    };
    for (const Case& c : cases) EXPECT_EQ(srv.request(QStringLiteral("VQ35DELRFL00") + c.body), c.reply) << c.body.toStdString();
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("DATA/X.TXT"))));
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("DATA/RO.TXT"))));
    // Every delete is in the activity log with the client's address.
    EXPECT_TRUE(logs().contains(QStringLiteral("DELRFL c:\\data\\x.txt (127.0.0.1(1))"))) << logs().toStdString();
}

TEST_P(FileRequestTest, AppendsMessagesToTheDaysFileOfTheDataFolder) {
    // A file database keeps its messages in C:\VQ35\DAT, a database server in its own share.
    const bool server = GetParam() == Backend::Postgres;
    const QString folder = server ? shareRoot() + QStringLiteral("\\DAT") : QStringLiteral("C:\\VQ35\\DAT");
    const QString localFolder = server ? shareLocal(QStringLiteral("DAT")) : local(QStringLiteral("VQ35/DAT"));

    // The folder does not exist yet: code 20 with the folder as the client would name it.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35RTMSGF00A")), QStringLiteral("VQ35RTMSGF20000000該目錄不存在-") + folder);
    ASSERT_TRUE(QDir().mkpath(localFolder));
    // One file per day, named MSG plus yyyyMMdd of today.
    const QString file = localFolder + QStringLiteral("/MSG") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                         QStringLiteral(".txt");
    // The existing content must stay, because messages are appended after it.
    writeFile(file, "earlier\r\n");
    EXPECT_EQ(srv.request(QStringLiteral("VQ35RTMSGF00第一則 A")), QStringLiteral("VQ35RTMSGF00000000"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35RTMSGF00B")), QStringLiteral("VQ35RTMSGF00000000"));

    const QString text = fromBig5(readFile(file));
    // Each message adds a time line HH:mm:ss and then the text, each ending in CRLF.
    const QRegularExpression entries(QStringLiteral("^earlier\r\n\\d\\d:\\d\\d:\\d\\d\r\n第一則 A\r\n\\d\\d:\\d\\d:\\d\\d\r\nB\r\n$"));
    EXPECT_TRUE(entries.match(text).hasMatch()) << text.toStdString();
    // The file is stored in Big5, so the raw bytes contain the Big5 form of the text.
    EXPECT_TRUE(readFile(file).contains(toBig5(QStringLiteral("第一則"))));
}

QUERY_BACKENDS(FileRequestTest);

// A second drive on another file system (tmpfs), so a move crosses file systems.
class RenameAcrossFileSystemsTest : public FileRequestTest {
protected:
    void beforeLaunch() override {
        FileRequestTest::beforeLaunch();
        // D: joins the C: mapping of the base fixture.
        srv.home.setIni(QStringLiteral("PATHMAP"), QStringLiteral("D:"), otherDrive.path());
    }
    // The folder is created under /dev/shm. When that cannot be done, isValid() is false and the
    // test skips.
    QTemporaryDir otherDrive{QStringLiteral("/dev/shm/tcpsrv-admin-XXXXXX")};
};

TEST_P(RenameAcrossFileSystemsTest, MovesTheFileReplacingTheTarget) {
    if (!otherDrive.isValid()) GTEST_SKIP() << "no /dev/shm";
    writeFile(local(QStringLiteral("DATA/A.TXT")), "new");
    writeFile(otherDrive.filePath(QStringLiteral("B.TXT")), "old");
    EXPECT_EQ(srv.request(QStringLiteral("VQ35RENAME00") + kPad + QStringLiteral("C:\\DATA\\A.TXT,D:\\B.TXT")),
              QStringLiteral("VQ35RENAME00000000D:\\B.TXT"));
    EXPECT_EQ(readFile(otherDrive.filePath(QStringLiteral("B.TXT"))), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("DATA/A.TXT"))));
    // Only B.TXT is left on the other drive; no extra file remains there after the move.
    EXPECT_EQ(QDir(otherDrive.path()).entryList(QDir::Files), QStringList{QStringLiteral("B.TXT")});
}

QUERY_BACKENDS(RenameAcrossFileSystemsTest);
