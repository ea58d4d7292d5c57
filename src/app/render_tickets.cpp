// `tcpsrv --home DIR --render-tickets ORDERPID ORDERTIME OUTDIR`: pictures of every ticket a
// stored batch would print with the current settings (an order batch as an order prints
// it, a return batch as a return does), without a printer and without changing the
// database (numbers are drawn inside a transaction that is rolled back).
#include "app/render_tickets.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include "db/connection.h"
#include "db/db_kind.h"
#include "net/service.h"
#include "db/quoting.h"
#include "orders/business_date.h"
#include "printing/delivery_queue.h"
#include "printing/page_layout.h"
#include "printing/page_print_queue.h"
#include "printing/page_printers.h"
#include "printing/page_raw_picture.h"
#include "printing/page_renderer.h"
#include "printing/print_routes.h"

namespace tcpsrv {

namespace {

void say(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

// A file name part without the characters file systems refuse.
QString fileSafe(QString text) {
    static const QString bad = QStringLiteral("/\\:*?\"<>| ");
    for (QChar& c : text)
        if (bad.contains(c) || c.unicode() < 32)
            c = u'_';
    return text.left(80);
}

class PictureWriter {
public:
    explicit PictureWriter(const QString& folder) : dir_(folder) {}

    void write(const QString& printer, const QString& title, const std::vector<QImage>& pages) {
        std::lock_guard lock(mutex_);
        const int ticket = ++tickets_;
        for (size_t p = 0; p < pages.size(); ++p) {
            const QString name = QStringLiteral("%1-%2-%3-p%4.png")
                                     .arg(ticket, 2, 10, QLatin1Char('0'))
                                     .arg(fileSafe(printer), fileSafe(title))
                                     .arg(p + 1);
            const QString path = dir_.filePath(name);
            if (pages[p].save(path)) {
                files_ << path;
            } else {
                say(QStringLiteral("tcpsrv: cannot write ") + path);
                failed_ = true;
            }
        }
    }
    QStringList files() const { return files_; }
    bool failed() const { return failed_; }

private:
    QDir dir_;
    std::mutex mutex_;
    int tickets_ = 0;
    QStringList files_;
    bool failed_ = false;
};

// The main database as a service start opens it; `snapshot` gets what the start decides.
bool openMainDatabase(const ServerConfig& config, SettingsStore& settings, std::shared_ptr<const ServiceSnapshot>* snapshot,
                      std::unique_ptr<DbConnection>* conn) {
    QString mainString;
    Failure failure;
    if (!openServiceDatabases(config, settings, 1, snapshot, &mainString, &failure) ||
        !ConnectADO((*snapshot)->mainConnectionString, conn, &failure, (*snapshot)->drivers)) {
        say(QStringLiteral("tcpsrv: cannot open the main database: ") + failure.description);
        return false;
    }
    (*conn)->setAppLogIdentity((*snapshot)->appLog);
    return true;
}

// A batch of an item return holds the return rows (DelMark "D"); it prints what a return
// prints (take-away and pack tickets among them) instead of what an order prints.
bool isReturnBatch(DbConnection& db, const QString& orderPID, const QString& orderTime) {
    Failure failure;
    auto result = db.query(QStringLiteral("SELECT COUNT(*) FROM ORDERI WHERE OrderPID = ") + QuotStr(orderPID) +
                               QStringLiteral(" AND OrderTime = ") + QuotStr(orderTime) +
                               QStringLiteral(" AND DelMark = 'D'"),
                           &failure);
    return result && result->next() && result->text(0).toInt() > 0;
}

}  // namespace

int runRenderTickets(const ServerConfig& config, SettingsStore& settings, const QStringList& args) {
    if (args.size() != 3) {
        say(QStringLiteral("usage: tcpsrv --home DIR --render-tickets ORDERPID ORDERTIME OUTDIR"));
        return 2;
    }
    const QString orderPID = args[0], orderTime = args[1];
    if (!QDir().mkpath(args[2])) {
        say(QStringLiteral("tcpsrv: cannot create ") + args[2]);
        return 1;
    }
    std::shared_ptr<const ServiceSnapshot> snapshot;
    std::unique_ptr<DbConnection> db;
    if (!openMainDatabase(config, settings, &snapshot, &db))
        return 1;
    Failure failure;
    if (!db->begin(&failure)) {
        say(QStringLiteral("tcpsrv: ") + failure.description);
        return 1;
    }

    PictureWriter writer(args[2]);
    setAssumeAllPrintersInstalled(true);
    PagePrintQueue::instance().setDeliver([&writer](const PageJob& job, QString* error) {
        const LaidOutDocument laid = layoutDocument(job.document, job.baseFont);
        if (!laid.problems.isEmpty())
            *error = laid.problems.join(QStringLiteral("; "));
        writer.write(job.printer, laid.name.isEmpty() ? QStringLiteral("ticket") : laid.name, renderToImages(laid));
        return laid.problems.isEmpty();
    });
    setRawTicketCapture([&writer](const RawTicket& ticket) {
        writer.write(ticket.port, ticket.procedure, {rawTicketPicture(ticket.init + ticket.body)});
    });

    const QDate businessDate = orderBusinessDate(*db);
    PrintContext ctx{*db, businessDate.toString(QStringLiteral("yyyyMMdd")),
                     businessDate.toString(QStringLiteral("yyyy/MM/dd"))};
    if (isReturnBatch(*db, orderPID, orderTime))
        ItemReturn_Print(ctx, orderPID, orderTime);
    else
        printOrderBatch(ctx, orderPID, orderTime);
    PagePrintQueue::instance().waitIdle();
    DeliveryQueue::instance().waitIdle(60000);
    db->rollback(&failure);

    PagePrintQueue::instance().setDeliver({});
    setRawTicketCapture({});
    setAssumeAllPrintersInstalled(false);
    for (const QString& file : writer.files())
        std::fprintf(stdout, "%s\n", file.toLocal8Bit().constData());
    if (writer.files().isEmpty())
        say(QStringLiteral("tcpsrv: the batch %1 %2 prints no ticket with the current settings").arg(orderPID, orderTime));
    return writer.failed() ? 1 : 0;
}

}  // namespace tcpsrv
