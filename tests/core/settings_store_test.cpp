#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/settings_store.h"

using namespace tcpsrv;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(reopened.get(QStringLiteral("HUBSET"), QStringLiteral("tcpsrv"), QStringLiteral("LoadKPType"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(reopened.applications(), (QStringList{QStringLiteral("Dorv"), QStringLiteral("HUBSET")}));
    EXPECT_EQ(reopened.sections(QStringLiteral("dorv")), QStringList{QStringLiteral("tcpsrv")});
    const auto values = reopened.values(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], std::make_pair(QStringLiteral("LoginPWD"), QStringLiteral("hash")));
    EXPECT_EQ(values[1], std::make_pair(QStringLiteral("Other"), QStringLiteral("\u4e2d\u6587")));
}

TEST_F(SettingsStoreTest, ValuesThatNeedQuotingRoundTrip) {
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
    EXPECT_EQ(store.get(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("orphan")), QString());
    EXPECT_EQ(store.get(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("x")), QString());

    store.set(QStringLiteral("Dorv"), QStringLiteral("tcpsrv"), QStringLiteral("New"), QStringLiteral("3"));
    EXPECT_EQ(read(), QByteArray("[Dorv/tcpsrv]\nLoginPWD=4826\nLater=2\nNew=3\n\n[VQSendTZR/FTP]\nHost=ftp.example\n\n"));
}

TEST_F(SettingsStoreTest, RemoveAndMissingFile) {
    SettingsStore store;
    store.open(path());  // folder and file do not exist yet
    EXPECT_TRUE(store.applications().isEmpty());
    store.set(QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    store.remove(QStringLiteral("a"), QStringLiteral("s"), QStringLiteral("k"));
    EXPECT_EQ(store.get(QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("K")), QString());
    EXPECT_EQ(read(), QByteArray());
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(QFile(path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}
