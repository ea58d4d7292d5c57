// Every example of docs/protocol.md, sent to the real server in document order; each reply
// must match the document.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include "cli/request_line.h"
#include "server_process.h"
#include "temp_home.h"
#include "wire_client.h"

namespace {

struct Step {
    bool send;     // ">" request, else "<" reply
    QString text;  // escapes expanded
};

struct Example {
    QString heading;  // the section it belongs to
    int line = 0;
    bool fresh = false;  // not logged in first
    QList<Step> steps;
};

// The fenced "exchange" blocks of the document.
QList<Example> examplesOf(const QString& markdown) {
    QList<Example> examples;
    QString heading;
    Example* open = nullptr;
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (open) {
            if (line.startsWith(QLatin1String("```"))) open = nullptr;
            else if (line.startsWith(QLatin1String("> ")) || line.startsWith(QLatin1String("< ")))
                open->steps << Step{line.startsWith(QLatin1Char('>')), tcpsrv::cli::unescape(line.mid(2))};
            continue;
        }
        if (line.startsWith(QLatin1String("#"))) heading = line;
        if (line.startsWith(QLatin1String("```exchange"))) {
            examples << Example{heading, i + 1, line.contains(QLatin1String("fresh")), {}};
            open = &examples.back();
        }
    }
    return examples;
}

// The expected reply with "{*}" standing for any text.
QRegularExpression replyPattern(const QString& expected) {
    QStringList parts;
    for (const QString& part : expected.split(QStringLiteral("{*}"))) parts << QRegularExpression::escape(part);
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))),
                              QRegularExpression::DotMatchesEverythingOption);
}

TEST(ProtocolDocument, EveryExampleGetsTheReplyShown) {
    QFile doc(QStringLiteral(TCPSRV_SOURCE_DIR "/docs/protocol.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QList<Example> examples = examplesOf(QString::fromUtf8(doc.readAll()));
    ASSERT_GE(examples.size(), 25);

    // The server the document describes: the demo database, a fixed clock, C: mapped to a
    // folder holding IN\A.TXT.
    TempHome home;
    const QString drive = home.file(QStringLiteral("c"));
    ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/IN")) && QDir().mkpath(drive + QStringLiteral("/VQ35/DAT")));
    home.writeFile(QStringLiteral("c/IN/A.TXT"), "hello\r\n");
    home.writeFile(QStringLiteral("clock"), "2025-01-02 12:00:00\n");
    home.setIni(QStringLiteral("PATHMAP"), QStringLiteral("C:"), drive);
    ServerProcess server(home);
    ASSERT_TRUE(server.start({QStringLiteral("--clock-file"), home.file(QStringLiteral("clock"))}));

    for (const Example& example : examples) {
        SCOPED_TRACE(QStringLiteral("protocol.md line %1, %2").arg(example.line).arg(example.heading).toStdString());
        WireClient client;
        ASSERT_TRUE(client.connectTo(server.port()));
        if (!example.fresh) {
            ASSERT_EQ(client.login(), QStringLiteral("VQ35TCPCNT00000000"));
        }
        for (const Step& step : example.steps) {
            if (step.send) {
                client.send(step.text);
                continue;
            }
            const QString reply = client.readReply();
            EXPECT_TRUE(replyPattern(step.text).match(reply).hasMatch())
                << "expected: " << step.text.toStdString() << "\n     got: " << reply.toStdString();
        }
    }
}

}  // namespace
