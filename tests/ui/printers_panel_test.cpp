// Printers at a glance: the delivery lanes tell the board, the console logs failures and
// recoveries, the window lists every destination and marks a failed one red.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "core/console.h"
#include "core/printer_board.h"
#include "core/server_state.h"
#include "printing/printer_sink.h"
#include "qstring_printer.h"
#include "test_runtime.h"
#include "no_actions.h"
#include "ui/console_window.h"

using namespace tcpsrv;

namespace {

// A fixed clock value, so lastDelivery and the time column compare exactly.
const QDateTime kNine(QDate(2026, 5, 6), QTime(9, 0, 0));

// A ticket for a file path with no init wait, so a port delivery needs no device.
RawTicket fileTicket(const QString& port, const QString& path) {
    RawTicket ticket;
    ticket.procedure = QStringLiteral("test");
    ticket.port.name = port;
    ticket.port.destination.kind = PortDestination::Kind::File;
    ticket.port.destination.path = path;
    ticket.port.initWaitMs = 0;
    ticket.init = "\x1b@";
    ticket.body = "TICKET\n";
    return ticket;
}

// A one-paragraph page job for the page-printer callback.
PageJob pageJob(const QString& printer) {
    PageJob job;
    job.printer = printer;
    job.baseFont = QStringLiteral("Arial");
    job.document.startDoc();
    job.document.paragraph(QStringLiteral("x"));
    job.document.endDoc();
    return job;
}

// Linear search by name, null when absent, so the checks do not depend on destination order.
const PrinterBoard::Destination* named(const std::vector<PrinterBoard::Destination>& list, const QString& name) {
    for (const auto& d : list)
        if (d.name == name) return &d;
    return nullptr;
}

TEST(PrinterBoard, AFailedDestinationStaysMarkedUntilATicketGoesThrough) {
    Console console;
    PrinterBoard board([] { return kNine; });
    board.setConsole(&console);
    board.handedOver(QStringLiteral("LPT1 (/dev/lp0)"), PrinterBoard::Kind::Port);
    // Two hand-overs to the same name make one destination with queued 2.
    board.handedOver(QStringLiteral("LPT1 (/dev/lp0)"), PrinterBoard::Kind::Port);
    EXPECT_EQ(board.destinations().at(0).queued, 2);

    board.failed(QStringLiteral("LPT1 (/dev/lp0)"), QStringLiteral("連接埠無法使用:LPT1"));
    // A failure drops queued to 0; repeating the same failure changes nothing and adds no console
    // row.
    board.failed(QStringLiteral("LPT1 (/dev/lp0)"), QStringLiteral("連接埠無法使用:LPT1"));  // the same failure again
    PrinterBoard::Destination d = board.destinations().at(0);
    EXPECT_TRUE(d.failed);
    EXPECT_EQ(d.queued, 0);
    EXPECT_FALSE(d.lastDelivery.isValid());
    EXPECT_EQ(d.lastError, QStringLiteral("連接埠無法使用:LPT1"));

    board.handedOver(QStringLiteral("LPT1 (/dev/lp0)"), PrinterBoard::Kind::Port);
    // A delivery clears failed and sets lastDelivery to kNine, while lastError stays.
    board.delivered(QStringLiteral("LPT1 (/dev/lp0)"));
    d = board.destinations().at(0);
    EXPECT_FALSE(d.failed);
    EXPECT_EQ(d.lastDelivery, kNine);
    EXPECT_EQ(d.lastError, QStringLiteral("連接埠無法使用:LPT1"));  // kept for the operator

    // One console row per change of state, not per ticket.
    const std::deque<Console::Row> rows = console.rows();
    // Only two rows: the first failure and the recovery.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, QStringLiteral("PRINTER"));
    EXPECT_EQ(rows[0].text, QStringLiteral("LPT1 (/dev/lp0): 列印失敗 連接埠無法使用:LPT1"));
    EXPECT_EQ(rows[1].text, QStringLiteral("LPT1 (/dev/lp0): 列印恢復正常"));
}

TEST(PrinterBoard, TheDeliveryLanesReportEveryDestination) {
    QTemporaryDir dir;
    ServerState state;
    PrinterBoard board([] { return kNine; });
    bool pageOk = false;
    // The page callback fails with an error text while pageOk is false; setting it later shows
    // recovery.
    PrinterSink sink(state, [&pageOk](const PageJob&, QString* error) {
        if (!pageOk) *error = QStringLiteral("printer offline");
        return pageOk;
    });
    sink.setBoard(&board);
    sink.setRetry(DeliveryRetry{.giveUpSeconds = 0});  // a failed ticket is reported at once, not tried again

    const QString good = dir.filePath(QStringLiteral("lpt1.prn"));
    // The missing folder makes this file port fail.
    const QString bad = dir.filePath(QStringLiteral("missing/lpt2.prn"));
    sink.deliver(fileTicket(QStringLiteral("LPT1"), good));
    sink.deliver(fileTicket(QStringLiteral("LPT2"), bad));
    sink.deliver(pageJob(QStringLiteral("Kitchen")));
    // Waits up to 10 seconds for the sink to finish every ticket before the board is read.
    ASSERT_TRUE(sink.waitIdle(10000));

    std::vector<PrinterBoard::Destination> list = board.destinations();
    ASSERT_EQ(list.size(), 3u);
    // A port destination is named by port and path in parentheses, a page printer by its printer
    // name.
    const auto* lpt1 = named(list, QStringLiteral("LPT1 (") + good + QLatin1Char(')'));
    const auto* lpt2 = named(list, QStringLiteral("LPT2 (") + bad + QLatin1Char(')'));
    const auto* kitchen = named(list, QStringLiteral("Kitchen"));
    ASSERT_TRUE(lpt1 && lpt2 && kitchen);
    EXPECT_FALSE(lpt1->failed);
    EXPECT_EQ(lpt1->lastDelivery, kNine);
    EXPECT_TRUE(lpt2->failed);
    EXPECT_TRUE(lpt2->lastError.contains(QStringLiteral("LPT2")));
    EXPECT_TRUE(kitchen->failed);
    EXPECT_EQ(kitchen->kind, PrinterBoard::Kind::PagePrinter);
    EXPECT_EQ(kitchen->lastError, QStringLiteral("printer offline"));

    pageOk = true;
    sink.deliver(pageJob(QStringLiteral("Kitchen")));
    ASSERT_TRUE(sink.waitIdle(10000));
    list = board.destinations();
    EXPECT_FALSE(named(list, QStringLiteral("Kitchen"))->failed);
    EXPECT_EQ(named(list, QStringLiteral("Kitchen"))->queued, 0);
}

TEST(PrintersPanel, ListsEveryDestinationAndMarksAFailedOneRed) {
    TestRuntime t;
    NoActions actions;
    PrinterBoard board([] { return kNine; });
    ConsoleWindow window(t.console, t.runtime.config(), t.runtime.state(), actions);
    window.setPrinterBoard(&board);
    auto* panel = window.findChild<QTableWidget*>(QStringLiteral("tblPrinters"));
    ASSERT_NE(panel, nullptr);
    // The panel stays hidden until the board has a destination.
    EXPECT_FALSE(panel->isVisibleTo(&window));  // nothing printed yet

    board.handedOver(QStringLiteral("COM2 (tcp://bar:9100)"), PrinterBoard::Kind::NetworkPrinter);
    board.handedOver(QStringLiteral("Kitchen"), PrinterBoard::Kind::PagePrinter);
    board.delivered(QStringLiteral("COM2 (tcp://bar:9100)"));
    board.failed(QStringLiteral("Kitchen"), QStringLiteral("printer offline"));
    // One event-loop pass carries the board's changes to the panel.
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisibleTo(&window));
    ASSERT_EQ(panel->rowCount(), 2);
    // Column 1 shows the kind, 3 the last delivery time and 4 the last error. A failed row is
    // drawn in QColor(170, 0, 0).
    EXPECT_EQ(panel->item(0, 1)->text(), QStringLiteral("網路收據印表機"));
    EXPECT_EQ(panel->item(0, 3)->text(), Console::timeText(kNine));
    EXPECT_EQ(panel->item(1, 4)->text(), QStringLiteral("printer offline"));
    EXPECT_EQ(panel->item(1, 0)->foreground().color(), QColor(170, 0, 0));
    EXPECT_NE(panel->item(0, 0)->foreground().color(), QColor(170, 0, 0));

    board.handedOver(QStringLiteral("Kitchen"), PrinterBoard::Kind::PagePrinter);
    QCoreApplication::processEvents();
    // The queued column follows each hand-over. The delivery brings it back to 0 and removes the
    // red.
    EXPECT_EQ(panel->item(1, 2)->text(), QStringLiteral("1"));
    board.delivered(QStringLiteral("Kitchen"));
    QCoreApplication::processEvents();
    EXPECT_NE(panel->item(1, 0)->foreground().color(), QColor(170, 0, 0));
    EXPECT_EQ(panel->item(1, 2)->text(), QStringLiteral("0"));
}

}  // namespace
