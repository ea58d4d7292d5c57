// The report preview: page decoration, page buttons, printing and the logo.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include "core/console.h"
#include "core/logs.h"
#include "qstring_printer.h"
#include "ui/log_report.h"
#include "ui/report_preview.h"

using namespace tcpsrv;

namespace {

// Collects only the Text items of one laid-out page, in layout order, so the checks below compare
// strings alone. The index is zero-based, unlike currentPage(), which reports the first page as 1.
QStringList pageTexts(const ReportPages& pages, int index) {
    QStringList texts;
    for (const PageItem& item : pages.document.pages[size_t(index)].items)
        if (item.kind == PageItem::Kind::Text) texts << item.text;
    return texts;
}

// Every row shares one timestamp and the "START" column; only the text differs, as "row 0; #x",
// "row 1; #x" and so on, so each row carries a ';' and a '#'. With 150 rows the layout must span
// at least two pages, which the tests assert before relying on it.
std::deque<Console::Row> rows(int count) {
    std::deque<Console::Row> out;
    for (int i = 0; i < count; ++i)
        out.push_back({QDateTime(QDate(2026, 1, 2), QTime(9, 0)), QStringLiteral("START"),
                       QStringLiteral("row %1; #x").arg(i)});
    return out;
}

// Looks a button up by its object name. A missing name gives null, and the tests click through the
// result without checking it.
QPushButton* button(ReportPreview& preview, const char* name) {
    return preview.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Sends the log files into the temporary folder and notices to `console`, so a test can take the
// notices the preview raises. TearDown clears the targets while `console` and `dir` still exist,
// so no later logging reaches a destroyed Console or a removed folder.
struct PreviewFixture : ::testing::Test {
    QTemporaryDir dir;
    Console console;
    void SetUp() override {
        setLogTargets({dir.filePath(QStringLiteral("t.LOG")), dir.filePath(QStringLiteral("t.ERR")), QStringLiteral("t"), &console});
    }
    void TearDown() override { setLogTargets({}); }
};

TEST_F(PreviewFixture, EveryPageCarriesTheDecoration) {
    // The first argument is the name printed in both header and footer; the second is the logo
    // path, and an empty path means no logo.
    ReportPreview preview(QStringLiteral("好吃餐廳"), QString());
    preview.setHeader(QStringLiteral("LOG列印"));
    preview.setProgramId(QStringLiteral("tcpsrv"));
    // The pages exist only after endDocument; from then on the current page is 1.
    preview.endDocument(logGridDocument(rows(150)));
    ASSERT_GE(preview.pageCount(), 2);
    EXPECT_EQ(preview.currentPage(), 1);
    const int n = preview.pageCount();
    for (int p = 0; p < n; ++p) {
        const QStringList texts = pageTexts(preview.pages(), p);
        EXPECT_TRUE(texts.contains(QStringLiteral("LOG列印")));
        EXPECT_EQ(texts.count(QStringLiteral("好吃餐廳")), 2);  // header and footer
        EXPECT_TRUE(texts.contains(QStringLiteral("程式編號:tcpsrv")));
        // The page number is one-based: the second of five pages reads "頁次:2/5".
        EXPECT_TRUE(texts.contains(QStringLiteral("頁次:%1/%2").arg(p + 1).arg(n)));
        EXPECT_TRUE(texts.filter(QStringLiteral("列印時間: ")).size() == 1);
    }
    // The grid: header texts and rows, with ';' and '#' kept inside their cells.
    const QStringList first = pageTexts(preview.pages(), 0);
    EXPECT_TRUE(first.contains(QStringLiteral("作  業  訊  息")));
    EXPECT_TRUE(first.filter(QStringLiteral("row 0")).size() == 1) << first.join(QLatin1Char('|')).toStdString();
    // A normal layout raises no notice.
    EXPECT_TRUE(console.takeNotices().empty());
}

TEST_F(PreviewFixture, PageButtonsStopAtTheEnds) {
    ReportPreview preview{QString(), QString()};
    preview.endDocument(logGridDocument(rows(150)));
    const int n = preview.pageCount();
    ASSERT_GE(n, 2);
    // Previous on the first page stays at 1, and Next on the last page (checked below) stays at n.
    QTest::mouseClick(button(preview, "cmdPrevious"), Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), 1);
    QTest::mouseClick(button(preview, "cmdNext"), Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), 2);
    QTest::mouseClick(button(preview, "cmdLast"), Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), n);
    QTest::mouseClick(button(preview, "cmdNext"), Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), n);
    QTest::mouseClick(button(preview, "cmdFirst"), Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(button(preview, "cmdFirst")->toolTip(), QStringLiteral("第一頁"));
    EXPECT_EQ(button(preview, "cmdLast")->toolTip(), QStringLiteral("最後一頁"));
    // The save button exists but is hidden; isVisibleTo answers even though the preview was never
    // shown.
    EXPECT_FALSE(button(preview, "cmdSave")->isVisibleTo(&preview));
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("報表預覽畫面"));
}

TEST_F(PreviewFixture, PrintingSendsTheRightPagesAndDisablesPrintWhileItRuns) {
    ReportPreview preview{QString(), QString()};
    preview.endDocument(logGridDocument(rows(150)));
    QList<QList<int>> jobs;
    QStringList printers;
    bool enabledWhilePrinting = true;
    // Instead of printing, the callback records each job's page list and printer name. It also
    // reads the print button's state during the call, which must be disabled while a job runs.
    preview.setPrintPages([&](const ReportPages&, const QList<int>& pages, const QString& printer, QString*) {
        jobs << pages;
        printers << printer;
        enabledWhilePrinting = button(preview, "cmdPrint")->isEnabled();
        return true;
    });
    // Stands in for the printer dialog: it names "Kitchen" and reports that a printer was chosen.
    preview.setChoosePrinter([](QString* name) {
        *name = QStringLiteral("Kitchen");
        return true;
    });
    // Trace: Next moves to page 2, so Print Page sends {1} because the job uses zero-based
    // indices. Print then sends every page to the default printer (empty name), and Setup Printer
    // asks for a printer and prints to "Kitchen", giving three jobs.
    QTest::mouseClick(button(preview, "cmdNext"), Qt::LeftButton);
    QTest::mouseClick(button(preview, "cmdPrintPage"), Qt::LeftButton);
    QTest::mouseClick(button(preview, "cmdPrint"), Qt::LeftButton);
    QTest::mouseClick(button(preview, "cmdSetupPrinter"), Qt::LeftButton);
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_EQ(jobs[0], QList<int>{1});
    EXPECT_EQ(jobs[1].size(), preview.pageCount());
    EXPECT_EQ(printers, (QStringList{QString(), QString(), QStringLiteral("Kitchen")}));
    EXPECT_FALSE(enabledWhilePrinting);
    // Once the job returns, the print button is enabled again.
    EXPECT_TRUE(button(preview, "cmdPrint")->isEnabled());
}

TEST_F(PreviewFixture, ChoosingAPrinterForAnEmptyDocumentDoesNothing) {
    ReportPreview preview{QString(), QString()};
    bool asked = false;
    // The assignment sets the flag and also returns true, as a chosen printer would.
    preview.setChoosePrinter([&](QString*) { return asked = true; });
    // Without endDocument there are no pages, so the chooser is never asked and both page counters
    // stay at 0.
    QTest::mouseClick(button(preview, "cmdSetupPrinter"), Qt::LeftButton);
    EXPECT_FALSE(asked);
    EXPECT_EQ(preview.pageCount(), 0);
    EXPECT_EQ(preview.currentPage(), 0);
}

TEST_F(PreviewFixture, AFailedPrintIsANoticeAndThePreviewStaysOpen) {
    ReportPreview preview{QString(), QString()};
    preview.endDocument(logGridDocument(rows(3)));
    // Showing the preview makes the later isVisible check prove that a failed print does not close
    // it.
    preview.show();
    preview.setPrintPages([](const ReportPages&, const QList<int>&, const QString&, QString* error) {
        *error = QStringLiteral("沒有安裝印表機 (no printer is installed)");
        return false;
    });
    QTest::mouseClick(button(preview, "cmdPrint"), Qt::LeftButton);
    EXPECT_TRUE(preview.isVisible());
    // The failure becomes exactly one notice, naming the click handler and carrying the callback's
    // error text.
    const std::vector<Console::Notice> notices = console.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].text.contains(QStringLiteral("cmdPrint_Click")));
    EXPECT_TRUE(notices[0].text.contains(QStringLiteral("no printer")));
}

TEST_F(PreviewFixture, PrintingToAPrinterThatDoesNotExistFails) {
    ReportPreview preview{QString(), QString()};
    preview.endDocument(logGridDocument(rows(1)));
    QString error;
    // This calls the real printing function, which fails for an unknown printer and puts the name
    // into the error text.
    EXPECT_FALSE(printReportPages(preview.pages(), {0}, QStringLiteral("NoSuchPrinter-tcpsrv"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NoSuchPrinter-tcpsrv")));
}

TEST_F(PreviewFixture, AClickOnTheButtonBarTogglesTheZoom) {
    ReportPreview preview{QString(), QString()};
    preview.endDocument(logGridDocument(rows(1)));
    EXPECT_TRUE(preview.wholePage());
    // A click at (2, 2) on the button bar toggles between whole page and zoom; the preview starts
    // on whole page.
    QTest::mouseClick(preview.findChild<QWidget*>(QStringLiteral("buttonBar")), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(preview.wholePage());
    QTest::mouseClick(preview.findChild<QWidget*>(QStringLiteral("buttonBar")), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(preview.wholePage());
}

TEST_F(PreviewFixture, TheLogoComesOnlyFromAPictureFile) {
    // The red 40 by 20 PNG is the only valid picture. The ".bmp" file holds plain text, so its
    // content, not its extension, decides whether a logo loads.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(picture.save(png));
    const QString text = dir.filePath(QStringLiteral("logo.bmp"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();

    EXPECT_FALSE(loadLogo(png).isNull());
    EXPECT_TRUE(loadLogo(text).isNull());
    EXPECT_TRUE(loadLogo(dir.filePath(QStringLiteral("missing.png"))).isNull());
    EXPECT_TRUE(loadLogo(QString()).isNull());

    // A page with the logo draws red at (800, 500) twips; without it the corner stays white.
    for (const QString& logo : {png, text}) {
        ReportPreview preview(QString(), logo);
        preview.endDocument(logGridDocument(rows(1)));
        // A twip is 1/1440 inch, so at 96 dpi a pixel is 1440 / 96 = 15 twips, and dividing the
        // sheet size by 15 gives the page in pixels.
        QImage page(int(ReportSheet::kWidth / 15), int(ReportSheet::kHeight / 15), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        paintReportPage(painter, preview.pages(), 0, 96, 96);
        painter.end();
        // (800, 500) twips is pixel (53, 33); adding 5 lands inside the logo. The pixel is red
        // only for the PNG, while the text file leaves it white.
        EXPECT_EQ(page.pixelColor(800 / 15 + 5, 500 / 15 + 5) == QColor(Qt::red), logo == png);
    }
}

}  // namespace
