// One page document printed end to end through a real CUPS queue whose backend writes
// PDF files (tools/ci/start_cups.sh), read back with pdftotext.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include "core/server_state.h"
#include "printing/page_printers.h"
#include "printing/printer_sink.h"

using namespace tcpsrv;

namespace {

// Both values are read from the environment. An empty queue makes the tests skip, or fail on CI.
struct CupsEnv {
    QString queue = qEnvironmentVariable("TCPSRV_TEST_CUPS_QUEUE");
    QString pdfDir = qEnvironmentVariable("TCPSRV_TEST_CUPS_PDF_DIR");
};

// The do/while(0) form makes the macro act as one statement. FAIL and GTEST_SKIP both return from
// the calling test.
#define REQUIRE_CUPS(env)                                                                   \
    do {                                                                                    \
        if ((env).queue.isEmpty()) {                                                        \
            if (!qEnvironmentVariableIsEmpty("CI"))                                         \
                FAIL() << "CI runs without the CUPS queue (tools/ci/start_cups.sh)";        \
            GTEST_SKIP() << "no CUPS queue configured (TCPSRV_TEST_CUPS_QUEUE)";            \
        }                                                                                   \
    } while (0)

// Writes the text as UTF-8 to stdout ("-"), waits up to 30 s, and returns whatever was printed,
// which is empty if the tool failed or is missing.
QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PageCupsPrint, PrinterNamesCompareExactly) {
    const CupsEnv env;
    REQUIRE_CUPS(env);
    EXPECT_TRUE(isPrinterInstalled(env.queue));
    // Names match exactly: a lower-case spelling, an added suffix or an empty name are all not
    // installed.
    EXPECT_FALSE(isPrinterInstalled(env.queue.toLower()));
    EXPECT_FALSE(isPrinterInstalled(env.queue + QStringLiteral("X")));
    EXPECT_FALSE(isPrinterInstalled(QString()));
    EXPECT_TRUE(installedPrinters().contains(env.queue));
}

TEST(PageCupsPrint, AStationSlipReachesTheQueueAsAPdf) {
    const CupsEnv env;
    REQUIRE_CUPS(env);
    // Eight upper-case hex characters from a random UUID tell this run's PDF apart from any other
    // in the folder.
    const QString marker = QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    PageDocument doc;
    doc.docName(QStringLiteral("slip ") + marker);
    doc.startDoc();
    doc.align(PageDocument::kAlignCenter);
    doc.fontName(QStringLiteral("Arial"));
    doc.fontSize(13);
    doc.text(QStringLiteral("KITCHEN 出菜單-") + marker + QStringLiteral("\r\n"));
    doc.rule(0, 3680);
    doc.tableBorder(0);
    doc.table(QStringLiteral("<3000|<650"), QStringLiteral("宮保雞丁|2;"));
    doc.endDoc();

    const QDir dir(env.pdfDir);
    // PDFs already present are recorded so that the search below skips them.
    const QStringList before = dir.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ServerState state;
    PrinterSink sink(state);
    sink.deliver(PageJob{env.queue, QStringLiteral("Arial"), doc});
    // A false result means the sink did not finish within 60 s.
    ASSERT_TRUE(sink.waitIdle(60000));

    // The spooler converts and writes the file a moment after the job was accepted.
    QString found, title;
    QDeadlineTimer deadline(60000);
    while (found.isEmpty() && !deadline.hasExpired()) {
        // Files are listed newest first, and each new one is converted and searched for the
        // marker.
        for (const QString& name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time)) {
            if (before.contains(name))
                continue;
            const QString text = pdfText(dir.filePath(name));
            if (text.contains(marker)) {
                found = text;
                // The title file shares the PDF's base name, so a.pdf pairs with a.title.
                QFile titleFile(dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".title")));
                if (titleFile.open(QIODevice::ReadOnly))
                    title = QString::fromUtf8(titleFile.readAll());
                break;
            }
        }
        // 300 ms pauses between scans, up to the 60 s deadline.
        if (found.isEmpty())
            QThread::msleep(300);
    }
    ASSERT_FALSE(found.isEmpty()) << "no PDF with " << marker.toStdString() << " in " << env.pdfDir.toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("出菜單"))) << found.toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("宮保雞丁"))) << found.toStdString();
    EXPECT_EQ(title, QStringLiteral("slip ") + marker);  // the spooler lists the document name
}

}  // namespace
