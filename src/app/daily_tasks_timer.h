#pragma once
#include <QObject>
#include <QTimer>
#include "handlers/admin/daily_tasks.h"
#include "net/runtime.h"
#include "platform/joining_thread_pool.h"

namespace tcpsrv {

// The one-second timer of the daily tasks on the event thread. The upload check runs on a
// worker of its own, so the event thread never waits for the database.
class DailyTasksTimer : public QObject {
    Q_OBJECT
public:
    explicit DailyTasksTimer(Runtime& runtime, QObject* parent = nullptr);
    // Waits for an upload check in progress.
    ~DailyTasksTimer() override;

    // Starts the tick (with the service; stopping the service does not stop it). Idempotent.
    void start();

signals:
    // Every tick: the time of day "HH:mm:ss" for the console's clock.
    void clockText(const QString& time);

private:
    void runUploadCheck(const QDate& day);

    Runtime& runtime_;
    QTimer timer_;
    platform::JoiningThreadPool checks_;
    DailyTasks tasks_;
};

}  // namespace tcpsrv
