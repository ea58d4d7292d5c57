// EXECFL, RSTART, UPDPWD, SHUTTM and GETREG end to end.
#include <gtest/gtest.h>
#include "qstring_printer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include "admin_server.h"

namespace {

// Polls every 50 ms until the file appears or waitMs passes. The final check makes a file that
// appears on the last tick still count.
bool waitForFile(const QString& path, int waitMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < waitMs) QThread::msleep(50);
    return QFile::exists(path);
}

using ServerRequestTest = AdminTest;

}  // namespace

TEST_P(ServerRequestTest, StartsAProgramAndLogsIt) {
    const QString marker = local(QStringLiteral("ran.txt"));
    // A shell script under an .EXE name, so the server can start it on this system; it writes the
    // marker file when run.
    writeFile(local(QStringLiteral("TOOLS/SYNC.EXE")), QStringLiteral("#!/bin/sh\necho ran > '%1'\n").arg(marker).toUtf8());
    // The owner needs execute permission, or starting the script would fail.
    ASSERT_TRUE(QFile::setPermissions(local(QStringLiteral("TOOLS/SYNC.EXE")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    struct Case { QString body; QString reply; };
    // The body must carry a first word, then the path. A bare path is a format error, and a
    // missing file, an unmapped drive or a folder is each reported as not existing.
    const Case cases[] = {
        {QStringLiteral("C:\\TOOLS\\SYNC.EXE"), QStringLiteral("VQ35EXECFL17000000指令格式錯誤")},
        {QStringLiteral("x C:\\TOOLS\\NONE.EXE"), QStringLiteral("VQ35EXECFL17000000C:\\TOOLS\\NONE.EXE不存在")},
        {QStringLiteral("x E:\\TOOLS\\SYNC.EXE"), QStringLiteral("VQ35EXECFL17000000E:\\TOOLS\\SYNC.EXE不存在")},
        {QStringLiteral("x C:\\TOOLS"), QStringLiteral("VQ35EXECFL17000000C:\\TOOLS不存在")},
        {QStringLiteral("RUN c:\\tools\\SYNC.EXE"), QStringLiteral("VQ35DelRFL00000000成功執行")},
    };
    for (const Case& c : cases) EXPECT_EQ(srv.request(QStringLiteral("VQ35EXECFL00") + c.body), c.reply) << c.body.toStdString();
    // The program runs on its own after the reply, so the test waits for its marker.
    EXPECT_TRUE(waitForFile(marker));
    // The log entry keeps the path in the letter case it was sent.
    EXPECT_TRUE(logs().contains(QStringLiteral("EXECFL c:\\tools\\SYNC.EXE (127.0.0.1(1))"))) << logs().toStdString();
}

TEST_P(ServerRequestTest, ANewPasswordMakesEveryConnectionLogInAgain) {
    // A second connection opened before the change, to show that it too must log in again.
    std::unique_ptr<WireClient> other = srv.connect();
    ASSERT_TRUE(other);
    // A body with no space before the password is a format error.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35UPDPWD00NoBlank")), QStringLiteral("VQ35UPDPWD26000000指令格式錯誤"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35UPDPWD00x NewPw7")), QStringLiteral("VQ35UPDPWD00000000成功更改密碼"));

    const QString refused = QStringLiteral("VQ35ECHOSV01000000連線密碼錯誤");
    EXPECT_EQ(srv.request(QStringLiteral("VQ35ECHOSV00")), refused);
    // Both open connections are refused until they log in again.
    EXPECT_EQ(other->request(QStringLiteral("VQ35ECHOSV00")), refused);
    EXPECT_EQ(srv.client.login(QStringLiteral("4826")), QStringLiteral("VQ35TCPCNT01000000連線密碼錯誤"));
    // The new password, sent here in lower case, is accepted.
    EXPECT_TRUE(srv.client.login(QStringLiteral("newpw7")).startsWith(QStringLiteral("VQ35TCPCNT00")));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));

    // Stored as a hash only; the password reaches no log.
    const QString settings = QString::fromUtf8(readFile(srv.home.settingsPath()));
    // Only a pbkdf2-sha256 hash is written; neither the settings nor the logs contain the password
    // in any letter case.
    EXPECT_TRUE(settings.contains(QStringLiteral("LoginPWD=pbkdf2-sha256$"))) << settings.toStdString();
    EXPECT_FALSE(settings.contains(QStringLiteral("NEWPW7"), Qt::CaseInsensitive)) << settings.toStdString();
    EXPECT_FALSE(logs().contains(QStringLiteral("NEWPW7"), Qt::CaseInsensitive));
}

// Hour and minute are each checked for range; anything other than four digits, including "22:3",
// is refused; a body without a first word is a format error.
TEST_P(ServerRequestTest, SetsThePowerOffTime) {
    struct Case { QString body; QString reply; };
    const Case cases[] = {
        {QStringLiteral("x 2460"), QStringLiteral("VQ35SHUTTM27000000小時要在0-23之間")},
        {QStringLiteral("x 2275"), QStringLiteral("VQ35SHUTTM27000000分鐘要在0-59之間")},
        {QStringLiteral("x 22:3"), QStringLiteral("VQ35SHUTTM27000000請輸入四碼數字")},
        {QStringLiteral("x 223"), QStringLiteral("VQ35SHUTTM27000000請輸入四碼數字")},
        {QStringLiteral("2230"), QStringLiteral("VQ35SHUTTM27000000指令格式錯誤")},
        {QString(), QStringLiteral("VQ35SHUTTM27000000指令格式錯誤")},
        {QStringLiteral("x 2230"), QStringLiteral("VQ35ShutTM00000000設定成功")},
    };
    for (const Case& c : cases) EXPECT_EQ(srv.request(QStringLiteral("VQ35SHUTTM00") + c.body), c.reply) << c.body.toStdString();
    const QString settings = QString::fromUtf8(readFile(srv.home.settingsPath()));
    // The accepted "2230" is stored as 22:30 in the HUBSET/tcpsrv section.
    EXPECT_TRUE(settings.contains(QStringLiteral("[HUBSET/tcpsrv]\nShutDownTime=22:30\n"))) << settings.toStdString();
}

TEST_P(ServerRequestTest, GetRegWithoutSettingsAnswersNoRegistry) {
    EXPECT_EQ(srv.request(QStringLiteral("VQ35GETREG00abc")), QStringLiteral("VQ35GETREG30000000指令格式錯誤"));
    // A body too short for the six pad characters is a format error; with the pad and no settings
    // store, the reply says there is none.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35GETREG00xxxxxx")), QStringLiteral("VQ35GETREG30000000無Registry"));
}

QUERY_BACKENDS(ServerRequestTest);

// The settings export on a prepared settings store.
class GetRegTest : public AdminTest {
protected:
    // Runs before the server starts, so it reads this settings store from launch.
    void beforeLaunch() override {
        AdminTest::beforeLaunch();
        srv.home.writeFile(QStringLiteral("settings.ini"), QStringLiteral(
            "[Dorv/tcpsrv]\nLoginPWD=4826\n"
            "[HUBSET/tcpsrv]\nShutDownTime=22:30\nLoadKPType=\n"
            "[Microsoft Office/Word]\nPath=C:\\Office\n"
            "[MICROSOFT/Y]\nZ=2\n"
            "[DI_ZIR/A]\nB=3\n"
            "[Di_Zir2/lower]\nC=4\n"
            "[VQSendTZR/FTP]\nFtpHostIP=10.1.1.1\nFtpUserName=store\nFtpPassword=secret\n"
            "[VQ3/Printers]\nKitchen=LPT1\n"
            "[VQ3/Printers/Bar]\nPort=COM2\n"
            "[VQ3/Notes]\nText=\"a\\tb;c\"\n").toUtf8());
    }
};

TEST_P(GetRegTest, ListsTheSettingsStoreWithPasswordsMasked) {
    // Neither Microsoft section, DI_ZIR/A nor the Printers section's own Kitchen entry appears;
    // every password is shown as four stars.
    const QStringList rows{
        QStringLiteral("Dorv\ttcpsrv\tLoginPWD\t****"),
        QStringLiteral("HUBSET\ttcpsrv\tShutDownTime\t22:30"),
        QStringLiteral("HUBSET\ttcpsrv\tLoadKPType\t"),
        // Only an application beginning with "DI_ZIR" in that letter case is left out.
        QStringLiteral("Di_Zir2\tlower\tC\t4"),
        QStringLiteral("VQSendTZR\tFTP\tFtpHostIP\t10.1.1.1"),
        QStringLiteral("VQSendTZR\tFTP\tFtpUserName\tstore"),
        QStringLiteral("VQSendTZR\tFTP\tFtpPassword\t****"),
        // A section with a sub-section gives the sub-section's entries, four parts of them.
        QStringLiteral("VQ3\tPrinters\tBar\tPort"),
        // Delimiters in a value cannot split the reply.
        QStringLiteral("VQ3\tNotes\tText\ta b c"),
    };
    // The reply is a schema header of four tab-separated column names, then each row, all joined
    // by semicolons.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35GETREG00xxxxxx")),
              QStringLiteral("VQ35SCHEMA00000000KEY 1\tKEY 2\tKEY 3\tValue;") + rows.join(QLatin1Char(';')));
}

QUERY_BACKENDS(GetRegTest);

// Only applications that are left out: nothing to send.
class GetRegExcludedTest : public AdminTest {
protected:
    void beforeLaunch() override {
        AdminTest::beforeLaunch();
        // Every section here belongs to a left-out application, so nothing remains to list.
        srv.home.writeFile(QStringLiteral("settings.ini"), "[Microsoft/A]\nB=1\n[DI_ZIR/X]\nY=2\n");
    }
};

TEST_P(GetRegExcludedTest, AnswersNoRegistry) {
    EXPECT_EQ(srv.request(QStringLiteral("VQ35GETREG00xxxxxx")), QStringLiteral("VQ35GETREG30000000無Registry"));
}

QUERY_BACKENDS(GetRegExcludedTest);

// Remote program starts switched off in the INI file.
class ExecOffTest : public AdminTest {
protected:
    void beforeLaunch() override {
        AdminTest::beforeLaunch();
        // Set before launch, so the server reads AllowExec=N at start.
        srv.home.setIni(QStringLiteral("ADMIN"), QStringLiteral("AllowExec"), QStringLiteral("N"));
    }
};

TEST_P(ExecOffTest, RefusesEveryProgramStart) {
    writeFile(local(QStringLiteral("TOOLS/SYNC.EXE")), "#!/bin/sh\n");
    EXPECT_EQ(srv.request(QStringLiteral("VQ35EXECFL00x C:\\TOOLS\\SYNC.EXE")),
              QStringLiteral("VQ35EXECFL17000000此伺服器不允許遠端執行程式"));
    // The refusal is logged with its reason, the path and the client.
    EXPECT_TRUE(logs().contains(QStringLiteral("EXECFL refused (ADMIN AllowExec=N) C:\\TOOLS\\SYNC.EXE (127.0.0.1(1))")))
        << logs().toStdString();
}

QUERY_BACKENDS(ExecOffTest);

// RSTART under a service manager: the notice to every client, the password saved, the
// restart status.
class RestartTest : public AdminTest {
protected:
    void beforeLaunch() override {
        AdminTest::beforeLaunch();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set here because a process's environment applies only when it starts.
        env.insert(QStringLiteral("INVOCATION_ID"), QStringLiteral("test"));
        srv.server.process().setProcessEnvironment(env);
    }
};

TEST_P(RestartTest, EveryClientGetsTheNoticeAndTheServerEndsForARestart) {
    std::unique_ptr<WireClient> other = srv.connect();
    ASSERT_TRUE(other);
    // send does not wait for a reply, so the notice can be read on both connections.
    srv.client.send(QStringLiteral("VQ35RSTART00"));
    EXPECT_EQ(srv.client.readReply(), QStringLiteral("VQ35TCPCLS00000000"));
    EXPECT_EQ(other->readReply(), QStringLiteral("VQ35TCPCLS00000000"));
    QProcess& process = srv.server.process();
    // The server must end on its own after the notice, within 20 seconds.
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 75);

    const QString settings = QString::fromUtf8(readFile(srv.home.settingsPath()));
    // Before ending, the server writes the hashed password and WaitSeconds=60 to the settings
    // store.
    EXPECT_TRUE(settings.contains(QStringLiteral("LoginPWD=pbkdf2-sha256$"))) << settings.toStdString();
    EXPECT_TRUE(settings.contains(QStringLiteral("WaitSeconds=60"))) << settings.toStdString();
    EXPECT_TRUE(logs().contains(QStringLiteral("RSTART (127.0.0.1(1))"))) << logs().toStdString();
}

QUERY_BACKENDS(RestartTest);
