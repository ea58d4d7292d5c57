// `tcpsrv --home DIR --render-tickets ORDERPID ORDERTIME OUTDIR`: pictures of every ticket a
// stored batch would print with the current settings (an order batch as an order prints
// it, a return batch as a return does), without a printer and without changing the
// database (numbers are drawn inside a transaction that is rolled back).
#include "app/render_tickets.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <memory>
#include "db/connection.h"
#include "db/db_kind.h"
#include "db/embedded_database.h"
#include "db/quoting.h"
#include "net/runtime.h"
#include "orders/business_date.h"
#include "printing/print_forms.h"
#include "printing/print_routes.h"
#include "printing/render_sink.h"

namespace tcpsrv {

namespace {

void say(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

bool openMainDatabase(const ServerConfig& config, std::unique_ptr<DbConnection>* conn) {
    QString connection = config.gcnt;
    if (connection.isEmpty()) {
        Failure failure;
        const QString scripts = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("db"));
        if (!ensureEmbeddedDatabase(QDir(config.programFolder).filePath(QStringLiteral("data/tcpsrv.db")), scripts,
                                    &failure)) {
            say(QStringLiteral("tcpsrv: ") + failure.description);
            return false;
        }
        connection = embeddedDatabaseConnectionString(config.programFolder);
    }
    Failure failure;
    const OdbcDrivers drivers{config.odbcDriverSqlServer, config.odbcDriverJet, config.odbcDriverOracle};
    if (!ConnectADO(connection, conn, &failure, drivers)) {
        say(QStringLiteral("tcpsrv: cannot open the main database: ") + failure.description);
        return false;
    }
    (*conn)->setAppLogIdentity(AppLogIdentity{config.curUserID, config.curPCName, config.baseName});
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

int runRenderTickets(Runtime& runtime, const QStringList& args) {
    if (args.size() != 3) {
        say(QStringLiteral("usage: tcpsrv --home DIR --render-tickets ORDERPID ORDERTIME OUTDIR"));
        return 2;
    }
    const QString orderPID = args[0], orderTime = args[1];
    if (!QDir().mkpath(args[2])) {
        say(QStringLiteral("tcpsrv: cannot create ") + args[2]);
        return 1;
    }
    const std::shared_ptr<const ServerConfig> config = runtime.config();
    std::unique_ptr<DbConnection> db;
    if (!openMainDatabase(*config, &db))
        return 1;
    Failure failure;
    if (!db->begin(&failure)) {
        say(QStringLiteral("tcpsrv: ") + failure.description);
        return 1;
    }

    const QDateTime now = runtime.platform().clock->now();
    const QDate businessDate = orderBusinessDate(*db, now.date());
    const ServiceSnapshot service{.kind = kindOf(*db)};
    PrintForms forms;
    RenderSink sink(args[2]);
    PrintContext ctx{*db,
                     *config,
                     service,
                     runtime.state(),
                     runtime.console(),
                     runtime.settings(),
                     forms,
                     sink,
                     businessDate.toString(QStringLiteral("yyyyMMdd")),
                     businessDate.toString(QStringLiteral("yyyy/MM/dd")),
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
