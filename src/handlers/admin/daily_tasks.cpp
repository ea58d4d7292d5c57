#include "handlers/admin/daily_tasks.h"

#include "core/logs.h"

namespace tcpsrv {
namespace {

const QString kProc = QStringLiteral("fmTCPSrv_Timer1_Timer");

bool isAt(const QString& configured, const QString& hhmm) {
    const QString time = configured.trimmed();
    return !time.isEmpty() && time == hhmm;
}

}  // namespace

DueTasks tasksDueAt(const QString& hhmm, const ServerConfig& config, const QString& shutDownTime) {
    return DueTasks{isAt(config.checkDDTime, hhmm), isAt(config.reStartTime, hhmm), isAt(config.rebootTime, hhmm),
                    isAt(shutDownTime, hhmm)};
}

DailyTasks::DailyTasks(Runtime& runtime, std::function<void(const QDate&)> startUploadCheck)
    : runtime_(runtime), startUploadCheck_(std::move(startUploadCheck)) {}

QString DailyTasks::tick() {
    const QDateTime now = runtime_.platform().clock->now();
    const QTime time = now.time();
    const QDateTime minute(now.date(), QTime(time.hour(), time.minute()));
    if (minute != handledMinute_) {
        const bool firstTick = !handledMinute_.isValid();
        handledMinute_ = minute;
        const std::shared_ptr<const ServiceSnapshot> service = runtime_.service();
        const bool serviceStarted = service && !service->mainConnectionString.isEmpty();
        if (serviceStarted && (!firstTick || time.second() == 0)) runTasks(now);
    }
    return now.toString(QStringLiteral("HH:mm:ss"));
}

void DailyTasks::runTasks(const QDateTime& now) {
    const DueTasks due = tasksDueAt(now.toString(QStringLiteral("HH:mm")), *runtime_.config(), runtime_.state().shutDownTime.get());
    if (due.uploadCheck && startUploadCheck_) startUploadCheck_(now.date().addDays(-1));
    if (!due.restart && !due.reboot && !due.powerOff) return;
    Lifecycle* lifecycle = runtime_.lifecycle();
    if (!lifecycle) {
        ErrLogBox(kProc, Failure{-1, QStringLiteral("no lifecycle for the daily restart, reboot or power-off")});
        return;
    }
    if (due.restart) {
        // The program ends there: no reboot or power-off of the same minute.
        WriteLog(QStringLiteral("daily restart"));
        lifecycle->stop(StopReason::ScheduledRestart);
        return;
    }
    // Both in one minute: the reboot is asked for first.
    if (due.reboot) {
        WriteLog(QStringLiteral("daily reboot"));
        lifecycle->stop(StopReason::Reboot);
    }
    if (due.powerOff) {
        WriteLog(QStringLiteral("daily power-off"));
        lifecycle->stop(StopReason::PowerOff);
    }
}

}  // namespace tcpsrv
