// `cmake --install` into a temporary prefix, then the installed server serves a request;
// the .deb of `cpack -G DEB` holds the same files and the unit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include "server_process.h"
#include "temp_home.h"
#include "wire_client.h"

namespace {

// Result of one tool run: status is the exit code, or -1 when the tool crashed, timed out or never
// started (the default value); output holds stdout and stderr together.
struct ToolRun {
    int status = -1;
    QString output;
};

// Waits up to ten minutes; when waitForFinished fails, from a timeout or a failed start, the
// default ToolRun comes back with status -1 and no output.
ToolRun run(const QString& program, const QStringList& args, const QString& folder = QString()) {
    QProcess p;
    // Merged channels let readAll return both streams, which the assertions print when a tool
    // fails.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(program, args);
    if (!p.waitForFinished(600000)) return {};
    return ToolRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

TEST(Install, InstalledServerFindsItsFilesAndServes) {
    QTemporaryDir prefix;
    const ToolRun install = run(QStringLiteral(CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(TCPSRV_BUILD_DIR),
                                                            QStringLiteral("--prefix"), prefix.path()});
    // Only after a successful install are the files checked under the prefix, each path relative
    // to it.
    ASSERT_EQ(install.status, 0) << install.output.toStdString();
    for (const char* file : {"bin/tcpsrv", "bin/tcpsrv-cli", "share/tcpsrv/tcpsrv.defaults", "share/tcpsrv/db/sqlite/schema.sql",
                             "share/tcpsrv/db/demo_data.sql", "lib/systemd/system/tcpsrv.service"})
        EXPECT_TRUE(QFile::exists(prefix.filePath(QString::fromLatin1(file)))) << file;

    // The program folder is elsewhere; the embedded database is made from share/tcpsrv/db and
    // the password comes from share/tcpsrv/tcpsrv.defaults.
    TempHome home;
    // The free port is written to PARAM/PORTNO of the temporary home, so the installed server
    // listens where the client connects.
    const int port = ServerProcess::freePort();
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("PORTNO"), QString::number(port));
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(prefix.filePath(QStringLiteral("bin/tcpsrv")),
                 {QStringLiteral("--home"), home.path(), QStringLiteral("--headless"), QStringLiteral("--start-delay"),
                  QStringLiteral("0"), QStringLiteral("--settings"), home.settingsPath()});
    ASSERT_TRUE(server.waitForStarted());
    WireClient client;
    bool connected = false;
    // Polls up to 200 times, each try waiting up to 1000 ms plus a 100 ms pause. The loop stops
    // early once the server process is no longer running, so a server that dies at start fails
    // quickly.
    for (int i = 0; i < 200 && !connected && server.state() == QProcess::Running; ++i) {
        connected = client.connectTo(port, 1000);
        if (!connected) QThread::msleep(100);
    }
    ASSERT_TRUE(connected) << "the installed server does not listen";
    EXPECT_EQ(client.login(), QStringLiteral("VQ35TCPCNT00000000"));
    // The reply holds the column name n, the value 3 and RECORD_1 for the one row, so the demo
    // data loaded from share/tcpsrv/db must have three areas.
    EXPECT_EQ(client.request(QStringLiteral("VQ35SELECT00select count(*) as n from TBLAREA")),
              QStringLiteral("VQ35SELECT00000000n;3;RECORD_1"));
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(20000));
    // The error log is read only after the server has finished; it must not mention
    // tcpsrv.defaults.
    EXPECT_FALSE(home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("tcpsrv.defaults")));
}

TEST(Install, DebianPackageHoldsServerClientDataAndUnit) {
    // The package check is skipped, not failed, when dpkg-deb is not on the PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty()) GTEST_SKIP() << "no dpkg-deb";
    QTemporaryDir out;
    // cpack reads the build's CPackConfig.cmake and writes into the temporary folder, which is
    // also its working folder.
    const ToolRun pack = run(QStringLiteral(CPACK_COMMAND), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                                         QStringLiteral(TCPSRV_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                                                         out.path()},
                         out.path());
    ASSERT_EQ(pack.status, 0) << pack.output.toStdString();
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")});
    // Exactly one .deb must be produced, so the file picked below is unambiguous.
    ASSERT_EQ(debs.size(), 1) << pack.output.toStdString();
    const QString deb = QDir(out.path()).filePath(debs.front());

    const ToolRun contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    ASSERT_EQ(contents.status, 0);
    // Each path must be followed by a newline in the listing, so a longer path that only begins
    // with it does not count. The PostgreSQL schema is checked here but not in the install test.
    for (const char* file : {"./usr/bin/tcpsrv", "./usr/bin/tcpsrv-cli", "./usr/share/tcpsrv/tcpsrv.defaults",
                             "./usr/share/tcpsrv/db/sqlite/schema.sql", "./usr/share/tcpsrv/db/postgresql/schema.sql",
                             "./usr/lib/systemd/system/tcpsrv.service"})
        EXPECT_TRUE(contents.output.contains(QString::fromLatin1(file) + QLatin1Char('\n'))) << file << "\n" << contents.output.toStdString();

    // dpkg-deb -I prints the control information; the package name, a postinst script and a
    // Depends field must all appear.
    const ToolRun info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), deb});
    EXPECT_TRUE(info.output.contains(QStringLiteral("Package: tcpsrv"))) << info.output.toStdString();
    EXPECT_TRUE(info.output.contains(QStringLiteral("postinst"))) << info.output.toStdString();
    EXPECT_TRUE(info.output.contains(QStringLiteral("Depends:"))) << info.output.toStdString();
}

}  // namespace
