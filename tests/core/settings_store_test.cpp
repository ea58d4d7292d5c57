/*
 * Tests SettingsStore, which keeps values under an application, a section and a key in one file,
 * written as [application/section] headers and key=value lines in UTF-8 with LF endings. Every set
 * or remove saves at once, and names match without regard to case, keeping the first spelling. To
 * write, a store takes a lock file beside the settings file, rereads the file and applies only its
 * own change. Keys written by another store or by hand therefore survive. A lock it cannot get or
 * a file it cannot read makes the write fail and leaves the file untouched, and reload refreshes a
 * store's copy without writing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <thread>
#include <unistd.h>

#include "core/settings_store.h"

using namespace tcpsrv;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // The cfg subfolder does not exist at first, so open and the first set must cope with a
    // missing folder.
    QString path() const { return dir_.filePath(QStringLiteral("cfg/settings.ini")); }
    QByteArray read() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QByteArray& bytes) {
        QDir(dir_.path()).mkpath(QStringLiteral("cfg"));
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir_;
};

}  // namespace

// Dorv and dorv, and tcpsrv and TCPSRV, fall into one section under the first spelling. Setting
// shutdowntime replaces ShutDownTime's value but keeps the key as first written. Sections appear
// in order of first use, each followed by a blank line.
TEST_F(SettingsStoreTest, SavesAtOnceInSectionsAndReadsBack) {
    SettingsStore store;
    store.open(path());
    store.set(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("LoginPWD"), QStringLiteral("hash"));
    store.set(QStringLiteral("HUBSET"), QStringLiteral("tcpsrv"), QStringLiteral("ShutDownTime"), QStringLiteral("23:30"));
    store.set(QStringLiteral("dorv"), QStringLiteral("TCPSRV"), QStringLiteral("Other"), QStringLiteral("\u4e2d\u6587"));
    store.set(QStringLiteral("HUBSET"), QStringLiteral("tcpsrv"), QStringLiteral("shutdowntime"), QStringLiteral("22:00"));
    EXPECT_EQ(read(), QByteArray("[Dorv/tcpsrv]\nLoginPWD=hash\nOther=\xe4\xb8\xad\xe6\x96\x87\n\n"
                                 "[HUBSET/tcpsrv]\nShutDownTime=22:00\n\n"));

    SettingsStore reopened;
    reopened.open(path());
    EXPECT_EQ(reopened.get(QStringLiteral("DORV"), QStringLiteral("tcpsrv"), QStringLiteral("loginpwd")), QStringLiteral("hash"));
    // The fourth argument is returned when the key is missing.
    EXPECT_EQ(reopened.get(QStringLiteral("HUBSET"), QStringLiteral("tcpsrv"), QStringLiteral("LoadKPType"), QStringLiteral("none")),
              QStringLiteral("none"));
    // Listings keep the first spelling and the order of first use, and sections finds the
    // application without regard to case.
    EXPECT_EQ(reopened.applications(), (QStringList{QStringLiteral("Dorv"), QStringLiteral("HUBSET")}));
    EXPECT_EQ(reopened.sections(QStringLiteral("dorv")), QStringList{QStringLiteral("tcpsrv")});
    const auto values = reopened.values(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], std::make_pair(QStringLiteral("LoginPWD"), QStringLiteral("hash")));
    EXPECT_EQ(values[1], std::make_pair(QStringLiteral("Other"), QStringLiteral("\u4e2d\u6587")));
}

TEST_F(SettingsStoreTest, ValuesThatNeedQuotingRoundTrip) {
    // Empty, padded, multi-line, quoted, backslashed values and ones holding =, ; or a tab must
    // all read back unchanged after a reopen, so the stored form has to keep them apart from the
    // file's own syntax.
    const QString values[] = {
        QString(), QStringLiteral("  padded  "), QStringLiteral("two\nlines\r\n"), QStringLiteral("\"quoted\""),
        QStringLiteral("C:\\VQ35\\DAT\\new"), QStringLiteral("a=b;c"), QStringLiteral("tab\there"),
    };
    SettingsStore store;
    store.open(path());
    for (int i = 0; i < int(std::size(values)); ++i)
        store.set(QStringLiteral("VQ3"), QStringLiteral("Printer"), QStringLiteral("K%1").arg(i), values[i]);
    SettingsStore reopened;
    reopened.open(path());
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(reopened.get(QStringLiteral("VQ3"), QStringLiteral("Printer"), QStringLiteral("K%1").arg(i)), values[i]) << i;
}

TEST_F(SettingsStoreTest, ReadsHandWrittenFiles) {
    // Blanks around names, comments, CR LF, keys before any section, a section repeated.
    write("orphan=1\r\n# comment\r\n[ Dorv/tcpsrv ]\r\n LoginPWD = 4826 \r\n; x=y\r\n"
          "[VQSendTZR/FTP]\r\nHost=ftp.example\r\n[Dorv/tcpsrv]\r\nLater=2\r\n");
    SettingsStore store;
    store.open(path());
    EXPECT_EQ(store.get(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("LoginPWD")), QStringLiteral("4826"));
    EXPECT_EQ(store.get(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("Later")), QStringLiteral("2"));
    // A key before any section belongs to no section, and a line starting with ; is a comment, not
    // the key x.
    EXPECT_EQ(store.get(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("orphan")), QString());
    EXPECT_EQ(store.get(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("x")), QString());

    store.set(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("New"), QStringLiteral("3"));
    // The rewrite drops comments and the key before any section, trims blanks, merges the repeated
    // section into its first place, turns CR LF into LF and adds the new key after the existing
    // ones.
    EXPECT_EQ(read(), QByteArray("[Dorv/tcpsrv]\nLoginPWD=4826\nLater=2\nNew=3\n\n[VQSendTZR/FTP]\nHost=ftp.example\n\n"));
}

// Opening a path whose folder is missing gives an empty store; the set then creates folder and
// file.
TEST_F(SettingsStoreTest, RemoveAndMissingFile) {
    SettingsStore store;
    store.open(path());  // folder and file do not exist yet
    EXPECT_TRUE(store.applications().isEmpty());
    store.set(QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    store.remove(QStringLiteral("a"), QStringLiteral("s"), QStringLiteral("k"));
    EXPECT_EQ(store.get(QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("K")), QString());
    // Removing the only key leaves an empty file rather than deleting it.
    EXPECT_EQ(read(), QByteArray());
    EXPECT_TRUE(QFile::exists(path()));
    // The file is readable by neither group nor others.
    EXPECT_EQ(QFile(path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

TEST_F(SettingsStoreTest, TwoStoresOnOneFileKeepEachOthersKeys) {
    SettingsStore server, other;
    server.open(path());
    other.open(path());
    server.set(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("LoginPWD"), QStringLiteral("hash"));
    // other's write goes to the file, but server's copy still lacks it until server writes again.
    other.set(QStringLiteral("VQ3"), QStringLiteral("Printer"), QStringLiteral("KPrinter"), QStringLiteral("PK"));
    // The server's copy is older than the file: its next write must not bring the file back.
    server.set(QStringLiteral("HUBSET"), QStringLiteral("tcpsrv"), QStringLiteral("ShutDownTime"), QStringLiteral("23:30"));
    EXPECT_EQ(read(), QByteArray("[Dorv/tcpsrv]\nLoginPWD=hash\n\n[VQ3/Printer]\nKPrinter=PK\n\n"
                                 "[HUBSET/tcpsrv]\nShutDownTime=23:30\n\n"));
    // A write brings the writer's copy up to date; a reload does the same without writing.
    EXPECT_EQ(server.get(QStringLiteral("VQ3"), QStringLiteral("Printer"), QStringLiteral("KPrinter")), QStringLiteral("PK"));
    // other has not written or reloaded since server's write, so it still lacks the key.
    EXPECT_EQ(other.get(QStringLiteral("HUBSET"), QStringLiteral("tcpsrv"), QStringLiteral("ShutDownTime")), QString());
    other.reload();
    EXPECT_EQ(other.get(QStringLiteral("HUBSET"), QStringLiteral("tcpsrv"), QStringLiteral("ShutDownTime")), QStringLiteral("23:30"));
    // Nothing to remove: the file stays as it is.
    const QByteArray before = read();
    // Removing a missing key still returns true and leaves the file byte for byte as it was, and
    // no lock file is left behind once the call returns.
    EXPECT_TRUE(other.remove(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("Gone")));
    EXPECT_EQ(read(), before);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".lock")));
}

TEST_F(SettingsStoreTest, HandEditWhileRunningSurvivesTheNextWrite) {
    SettingsStore server;
    server.open(path());
    server.set(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("LoginPWD"), QStringLiteral("hash"));
    // An operator sets a printer with an editor and removes a key the server once wrote.
    write("[VQ3/Printer]\r\nKPrinter=Kitchen 1\r\n[Dorv/tcpsrv]\r\nLoginPWD=hash\r\n");
    server.set(QStringLiteral("HUBSET"), QStringLiteral("tcpsrv"), QStringLiteral("ShutDownTime"), QStringLiteral("22:00"));
    server.set(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("LoginPWD"), QStringLiteral("hash2"));
    EXPECT_EQ(read(), QByteArray("[VQ3/Printer]\nKPrinter=Kitchen 1\n\n[Dorv/tcpsrv]\nLoginPWD=hash2\n\n"
                                 "[HUBSET/tcpsrv]\nShutDownTime=22:00\n\n"));
}

// Two stores in two threads each write 40 keys into their own section of one file. Every set must
// report success, and a fresh store must then find all 80 keys.
TEST_F(SettingsStoreTest, ConcurrentWritersLoseNoKey) {
    constexpr int kKeys = 40;
    SettingsStore a, b;
    a.open(path());
    b.open(path());
    auto writeKeys = [](SettingsStore& store, const QString& section) {
        for (int i = 0; i < kKeys; ++i)
            EXPECT_TRUE(store.set(QStringLiteral("VQ3"), section, QStringLiteral("K%1").arg(i), QString::number(i)));
    };
    std::thread first(writeKeys, std::ref(a), QStringLiteral("A"));
    std::thread second(writeKeys, std::ref(b), QStringLiteral("B"));
    first.join();
    second.join();
    SettingsStore check;
    check.open(path());
    for (const QString& section : {QStringLiteral("A"), QStringLiteral("B")})
        for (int i = 0; i < kKeys; ++i)
            EXPECT_EQ(check.get(QStringLiteral("VQ3"), section, QStringLiteral("K%1").arg(i)), QString::number(i)) << section.toStdString() << i;
}

TEST_F(SettingsStoreTest, HeldLockOrUnreadableFileIsNotOverwritten) {
    write("[VQ3/Printer]\nKPrinter=PK\n");
    SettingsStore store;
    store.open(path());
    {
        QLockFile held(path() + QStringLiteral(".lock"));
        held.setStaleLockTime(0);
        // tryLock(0) takes the lock without waiting, and the lock is released when held goes out
        // of scope at the end of the block.
        ASSERT_TRUE(held.tryLock(0));
        // Another writer holding the lock for good: the write gives up and reports it.
        EXPECT_FALSE(store.set(QStringLiteral("VQ3"), QStringLiteral("Printer"), QStringLiteral("BPrinter"), QStringLiteral("PB")));
    }
    EXPECT_EQ(read(), QByteArray("[VQ3/Printer]\nKPrinter=PK\n"));
    if (::geteuid() == 0) return;  // root reads every file: no unreadable file to try
    // Write-only permission makes the file unreadable, so the store cannot reread it and must not
    // write; read permission is restored before the content is checked.
    QFile(path()).setPermissions(QFileDevice::WriteOwner);
    EXPECT_FALSE(store.set(QStringLiteral("VQ3"), QStringLiteral("Printer"), QStringLiteral("BPrinter"), QStringLiteral("PB")));
    QFile(path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(read(), QByteArray("[VQ3/Printer]\nKPrinter=PK\n"));
}
