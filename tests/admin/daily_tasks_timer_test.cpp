// The app's timer of the daily tasks: ticks on the event loop, the upload check on its worker
// against the service's main database, the reboot through the lifecycle.
#include <gtest/gtest.h>
#include "qstring_printer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "admin_harness.h"
#include "app/daily_tasks_timer.h"
#include "app/dispatch_table.h"
#include "app/server_lifecycle.h"
#include "net/service.h"
#include "db/connection.h"

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "admin_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // lives to the end of the tests
    return *QCoreApplication::instance();
}

}  // namespace

TEST(DailyTasksTimer, TicksOnTheEventLoopAndChecksOnItsWorker) {
    application();
    AdminHarness h({.checkDD = QStringLiteral("04:00"), .reboot = QStringLiteral("04:00")});
    // A main database with one store that never uploaded.
    const QString dbFile = h.home.filePath(QStringLiteral("hq.db"));
    QFile(dbFile).open(QIODevice::WriteOnly);
    const QString connection = QStringLiteral("Provider=SQLite;Data Source=") + dbFile;
    {
        std::unique_ptr<tcpsrv::DbConnection> conn;
        ASSERT_TRUE(tcpsrv::ConnectADO(connection, &conn));
        QFile schema(QStringLiteral(TCPSRV_SOURCE_DIR "/db/sqlite/schema.sql"));
        ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
        ASSERT_TRUE(conn->execute(QString::fromUtf8(schema.readAll()), nullptr, nullptr));
        ASSERT_TRUE(conn->execute(QStringLiteral("INSERT INTO Store (StoreID, ListNo) VALUES ('S1', 1)"), nullptr, nullptr));
    }
    h.runtime->setService(startedService(connection, QStringLiteral("SQLite"), dbFile));
    h.clock->set(QDateTime(QDate(2024, 3, 10), QTime(4, 0, 0)));

    QStringList clock;
    {
        tcpsrv::DailyTasksTimer timer(*h.runtime);
        QEventLoop loop;
        QObject::connect(&timer, &tcpsrv::DailyTasksTimer::clockText, &loop, [&](const QString& text) {
            clock << text;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a guard, not a measurement
        timer.start();
        timer.start();  // starting twice keeps one tick
        loop.exec();
    }  // the timer waits for its upload check

    EXPECT_EQ(clock, QStringList{QStringLiteral("04:00:00")});
    ASSERT_EQ(h.lifecycle.stops().size(), 1);
    EXPECT_EQ(h.lifecycle.stops()[0].reason, tcpsrv::StopReason::Reboot);
    std::unique_ptr<tcpsrv::DbConnection> conn;
    ASSERT_TRUE(tcpsrv::ConnectADO(connection, &conn));
    std::unique_ptr<tcpsrv::DbResult> rows = conn->query(QStringLiteral("SELECT LogMsg FROM xxAPLOG"), nullptr);
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->text(0), QStringLiteral("店別:S1-2024/03/09交易資料檔未轉入"));
}

TEST(DailyTasksTimer, RebootAndPowerOffOfOneMinuteRunTheirCommandsInThatOrder) {
    application();
    AdminHarness h({.reboot = QStringLiteral("22:00")});
    h.runtime->state().shutDownTime.set(QStringLiteral("22:00"));
    tcpsrv::Service service(*h.runtime, tcpsrv::dispatchTable());
    tcpsrv::ServerLifecycle lifecycle(*h.runtime, service, {}, {});
    h.runtime->setLifecycle(&lifecycle);
    tcpsrv::DailyTasks tasks(*h.runtime, {});
    h.clock->set(QDateTime(QDate(2024, 3, 10), QTime(22, 0, 0)));
    tasks.tick();
    // The lifecycle carries out its stops on the event thread.
    QCoreApplication::processEvents();
    using tcpsrv::platform::ShutdownKind;
    EXPECT_EQ(h.shutdown->runs(), (QList<ShutdownKind>{ShutdownKind::Reboot, ShutdownKind::PowerOff}));
    h.runtime->setLifecycle(nullptr);
}
