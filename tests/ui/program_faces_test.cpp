// The real program's two faces: the console window (here on the offscreen platform) and the
// headless run it falls back to without a display. Both serve the same protocol.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include "qstring_printer.h"
#include "server_process.h"
#include "temp_home.h"
#include "wire_client.h"

namespace {

struct Program {
    TempHome home;
    QProcess process;
    int port = ServerProcess::freePort();

    bool start(const QProcessEnvironment& env) {
        home.setIni(QStringLiteral("PARAM"), QStringLiteral("PORTNO"), QString::number(port));
        process.setProgram(QStringLiteral(TCPSRV_BINARY));
        process.setArguments({QStringLiteral("--home"), home.path(), QStringLiteral("--start-delay"), QStringLiteral("0"),
                              QStringLiteral("--settings"), home.settingsPath()});
        process.setProcessEnvironment(env);
        process.start();
        if (!process.waitForStarted(5000)) return false;
        for (int i = 0; i < 200; ++i) {
            if (process.state() == QProcess::NotRunning) return false;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (probe.waitForConnected(100)) return true;
            QThread::msleep(100);
        }
        return false;
    }
    ~Program() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(5000);
    }
};

QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Logs in, asks for the echo, ends the program with SIGTERM and returns what the client saw last.
void serveAndEnd(Program& program) {
    WireClient client;
    ASSERT_TRUE(client.connectTo(program.port));
    EXPECT_EQ(client.login().left(12), QStringLiteral("VQ35TCPCNT00"));
    EXPECT_EQ(client.request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV00000000127.0.0.1"));
    program.process.terminate();
    EXPECT_EQ(client.readReply(), QStringLiteral("VQ35TCPCLS00000000"));
    ASSERT_TRUE(program.process.waitForFinished(15000));
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0);
}

TEST(ProgramFaces, WithAPlatformTheConsoleWindowOpensOverTheSameCore) {
    Program program;
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ASSERT_TRUE(program.start(env)) << program.process.readAllStandardError().toStdString();
    serveAndEnd(program);
    const QString errors = QString::fromUtf8(program.process.readAllStandardError());
    // The window shows the console: nothing of it goes to standard error, nor the fallback line.
    EXPECT_FALSE(errors.contains(QStringLiteral("running headless")));
    EXPECT_FALSE(errors.contains(QStringLiteral("Listening to port:"))) << errors.toStdString();
    EXPECT_TRUE(program.home.readText(QStringLiteral("tcpsrv.LOG")).contains(QStringLiteral("program end: terminate signal")));
}

TEST(ProgramFaces, WithoutADisplayItSaysSoInOneLineAndRunsHeadless) {
    Program program;
    ASSERT_TRUE(program.start(withoutDisplay())) << program.process.readAllStandardError().toStdString();
    serveAndEnd(program);
    const QStringList lines = QString::fromUtf8(program.process.readAllStandardError()).split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.filter(QStringLiteral("running headless")).size(), 1);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("tcpsrv: no display"))) << lines.front().toStdString();
    // Headless, the console rows go to standard error.
    EXPECT_EQ(lines.filter(QStringLiteral("Listening to port: ") + QString::number(program.port)).size(), 1);
}

}  // namespace
