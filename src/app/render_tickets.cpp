// `tcpsrv --home DIR --render-tickets ORDERPID ORDERTIME OUTDIR [--layout-text]`: pictures of
// every ticket a stored batch would print with the current settings (an order batch as an
// order prints it, a return batch as a return does), without a printer and without changing
// the database (numbers are drawn inside a transaction that is rolled back). The service
// values come from the same start a running service makes (PrintOrderNoAmt, OPDATE as the
// printed business date). With --layout-text every picture gets the text of its laid-out
// items beside it.
#include "app/render_tickets.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <memory>
#include "core/console.h"
#include "core/server_state.h"
#include "db/connection.h"
#include "db/quoting.h"
#include "net/service.h"
#include "orders/business_date.h"
#include "platform/system_services.h"
#include "printing/font_check.h"
#include "printing/print_forms.h"
#include "printing/print_routes.h"
#include "printing/render_sink.h"

namespace tcpsrv {

namespace {

void say(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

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
    const bool layoutText = args.size() == 4 && args[3] == QLatin1String("--layout-text");
    if (args.size() != 3 && !layoutText) {
        say(QStringLiteral("usage: tcpsrv --home DIR --render-tickets ORDERPID ORDERTIME OUTDIR [--layout-text]"));
        return 2;
    }
    // Pictures without a Chinese font show boxes where the characters belong.
    if (!chineseFontInstalled())
        say(QStringLiteral("tcpsrv: warning: ") + missingChineseFontText() + QStringLiteral(" (") + missingChineseFontHint() +
            QLatin1Char(')'));
    const QString orderPID = args[0], orderTime = args[1];
    if (!QDir().mkpath(args[2])) {
        say(QStringLiteral("tcpsrv: cannot create ") + args[2]);
        return 1;
    }
    std::shared_ptr<const ServiceSnapshot> service;
    std::unique_ptr<DbConnection> db;
    if (!openMainDatabase(config, settings, &service, &db))
        return 1;
    Failure failure;
    if (!db->begin(&failure)) {
        say(QStringLiteral("tcpsrv: ") + failure.description);
        return 1;
    }

    // A render has no console and no running server: its notices and status go nowhere.
    const QDateTime now = platform::systemClock()->now();
    const QDate businessDate = orderBusinessDate(*db, now.date());
    ServerState state;
    Console console;
    PrintForms forms;
    RenderSink sink(args[2], layoutText);
    PrintContext ctx{*db,
                     config,
                     *service,
                     state,
                     console,
                     settings,
                     forms,
                     sink,
                     businessDate.toString(QStringLiteral("yyyyMMdd")),
                     // what an order request prints: the service's OPDATE
                     service->curOpDate.isEmpty() ? businessDate.toString(QStringLiteral("yyyy/MM/dd")) : service->curOpDate,
                     now};
    if (isReturnBatch(*db, orderPID, orderTime))
        printReturnBatch(ctx, orderPID, orderTime);
    else
        printOrderBatch(ctx, orderPID, orderTime);
    db->rollback(&failure);

    for (const QString& file : sink.files())
        std::fprintf(stdout, "%s\n", file.toLocal8Bit().constData());
    if (sink.files().isEmpty())
        say(QStringLiteral("tcpsrv: the batch %1 %2 prints no ticket with the current settings").arg(orderPID, orderTime));
    return sink.failed() ? 1 : 0;
}

}  // namespace tcpsrv
