// The daily tasks on a fake clock: a whole day of ticks runs in milliseconds; the upload check
// on SQLite and PostgreSQL.
#include <gtest/gtest.h>
#include "qstring_printer.h"

#include <QCoreApplication>
#include <QFile>

#include "admin_harness.h"
#include "db/connection.h"
#include "db/quoting.h"
#include "handlers/admin/daily_tasks.h"
#include "handlers/admin/upload_check.h"
#include "query/query_server.h"

using tcpsrv::DailyTasks;
using tcpsrv::StopReason;

namespace {

// Every tick falls on 2024/03/10, so the "yesterday" the upload check receives is 2024/03/09.
QDateTime at(int hour, int minute, int second = 0) { return QDateTime(QDate(2024, 3, 10), QTime(hour, minute, second)); }

QList<StopReason> reasons(const RecordingLifecycle& lifecycle) {
    QList<StopReason> out;
    for (const auto& stop : lifecycle.stops()) out << stop.reason;
    return out;
}

// Ticks once at each of the given times.
void tickAt(DailyTasks& tasks, FakeClock& clock, std::initializer_list<QDateTime> times) {
    // The clock is set before each tick, so each tick sees exactly the listed time.
    for (const QDateTime& time : times) {
        clock.set(time);
        tasks.tick();
    }
}

}  // namespace

// 86400 ticks, one per second from 00:00:00. The check runs once for the day before, the reboot at
// 03:00, and the power-off at 23:30.
TEST(DailyTasks, ADayOfTicksRunsEachTaskOnceAtItsMinute) {
    AdminHarness h({.checkDD = QStringLiteral("06:00"), .reboot = QStringLiteral("03:00")});
    // The power-off time comes from the runtime state, not from the INI times.
    h.runtime->state().shutDownTime.set(QStringLiteral("23:30"));
    QList<QDate> checks;
    DailyTasks tasks(*h.runtime, [&checks](const QDate& day) { checks << day; });
    h.clock->set(at(0, 0));
    QString lastClock;
    for (int second = 0; second < 24 * 3600; ++second) {
        // tick returns the clock text of the time it ran at. The last tick ran at 23:59:59, before
        // the final advance.
        lastClock = tasks.tick();
        h.clock->advanceSeconds(1);
    }
    EXPECT_EQ(lastClock, QStringLiteral("23:59:59"));
    EXPECT_EQ(checks, (QList<QDate>{QDate(2024, 3, 9)}));
    const auto stops = h.lifecycle.stops();
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops[0].reason, StopReason::Reboot);
    EXPECT_EQ(stops[0].at, at(3, 0));
    EXPECT_EQ(stops[1].reason, StopReason::PowerOff);
    EXPECT_EQ(stops[1].at, at(23, 30));
}

// The minute's first tick comes at 04:00:07, and the reboot runs then. The ticks at 04:00:08 and
// 04:00:59 fall in the same minute and do not repeat it, and 04:01:00 is another minute.
TEST(DailyTasks, ATickThatComesLateInTheMinuteStillRunsItsTasksOnce) {
    AdminHarness h({.reboot = QStringLiteral("04:00")});
    // An empty callback is enough here because no check time is set.
    DailyTasks tasks(*h.runtime, {});
    // The event thread was busy across second 0.
    tickAt(tasks, *h.clock, {at(3, 59, 58), at(4, 0, 7), at(4, 0, 8), at(4, 0, 59), at(4, 1, 0)});
    ASSERT_EQ(h.lifecycle.stops().size(), 1);
    EXPECT_EQ(h.lifecycle.stops()[0].at, at(4, 0, 7));
}

TEST(DailyTasks, AMinuteInProgressAtStartIsLeftAlone) {
    AdminHarness h({.reboot = QStringLiteral("04:00")});
    {
        // This instance's first tick is at 04:00:30, in a minute already under way. Neither that
        // tick nor the one at 04:00:31 runs the reboot.
        DailyTasks tasks(*h.runtime, {});
        tickAt(tasks, *h.clock, {at(4, 0, 30), at(4, 0, 31)});
    }
    EXPECT_TRUE(h.lifecycle.stops().isEmpty());
    // Started exactly at second 0, the minute is its own.
    DailyTasks tasks(*h.runtime, {});
    tickAt(tasks, *h.clock, {at(4, 0, 0)});
    EXPECT_EQ(reasons(h.lifecycle), (QList<StopReason>{StopReason::Reboot}));
}

TEST(DailyTasks, TasksOfOneMinuteRunInOrder) {
    struct Case {
        AdminHarness::Times times;
        QString powerOff;
        QList<StopReason> stops;
    };
    const Case cases[] = {
        // Reboot and power-off in one minute: the reboot is asked for first.
        {{.reboot = QStringLiteral("22:00")}, QStringLiteral("22:00"), {StopReason::Reboot, StopReason::PowerOff}},
        // The restart ends the program: nothing else of that minute runs.
        {{.reStart = QStringLiteral("22:00"), .reboot = QStringLiteral("22:00")}, QStringLiteral("22:00"), {StopReason::ScheduledRestart}},
        {{.reStart = QStringLiteral("22:00")}, QString(), {StopReason::ScheduledRestart}},
        // Empty times switch their tasks off, also at midnight; other minutes do nothing.
        {{}, QString(), {}},
        {{.reStart = QStringLiteral("22:01")}, QStringLiteral("2200"), {}},
    };
    // Each case gets its own harness, so stops from one case never show up in another.
    for (const Case& c : cases) {
        AdminHarness h(c.times);
        h.runtime->state().shutDownTime.set(c.powerOff);
        DailyTasks tasks(*h.runtime, {});
        // The midnight tick of the next day checks that empty times do not fire at 00:00. In the
        // last case neither the restart at 22:01 nor the power-off text "2200" matches the 22:00
        // tick, and no stop is expected.
        tickAt(tasks, *h.clock, {at(21, 59, 59), at(22, 0, 0), QDateTime(QDate(2024, 3, 11), QTime(0, 0))});
        EXPECT_EQ(reasons(h.lifecycle), c.stops) << c.times.reStart.toStdString() << "/" << c.powerOff.toStdString();
    }
}

TEST(DailyTasks, NothingRunsBeforeTheServiceHasStarted) {
    AdminHarness h({.checkDD = QStringLiteral("22:00"), .reboot = QStringLiteral("22:00")});
    // An empty snapshot stands for a service that has not started. Neither the check nor the
    // reboot may run.
    h.runtime->setService(std::make_shared<const tcpsrv::ServiceSnapshot>());
    bool checked = false;
    DailyTasks tasks(*h.runtime, [&checked](const QDate&) { checked = true; });
    tickAt(tasks, *h.clock, {at(21, 59, 59), at(22, 0, 0)});
    EXPECT_FALSE(checked);
    EXPECT_TRUE(h.lifecycle.stops().isEmpty());
}

// The upload check of yesterday's data at its minute, on a fresh database of each kind.
class UploadCheckTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        QString connection;
        if (GetParam() == Backend::Postgres) {
            REQUIRE_PG(pgEnv());
            // The database name carries the process id, so test processes running side by side use
            // separate databases.
            pgName = QStringLiteral("tu%1_upload").arg(QCoreApplication::applicationPid());
            QString error;
            ASSERT_TRUE(pgEnv().recreateDatabase(pgName, {QStringLiteral(TCPSRV_SOURCE_DIR "/db/postgresql/schema.sql")}, &error))
                << error.toStdString();
            connection = pgEnv().oleDbString(pgName);
        } else {
            // An empty file is a new database.
            QFile(dir.filePath(QStringLiteral("hq.db"))).open(QIODevice::WriteOnly);
            connection = QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("hq.db"));
        }
        tcpsrv::Failure failure;
        ASSERT_TRUE(tcpsrv::ConnectADO(connection, &conn, &failure)) << failure.description.toStdString();
        if (GetParam() == Backend::Sqlite) {
            QFile schema(QStringLiteral(TCPSRV_SOURCE_DIR "/db/sqlite/schema.sql"));
            ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
            exec(QString::fromUtf8(schema.readAll()));
        }
        // Stores in listno order; yesterday is 2024/03/09. OK uploaded yesterday, S5, S4 and S3
        // last uploaded 5, 4 and 3 days before it, SN never.
        const struct { const char* id; int listNo; std::initializer_list<QDate> uploads; } stores[] = {
            {"S4", 3, {QDate(2024, 3, 5)}},
            {"OK", 1, {QDate(2024, 3, 8), QDate(2024, 3, 9)}},
            {"S5", 2, {QDate(2024, 2, 1), QDate(2024, 3, 4)}},
            {"S3", 4, {QDate(2024, 3, 6)}},
            {"SN", 5, {}},
        };
        // The date literal syntax differs by backend, so QuotDate needs the connection's kind.
        const tcpsrv::DbKind kind = tcpsrv::kindOf(*conn);
        for (const auto& store : stores) {
            const QString id = QLatin1String(store.id);
            exec(QStringLiteral("INSERT INTO Store (StoreID, StoreName, ListNo) VALUES ('%1', '%1', %2)").arg(id).arg(store.listNo));
            // Every store gets groups A, B and T1. Five stores times three groups gives the 15
            // rows the no-lock test counts.
            for (const char* group : {"A", "B", "T1"})
                exec(QStringLiteral("INSERT INTO storeright (StoreID, GrpID) VALUES ('%1', '%2')").arg(id, QLatin1String(group)));
            for (const QDate& day : store.uploads)
                exec(QStringLiteral("INSERT INTO M_CHECK (StoreID, OPDate) VALUES ('%1', %2)").arg(id, tcpsrv::QuotDate(day, kind)));
        }
    }
    void TearDown() override {
        // The connection is closed before the drop; WITH (FORCE) also ends any session still open.
        conn.reset();
        if (!pgName.isEmpty())
            pgEnv().psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(pgName));
    }

    void exec(const QString& sql) {
        tcpsrv::Failure failure;
        ASSERT_TRUE(conn->execute(sql, nullptr, &failure)) << sql.toStdString() << ": " << failure.description.toStdString();
    }
    // The first column of each row as text. A failed query records a test failure and returns an
    // empty list.
    QStringList column(const QString& sql) {
        tcpsrv::Failure failure;
        QStringList values;
        std::unique_ptr<tcpsrv::DbResult> rows = conn->query(sql, &failure);
        EXPECT_TRUE(rows) << sql.toStdString() << ": " << failure.description.toStdString();
        while (rows && rows->next()) values << rows->text(0);
        return values;
    }
    QStringList groups(const QString& store) {
        return column(QStringLiteral("SELECT GrpID FROM storeright WHERE StoreID = '%1' ORDER BY GrpID").arg(store));
    }
    // Runs the scheduler across the check minute.
    void runCheckAt0600(const QString& checkType) {
        AdminHarness h({.checkDD = QStringLiteral("06:00"), .checkDDType = checkType});
        // The callback runs the real check on this fixture's connection. It locks only when the
        // check type is "PXN".
        DailyTasks tasks(*h.runtime, [this, checkType](const QDate& day) {
            tcpsrv::Failure failure;
            EXPECT_TRUE(tcpsrv::checkStoreUploads(*conn, day, checkType == QLatin1String("PXN"), QStringLiteral("tcpsrv"), &failure))
                << failure.description.toStdString();
        });
        // The ticks at 05:59:59 and 06:00:01 surround the check minute, so the callback runs once,
        // at 06:00:00.
        tickAt(tasks, *h.clock, {at(5, 59, 59), at(6, 0, 0), at(6, 0, 1)});
    }
    QStringList logRows() {
        // ProgID, ActionID and LogMsg are joined with "|" by || concatenation, which both backends
        // accept, and ordered by RNo so the rows come in insert order.
        return column(QStringLiteral("SELECT ProgID || '|' || ActionID || '|' || LogMsg FROM xxAPLOG ORDER BY RNo"));
    }

    QTemporaryDir dir;
    QString pgName;
    std::unique_ptr<tcpsrv::DbConnection> conn;
};

// Relative to 2024/03/09: S5 last uploaded on 03/04, 5 days before, and S4 on 03/05, 4 days
// before, so both are logged and locked. S3 uploaded on 03/06, 3 days before, and is only logged.
// SN never uploaded and is only logged, and OK uploaded that day.
TEST_P(UploadCheckTest, LogsMissingUploadsAndLocksStoresSilentForMoreThanThreeDays) {
    runCheckAt0600(QStringLiteral("PXN"));
    const QString missing = QStringLiteral("tcpsrv|CheckDD|店別:%1-2024/03/09交易資料檔未轉入");
    const QString locked = QStringLiteral("tcpsrv|CheckDD|未上傳超過3天, 鎖定帳號:Delete FROM storeright Where storeid = '%1'   And left(grpid, 1) <> 'T'");
    EXPECT_EQ(logRows(), (QStringList{missing.arg(QStringLiteral("S5")), locked.arg(QStringLiteral("S5")),
                                      missing.arg(QStringLiteral("S4")), locked.arg(QStringLiteral("S4")),
                                      missing.arg(QStringLiteral("S3")), missing.arg(QStringLiteral("SN"))}));
    // Locking keeps only the groups starting with "T", so T1 survives for S5 and S4.
    const QStringList all{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("T1")};
    EXPECT_EQ(groups(QStringLiteral("S5")), QStringList{QStringLiteral("T1")});
    EXPECT_EQ(groups(QStringLiteral("S4")), QStringList{QStringLiteral("T1")});
    EXPECT_EQ(groups(QStringLiteral("S3")), all);  // exactly 3 days: logged, not locked
    EXPECT_EQ(groups(QStringLiteral("SN")), all);  // never uploaded: only logged
    EXPECT_EQ(groups(QStringLiteral("OK")), all);
}

TEST_P(UploadCheckTest, WithoutTheLockOnlyLogs) {
    runCheckAt0600(QString());
    const QString missing = QStringLiteral("tcpsrv|CheckDD|店別:%1-2024/03/09交易資料檔未轉入");
    EXPECT_EQ(logRows(), (QStringList{missing.arg(QStringLiteral("S5")), missing.arg(QStringLiteral("S4")),
                                      missing.arg(QStringLiteral("S3")), missing.arg(QStringLiteral("SN"))}));
    // Without the lock all 15 storeright rows from the setup remain.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM storeright")), QStringList{QStringLiteral("15")});
}

TEST_P(UploadCheckTest, AMissingTableIsAFailure) {
    // Without M_CHECK the check must return false and set the failure.
    exec(QStringLiteral("DROP TABLE M_CHECK"));
    tcpsrv::Failure failure;
    EXPECT_FALSE(tcpsrv::checkStoreUploads(*conn, QDate(2024, 3, 9), true, QStringLiteral("tcpsrv"), &failure));
    EXPECT_TRUE(failure.isSet());
}

QUERY_BACKENDS(UploadCheckTest);
