#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <mutex>

#include "platform/platform.h"

// Platform services for tests: a clock that moves only when told, and a launcher and a
// shutdown command that record what they were asked to do. All are thread-safe.

class FakeClock final : public tcpsrv::platform::Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 1, 2), QTime(9, 0)));
    QDateTime now() const override;
    void set(const QDateTime& time);
    void advanceSeconds(qint64 seconds);
    void advanceMSecs(qint64 msecs);

private:
    mutable std::mutex mutex_;
    QDateTime now_;
};

class RecordingLauncher final : public tcpsrv::platform::ProgramLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                       QString* error) override;
    bool open(const QString& path, QString* error) override;

    // A non-empty text makes every later call fail with it.
    void failWith(const QString& error);
    QList<Start> starts() const;
    QStringList opened() const;

private:
    mutable std::mutex mutex_;
    QString failure_;
    QList<Start> starts_;
    QStringList opened_;
};

class RecordingShutdown final : public tcpsrv::platform::ShutdownCommand {
public:
    bool run(tcpsrv::platform::ShutdownKind kind, QString* error) override;
    void failWith(const QString& error);
    QList<tcpsrv::platform::ShutdownKind> runs() const;

private:
    mutable std::mutex mutex_;
    QString failure_;
    QList<tcpsrv::platform::ShutdownKind> runs_;
};
