// Page printing benchmark: builds 1,000 kitchen station slips and 1,000 order tickets
// (TM-88S1) from an SQLite order batch and renders each to a PDF file, as the print queue
// does for a printer. Prints tickets per second for building (database reads, numbers
// drawn, layout operations) and for rendering (layout and painting), and the peak memory.
// Usage: bench_print [COUNT]   (run with QT_QPA_PLATFORM=offscreen without a display)
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <cstdio>
#include <memory>
#include "core/console.h"
#include "core/server_config.h"
#include "core/server_state.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/db_kind.h"
#include "db/service_snapshot.h"
#include "db/embedded_database.h"
#include "printing/page_layout.h"
#include "printing/page_order_ticket.h"
#include "printing/page_renderer.h"
#include "printing/page_station_slip.h"
#include "printing/print_forms.h"
#include "printing/print_settings.h"
#include "printing/render_sink.h"
#include "printing/station_slips.h"

using namespace tcpsrv;

namespace {

// Returns the process's peak resident set size as reported by getrusage, which gives ru_maxrss in
// kilobytes on Linux; main divides it by 1024 to print MiB.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs one statement that returns no rows; on failure it prints the statement text and the
// failure's description to stderr, so a broken seed shows which statement was refused.
bool exec(DbConnection& db, const QString& sql) {
    Failure failure;
    if (db.execute(sql, nullptr, &failure))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(failure.description));
    return false;
}

// Seeds one order header and eight order items that share the order id, table, time and KPort used
// by the StationCall and the order ticket build in main, so both builds find rows to print.
bool seedOrder(DbConnection& db) {
    if (!exec(db, QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, "
                                 "OrderAmt, CheckNo, BillTime, CustTotal, ServID, UserID, Remark, POSID, StoreID) VALUES "
                                 "(NULL, 'A5-3', '2025/01/02', 1, 5, 'A5', 3, 1000, '', '', 4, 'POS1', 'U01', '', 'POS1', '')")))
        return false;
    // Each row gives item name, ItemType, quantity and the text written to PriceCap; the quantity
    // goes unquoted into Qty, so it must stay a plain number.
    const char* items[][4] = {{"宮保雞丁", "NM", "1", "中"}, {"加蛋", "A1", "2", ""},     {"三杯中卷", "NM", "1", ""},
                              {"酸辣湯", "NM", "1", "大"},   {"炒青菜", "NM", "1", ""},   {"麻婆豆腐", "NM", "2", "例"},
                              {"白飯", "NS", "4", ""},       {"蛋炒飯", "NM", "1", ""}};
    // Pre-incremented in the loop, so the eight rows get ListNo 1 through 8.
    int listNo = 0;
    for (const auto& it : items) {
        // The first arg fills %1 with the list number; the four-string arg then fills %2 to %5 in
        // one pass, so a marker inside a substituted name is not substituted again.
        const QString sql = QStringLiteral(
            "INSERT INTO ORDERI (OPDate, OrderPID, OrderDate, OrderTime, TblName, TblSeq, TypeNo, ListNo, ItemName, "
            "ItemType, Price, Qty, Amt, PriceType, PriceCap, KPort, POSID, DelMark, KPMark, Remark, ItemCode, "
            "OrderUserID, RefCheckNo, RefKPType, ServType, KSMark, StoreID) VALUES (NULL, 'A5-3', '2025/01/02', "
            "'12:30:00', 'A5', 3, 1, %1, '%2', '%3', 100, %4, 100, '1', '%5', 'PK', 'POS1', '', '', '', '', 'U01', '', "
            "'K1', '', '', '')")
                                .arg(++listNo)
                                .arg(QString::fromUtf8(it[0]), QString::fromUtf8(it[1]), QString::fromUtf8(it[2]),
                                     QString::fromUtf8(it[3]));
        if (!exec(db, sql))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform so the benchmark runs without a display; an explicit
    // QT_QPA_PLATFORM is kept. It must be set before QGuiApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A COUNT of 0, a negative one or a non-number (atoi gives 0) becomes 1; with no argument
    // there are 1000 rounds.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;

    // The settings file, database, pictures folder and PDF all go in this temporary directory,
    // which is removed when it goes out of scope at exit.
    QTemporaryDir dir;
    SettingsStore settings;
    settings.open(dir.filePath(QStringLiteral("settings.ini")));
    settings.set(QStringLiteral("VQ3"), QStringLiteral("KP"), QStringLiteral("chkPrintOrderTotal"), QStringLiteral("Y"));
    // The database scripts are looked up in ../db relative to the executable's own folder, not the
    // working directory.
    const QString scripts = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../db"));
    Failure failure;
    std::unique_ptr<DbConnection> db;
    // Creates the embedded database file under data/ in the temporary directory and then connects
    // to it; if either step fails, the failure is printed and the exit status is 1.
    if (!ensureEmbeddedDatabase(dir.filePath(QStringLiteral("data/tcpsrv.db")), scripts, &failure) ||
        !ConnectADO(embeddedDatabaseConnectionString(dir.path()), &db, &failure)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(failure.description));
        return 1;
    }
    if (!seedOrder(*db))
        return 1;
    const ServerConfig config;
    // The operating date matches the seeded order's OrderDate, so the builds read the seeded rows.
    const ServiceSnapshot service{.kind = kindOf(*db), .curOpDate = QStringLiteral("2025/01/02")};
    ServerState state;
    Console console;
    PrintForms forms;
    RenderSink unused(dir.filePath(QStringLiteral("pictures")));  // the tickets are built here, not delivered
    PrintContext ctx{*db,     config,  service, state, console, settings, forms, unused, QStringLiteral("20250102"),
                     QStringLiteral("2025/01/02"), QDateTime(QDate(2025, 1, 2), QTime(12, 30))};
    const SlipFormSettings slip;
    const ReceiptFormSettings receipt;
    const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));

    // Nanoseconds summed over all rounds; the one timer is restarted at the start of each timed
    // phase.
    qint64 buildNs = 0, layoutNs = 0, renderNs = 0;
    int pages = 0;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        timer.start();
        std::vector<PageDocument> docs;
        qint64 slipNo = 0;
        const StationCall call{QStringLiteral("A5-3"), QStringLiteral("12:30:00"), QStringLiteral("PK"),
                             QStringLiteral("KITCHEN"), QStringLiteral("Y"), QStringLiteral("N")};
        // The seeded order must yield exactly one station slip; any other count, or a failed
        // build, ends the run with status 1.
        if (!buildStationSlips(ctx, slip, call, true, &docs, &slipNo) || docs.size() != 1)
            return 1;
        PageDocument order;
        OrderTicketNumber number;
        if (!buildOrderTicketS1(ctx, receipt, QStringLiteral("A5-3"), QStringLiteral("12:30:00"), number, &order))
            return 1;
        docs.push_back(std::move(order));
        buildNs += timer.nsecsElapsed();

        for (const PageDocument& doc : docs) {
            timer.start();
            // Layout is timed on its own so the printed figures split layout cost from PDF
            // painting.
            const LaidOutDocument laid = layoutDocument(doc, QStringLiteral("Arial"));
            layoutNs += timer.nsecsElapsed();
            timer.start();
            QString error;
            // Every document overwrites the same PDF path, so the disk holds one file however many
            // rounds run.
            if (!renderToPdf(laid, pdf, &error)) {
                std::fprintf(stderr, "render: %s\n", qPrintable(error));
                return 1;
            }
            pages += int(laid.pages.size());
            renderNs += timer.nsecsElapsed();
        }
    }
    // Each round builds one slip and one order ticket. For example, COUNT 1000 gives 2000 tickets,
    // and 4 s of build time prints 500 tickets/s.
    const int tickets = 2 * count;
    const double buildS = buildNs / 1e9, layoutS = layoutNs / 1e9, renderS = renderNs / 1e9;
    std::printf("tickets: %d (%d station slips, %d order tickets), %d pages\n", tickets, count, count, pages);
    std::printf("build (rows read, numbers drawn, operations): %.2f s, %.0f tickets/s\n", buildS, tickets / buildS);
    std::printf("layout (positions, wrapping, font metrics):    %.2f s, %.0f tickets/s\n", layoutS, tickets / layoutS);
    std::printf("render to PDF (painting, font embedding):      %.2f s, %.0f tickets/s\n", renderS, tickets / renderS);
    std::printf("overall:                                       %.0f tickets/s\n", tickets / (buildS + layoutS + renderS));
    std::printf("peak memory: %.1f MiB\n", peakRssKb() / 1024.0);
    return 0;
}
