/*
 * Runs a one-second QTimer on the event thread. Each tick advances DailyTasks and emits its clock
 * text; when DailyTasks calls back with a day, the upload check for that day is queued on a
 * one-thread pool. The destructor stops the tick first and then waits for a running check.
 */
#include "app/daily_tasks_timer.h"

#include "core/logs.h"
#include "db/db_session.h"
#include "handlers/admin/upload_check.h"

namespace tcpsrv {
namespace {

const QString kProc = QStringLiteral("fmTCPSrv_Timer1_Timer");
constexpr int kTickMs = 1000;

}  // namespace

DailyTasksTimer::DailyTasksTimer(Runtime& runtime, QObject* parent)
    : QObject(parent), runtime_(runtime), tasks_(runtime, [this](const QDate& day) { runUploadCheck(day); }) {
    // One thread means checks for successive days run one after another, never at the same time.
    checks_.setMaxThreadCount(1);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { emit clockText(tasks_.tick()); });
}

DailyTasksTimer::~DailyTasksTimer() {
    timer_.stop();
    // Waiting here keeps a queued check from using runtime_ after this object is gone.
    checks_.waitForDone();
}

void DailyTasksTimer::start() {
    if (!timer_.isActive()) timer_.start();
}

void DailyTasksTimer::runUploadCheck(const QDate& day) {
    checks_.start([this, day] {
        const std::shared_ptr<const ServerConfig> config = runtime_.config();
        DbSession& session = DbSession::current().use(runtime_.service());
        Failure failure;
        DbConnection* conn = session.main(&failure);
        // Stale locks are included only when the trimmed check type is PXN.
        const bool lockStale = config->checkDDType.trimmed() == QLatin1String("PXN");
        if (!conn || !checkStoreUploads(*conn, day, lockStale, config->baseName, &failure)) ErrLogBox(kProc, failure);
    });
}

}  // namespace tcpsrv
