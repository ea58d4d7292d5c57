// The command line of the real executable.
#include <gtest/gtest.h>
#include <QProcess>

namespace {

// Exit code and both output streams of one run, decoded as UTF-8.
struct Outcome {
    int exitCode;
    QString out, err;
};

Outcome run(const QStringList& args) {
    QProcess p;
    // TCPSRV_BINARY is a path given at build time; each run waits up to 10 seconds for the
    // process.
    p.start(QStringLiteral(TCPSRV_BINARY), args);
    p.waitForFinished(10000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(OptionsTest, VersionHelpAndMistakes) {
    const Outcome version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("tcpsrv 4.4\n"));

    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--home", "--headless", "--start-delay", "--settings", "--render-tickets"})
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;

    // An unknown option, a non-numeric delay and --home without its value must each exit with code
    // 2 and a message prefixed "tcpsrv: ".
    for (const QStringList& bad : {QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("--start-delay"), QStringLiteral("soon")},
                                   QStringList{QStringLiteral("--home")}}) {
        const Outcome r = run(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tcpsrv: "))) << r.err.toStdString();
    }
}

}  // namespace
