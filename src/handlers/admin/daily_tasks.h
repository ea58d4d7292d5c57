#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include "net/runtime.h"

namespace tcpsrv {

// The daily tasks of one minute ("HH:mm"), in the order they run: the upload check, the
// restart, the reboot and the power-off. An empty configured time switches its task off.
struct DueTasks {
    bool uploadCheck = false;
    bool restart = false;
    bool reboot = false;
    bool powerOff = false;
};
DueTasks tasksDueAt(const QString& hhmm, const ServerConfig& config, const QString& shutDownTime);

// The one-second tick of the daily tasks. The tasks of a minute run once, in the first tick
// that falls in that minute, so a tick that comes late (the event thread was busy at second 0)
// still runs them; a minute already in progress when the scheduler starts is left alone,
// unless the first tick falls in its second 0. Nothing runs before the service has started.
class DailyTasks {
public:
    // `startUploadCheck` is handed the day to check (yesterday); it may run the check elsewhere.
    DailyTasks(Runtime& runtime, std::function<void(const QDate& day)> startUploadCheck);

    // One tick; returns the time of day for the console's clock, "HH:mm:ss".
    QString tick();

private:
    void runTasks(const QDateTime& now);

    Runtime& runtime_;
    std::function<void(const QDate&)> startUploadCheck_;
    QDateTime handledMinute_;
};

}  // namespace tcpsrv
