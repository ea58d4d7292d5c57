// Start-up failures said aloud: one line on standard error and an exit status of their own.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "server_process.h"
#include "temp_home.h"

namespace {

// Status stays -1 when the run is killed after its time limit.
struct Outcome {
    int status = -1;
    QString err;
};

// Runs a program with the given arguments and environment for up to 30 seconds and keeps only its
// exit status and standard error. On timeout it kills the process and waits for it, so nothing
// outlives the test, and returns the default Outcome.
Outcome runTcpsrv(const QStringList& args, const QString& program = QStringLiteral(TCPSRV_BINARY),
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// The common arguments for a run on a temporary home (headless, no start delay, its settings
// file), followed by the case's own arguments.
QStringList headlessIn(const TempHome& home, const QStringList& more = {}) {
    return QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("--headless"), QStringLiteral("--start-delay"),
                       QStringLiteral("0"), QStringLiteral("--settings"), home.settingsPath()} +
           more;
}

// One line, the error prefix, the expected text.
void expectOneErrorLine(const Outcome& run, int status, const QString& text) {
    EXPECT_EQ(run.status, status) << run.err.toStdString();
    // Empty parts are skipped, so a trailing newline does not count as a second line.
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tcpsrv: error: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(text)) << lines[0].toStdString();
}

// A program folder that cannot be used ends with status 3 and one line naming the folder and
// whether it is unwritable or cannot be created.
TEST(StartupFailures, ProgramFolderThatCannotBeWritten) {
    struct Case {
        const char* name;
        QString home;
        QString text;
    };
    // /proc takes no new file, not even from root; below a regular file no folder can be made.
    const Case cases[] = {
        {"not writable", QStringLiteral("/proc"), QStringLiteral("the program folder /proc is not writable")},
        {"cannot be created", QStringLiteral("/etc/hostname/tcpsrv"),
         QStringLiteral("the program folder /etc/hostname/tcpsrv cannot be created")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = runTcpsrv({QStringLiteral("--home"), c.home, QStringLiteral("--headless")});
        expectOneErrorLine(run, 3, c.text);
    }
}

// While a first server runs on the home, each second start exits 4 with one line naming the folder
// and the first process id; --init-database and --render-tickets add that they need it stopped.
TEST(StartupFailures, SecondStartsOnARunningProgramFolder) {
    TempHome home;
    ServerProcess first(home);
    ASSERT_TRUE(first.start()) << first.errorOutput().toStdString();
    struct Case {
        const char* name;
        QStringList extra;
        QString text;
    };
    const QString running = QStringLiteral("another tcpsrv is running on the program folder ") + home.path() +
                            QStringLiteral(" (process ") + QString::number(first.process().processId()) + QLatin1Char(')');
    const Case cases[] = {
        {"headless server", {}, running},
        {"--init-database", {QStringLiteral("--init-database")}, running + QStringLiteral(": --init-database needs it stopped")},
        {"--render-tickets",
         {QStringLiteral("--render-tickets"), QStringLiteral("A1-1"), QStringLiteral("12:00:00"), home.file(QStringLiteral("out"))},
         running + QStringLiteral(": --render-tickets needs it stopped")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOneErrorLine(runTcpsrv(headlessIn(home, c.extra)), 4, c.text);
    }
    // The refused renderer must not have made its output folder, and the first server must keep
    // running.
    EXPECT_FALSE(QDir(home.file(QStringLiteral("out"))).exists());
    EXPECT_TRUE(first.running());
}

// Without --headless, on the offscreen Qt platform, a second instance still exits 4 but prints
// nothing to standard error.
TEST(StartupFailures, TheWindowedSecondInstanceEndsSilently) {
    TempHome home;
    ServerProcess first(home);
    ASSERT_TRUE(first.start());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Outcome run = runTcpsrv({QStringLiteral("--home"), home.path(), QStringLiteral("--start-delay"), QStringLiteral("0")},
                              QStringLiteral(TCPSRV_BINARY), env);
    EXPECT_EQ(run.status, 4);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(first.running());
}

// A copy of the executable in a folder without the files an installation puts beside it.
TEST(StartupFailures, IncompleteInstallation) {
    // The copied binary has neither the db folder nor tcpsrv.defaults beside it; each missing
    // piece gives status 5 with its own wording.
    QTemporaryDir bin;
    const QString program = bin.filePath(QStringLiteral("tcpsrv"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TCPSRV_BINARY), program));
    // Makes the copy readable, writable and runnable by its owner.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString scripts = bin.filePath(QStringLiteral("db")), defaults = bin.filePath(QStringLiteral("tcpsrv.defaults"));

    TempHome home;
    expectOneErrorLine(runTcpsrv(headlessIn(home), program), 5,
                       QStringLiteral("the database scripts folder %1 and the defaults file %2 are missing: the installation is "
                                      "incomplete")
                           .arg(scripts, defaults));
    // With the scripts folder present, only the defaults file is reported missing in the
    // --init-database run.
    ASSERT_TRUE(QDir().mkpath(scripts));
    expectOneErrorLine(runTcpsrv(headlessIn(home, {QStringLiteral("--init-database")}), program), 5,
                       QStringLiteral("the defaults file %1 is missing").arg(defaults));
    ASSERT_TRUE(QDir(scripts).removeRecursively());
    // The scripts folder is removed again and the defaults file copied from the source tree's
    // tools folder, so only the scripts folder is missing.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TCPSRV_SOURCE_DIR "/tools/tcpsrv.defaults"), defaults));
    expectOneErrorLine(runTcpsrv(headlessIn(home), program), 5,
                       QStringLiteral("the database scripts folder %1 is missing").arg(scripts));
}

TEST(StartupFailures, WrongCommandLineAndTheListOfStatuses) {
    // A retry of 0 seconds is refused with status 2 and an error line that starts with the
    // option's name.
    const Outcome run = runTcpsrv({QStringLiteral("--retry-seconds"), QStringLiteral("0")});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("tcpsrv: error: --retry-seconds needs a number of seconds"))) << run.err.toStdString();

    QProcess help;
    help.start(QStringLiteral(TCPSRV_BINARY), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    // The help text must list each exit status and both listen-failure options.
    for (const char* line : {"Exit status:", "  3   the program folder", "  4   another tcpsrv", "  5   the database scripts folder",
                             "  6   the port cannot be listened on", "  75  restart", "--exit-on-listen-failure", "--retry-seconds"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
}

// Without any font (an empty fontconfig configuration) the server warns once and serves.
TEST(StartupFailures, NoChineseFontIsAWarningNotAnEnd) {
    // FONTCONFIG_FILE points at an empty configuration, so fontconfig finds no fonts at all.
    TempHome home;
    home.writeFile(QStringLiteral("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), home.file(QStringLiteral("fonts.conf")));
    ServerProcess server(home);
    // The environment is set on the server's QProcess before start, so the server runs with it.
    server.process().setProcessEnvironment(env);
    ASSERT_TRUE(server.start()) << server.errorOutput().toStdString();
    const QString log = server.errorOutput();
    // The server starts anyway and prints the missing-font warning exactly once.
    EXPECT_EQ(log.count(QStringLiteral("\twarning\tSTART\tno Chinese (CJK) font found: page tickets would print Chinese text as "
                                       "empty boxes (install fonts-noto-cjk or fonts-arphic-uming)")),
              1)
        << log.toStdString();
    server.stop();

    // The ticket renderer says it too (this batch prints nothing, which it also says).
    const Outcome render = runTcpsrv(headlessIn(home, {QStringLiteral("--render-tickets"), QStringLiteral("A1-1"),
                                                      QStringLiteral("12:00:00"), home.file(QStringLiteral("out"))}),
                                     QStringLiteral(TCPSRV_BINARY), env);
    // The renderer exits 0 even with no fonts and nothing to print. The warning may be on any line
    // of standard error, hence any_of.
    EXPECT_EQ(render.status, 0) << render.err.toStdString();
    const QStringList lines = render.err.split(QLatin1Char('\n'));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("tcpsrv: warning: no Chinese (CJK) font found"));
    })) << render.err.toStdString();
}

TEST(StartupFailures, WithAChineseFontThereIsNoFontWarning) {
    TempHome home;
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    // This expects the machine running the tests to have a Chinese font; then no output line
    // mentions fonts at all.
    EXPECT_FALSE(server.errorOutput().contains(QStringLiteral("font"))) << server.errorOutput().toStdString();
}

}  // namespace
