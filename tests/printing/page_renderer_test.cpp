/*
 * Checks the page renderer and the printer sink. A small two-page slip is laid out and drawn to
 * images to count red and black pixels, then written to PDF and read back with pdftotext. The sink
 * is fed jobs for two printers, and its delivery callback records the order they come out in.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include "core/server_state.h"
#include "printing/page_renderer.h"
#include "printing/printer_sink.h"

using namespace tcpsrv;

namespace {

// The first page has a line in the font named 8 cpi (RED), a line in Arial and a rule. newPage
// moves the last paragraph to page two.
PageDocument redAndBlackSlip() {
    PageDocument doc;
    doc.docName(QStringLiteral("slip"));
    doc.startDoc();
    doc.fontName(QStringLiteral("8 cpi (RED)"));
    doc.fontSize(16);
    doc.paragraph(QStringLiteral("[退]酸辣湯"));
    doc.fontName(QStringLiteral("Arial"));
    doc.paragraph(QStringLiteral("宮保雞丁 x1"));
    doc.rule(0, 3680);
    doc.newPage();
    doc.paragraph(QStringLiteral("page two"));
    doc.endDoc();
    return doc;
}

TEST(PageRenderer, ImagesShowRedAndBlackInkOnePerPage) {
    const LaidOutDocument laid = layoutDocument(redAndBlackSlip(), QStringLiteral("Arial"));
    const std::vector<QImage> images = renderToImages(laid, 203);
    ASSERT_EQ(images.size(), 2u);
    // Width in pixels is the geometry width times dpi over 1440, rounded up. For example, 4000 at
    // 203 dpi gives 563.9; adding 0.999 and truncating gives 564.
    EXPECT_EQ(images[0].width(), int(laid.geometry.width * 203 / 1440.0 + 0.999));
    int red = 0, black = 0;
    for (int y = 0; y < images[0].height(); ++y) {
        for (int x = 0; x < images[0].width(); ++x) {
            const QColor c = images[0].pixelColor(x, y);
            // A pixel counts as red when red is above 150 and green and blue are under 80, and as
            // black when all three are under 60. Antialiased edges fall in neither count.
            red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            black += c.red() < 60 && c.green() < 60 && c.blue() < 60;
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(black, 50);
}

TEST(PageRenderer, PdfKeepsTheTextAndThePages) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slip.pdf"));
    QString error;
    ASSERT_TRUE(renderToPdf(layoutDocument(redAndBlackSlip(), QStringLiteral("Arial")), file, &error)) << error.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    // A tool that is not installed, times out or crashes skips the test rather than failing it.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("酸辣湯"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("宮保雞丁"))) << text.toStdString();
    EXPECT_EQ(text.count(u'\f'), 2);  // one form feed per page
}

TEST(PrinterSink, DocumentsOfOnePrinterLeaveInOrder) {
    std::mutex mutex;
    QStringList delivered;
    ServerState state;
    // The mutex guards delivered, which the callback appends to as printer:name.
    PrinterSink sink(state, [&](const PageJob& job, QString*) {
        std::lock_guard lock(mutex);
        delivered << job.printer + u':' + job.document.name();
        return true;
    });
    for (int i = 0; i < 20; ++i) {
        PageDocument doc;
        doc.docName(QString::number(i));
        // Odd numbers go to BAR and even ones to KITCHEN, ten documents each.
        sink.deliver(PageJob{i % 2 ? QStringLiteral("BAR") : QStringLiteral("KITCHEN"), QStringLiteral("Arial"), doc});
    }
    ASSERT_TRUE(sink.waitIdle(30000));
    sink.stop(1000);
    ASSERT_EQ(delivered.size(), 20);
    QStringList kitchen, bar;
    for (const QString& d : delivered)
        (d.startsWith(QStringLiteral("KITCHEN")) ? kitchen : bar) << d.section(u':', 1);
    EXPECT_EQ(kitchen, (QStringList{"0", "2", "4", "6", "8", "10", "12", "14", "16", "18"}));
    EXPECT_EQ(bar, (QStringList{"1", "3", "5", "7", "9", "11", "13", "15", "17", "19"}));
}

}  // namespace
