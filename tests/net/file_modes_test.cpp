// The files the server creates that hold connection strings or order data are for their
// owner only, whatever the umask; files that exist keep their mode.
#include <gtest/gtest.h>
#include <QFile>
#include <QThread>
#include <sys/stat.h>
#include "server_process.h"
#include "wire_client.h"

namespace {

int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

class OpenUmask {
public:
    OpenUmask() : saved_(::umask(0)) {}
    ~OpenUmask() { ::umask(saved_); }

private:
    mode_t saved_;
};

TEST(FileModesTest, CreatedFilesAreOwnerOnlyUnderUmaskZero) {
    OpenUmask umaskZero;
    TempHome home;
    // The INI file exists already (the server rewrites it with the echo defaults): it keeps its mode.
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("CustName"), QStringLiteral("test"));
    ::chmod(QFile::encodeName(home.iniPath()).constData(), 0640);
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    ASSERT_EQ(client.login(), QStringLiteral("VQ35TCPCNT00000000"));
    // A failing statement writes the error log.
    EXPECT_TRUE(client.request(QStringLiteral("VQ35SERVER00update nosuchtable set x = 1")).startsWith(QStringLiteral("VQ35SERVER07")));
    server.process().terminate();  // the orderly end saves the settings store
    ASSERT_TRUE(server.process().waitForFinished(10000));

    struct Case {
        const char* name;
        int mode;
    };
    const Case cases[] = {
        {"tcpsrv.LOG", 0600}, {"tcpsrv.ERR", 0600}, {"settings.ini", 0600}, {"data/tcpsrv.db", 0600},
        {"data", 0700}, {"LOG", 0700}, {"tcpsrv.INI", 0640},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modeOf(home.file(QLatin1String(c.name))), c.mode) << c.name;
    EXPECT_TRUE(home.readText(QStringLiteral("tcpsrv.INI")).contains(QStringLiteral("[ECHO]")));
}

}  // namespace
