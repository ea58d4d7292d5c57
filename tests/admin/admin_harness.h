#pragma once
// Admin handlers and the daily tasks in process: a runtime with a fake clock, a recording
// launcher and lifecycle, a client drive C: on a temporary folder, and a reply sink that
// keeps what a handler sent.
#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <mutex>

#include "core/console.h"
#include "core/lifecycle.h"
#include "core/server_config.h"
#include "core/settings_store.h"
#include "db/db_session.h"
#include "fake_platform.h"
#include "net/request_context.h"
#include "net/runtime.h"

class RecordingLifecycle final : public tcpsrv::Lifecycle {
public:
    struct Stop {
        tcpsrv::StopReason reason;
        QDateTime at;
    };
    explicit RecordingLifecycle(std::shared_ptr<FakeClock> clock) : clock_(std::move(clock)) {}
    void stop(tcpsrv::StopReason reason) override {
        std::lock_guard lock(mutex_);
        stops_ << Stop{reason, clock_->now()};
    }
    QList<Stop> stops() const {
        std::lock_guard lock(mutex_);
        return stops_;
    }

private:
    std::shared_ptr<FakeClock> clock_;
    mutable std::mutex mutex_;
    QList<Stop> stops_;
};

// Reads file times through a test's function.
class ScriptedFileTimes final : public tcpsrv::platform::FileTimesReader {
public:
    std::function<bool(const QString&, tcpsrv::platform::FileTimes*, QString*)> read_;
    bool read(const QString& path, tcpsrv::platform::FileTimes* times, QString* error) const override {
        return read_(path, times, error);
    }
};

// The daily-task times of the INI file.
struct DailyTimes {
    QString checkDD = {};
    QString checkDDType = {};
    QString reStart = {};
    QString reboot = {};
};

// A service snapshot of a started service on the given main database.
std::shared_ptr<const tcpsrv::ServiceSnapshot> startedService(const QString& connection, const QString& provider,
                                                              const QString& dataSource);

struct AdminHarness {
    using Times = DailyTimes;
    explicit AdminHarness(const Times& times = {});

    // Runs a handler as the dispatcher would; `sent` gets its reply, decoded.
    bool call(tcpsrv::RequestHandler handler, const QString& body, QString* result);

    QString local(const QString& pathOnC) const { return drive.path() + QLatin1Char('/') + pathOnC; }

    QTemporaryDir drive;
    QTemporaryDir home;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<ScriptedFileTimes> fileTimes = std::make_shared<ScriptedFileTimes>();
    std::shared_ptr<RecordingShutdown> shutdown = std::make_shared<RecordingShutdown>();
    tcpsrv::Console console;
    tcpsrv::SettingsStore settings;
    std::unique_ptr<tcpsrv::Runtime> runtime;
    RecordingLifecycle lifecycle{clock};
    tcpsrv::DbSession db;
    QString sent;
};
