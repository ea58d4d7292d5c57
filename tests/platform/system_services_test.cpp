/*
 * Runs the launcher, shutdown and file-times services from system_services against real processes,
 * commands and files in temporary folders. Detached programs are awaited by polling for a file
 * they write. A scoped PATH override takes xdg-open out of reach to test the failure of the open
 * action. Shutdown runs configured command lines, one succeeding and one exiting with status 3.
 * File times are set through QFile and then read back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/system_services.h"
#include "qstring_printer.h"

using namespace tcpsrv::platform;

namespace {

// The detached program writes its file on its own schedule.
bool waitForFile(const QString& path) {
    // Polls every 20 ms, for at most 20 s, and then reports whether the file is there.
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < 20000) QThread::msleep(20);
    return QFile::exists(path);
}

// Replaces PATH for one scope and puts the saved value back in the destructor.
class PathOverride {
public:
    explicit PathOverride(const QByteArray& path) : saved_(qgetenv("PATH")) { qputenv("PATH", path); }
    ~PathOverride() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

}  // namespace

TEST(ProgramLauncher, StartsDetachedInTheWorkingFolder) {
    QTemporaryDir dir;
    QString error;
    // Writing to a temporary name and then renaming makes where.txt appear only once it is
    // complete, so the reader never sees it half written.
    ASSERT_TRUE(systemLauncher()->startDetached(QStringLiteral("/bin/sh"),
                                               {QStringLiteral("-c"), QStringLiteral("pwd > where.txt.tmp && mv where.txt.tmp where.txt")},
                                               dir.path(), &error))
        << error.toStdString();
    ASSERT_TRUE(waitForFile(dir.filePath(QStringLiteral("where.txt"))));
    QFile file(dir.filePath(QStringLiteral("where.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both sides are made canonical because the temporary folder's path may run through symbolic
    // links.
    EXPECT_EQ(QDir(QString::fromLocal8Bit(file.readAll()).trimmed()).canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST(ProgramLauncher, FailuresSayWhatCouldNotStart) {
    QTemporaryDir dir;
    const auto launcher = systemLauncher();
    QString error;
    // An empty working folder is passed here; the failure comes from the missing program, and the
    // message names it.
    EXPECT_FALSE(launcher->startDetached(dir.filePath(QStringLiteral("missing.exe")), {}, QString(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.exe"))) << error.toStdString();

    error.clear();
    EXPECT_FALSE(launcher->open(dir.filePath(QStringLiteral("missing.doc")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.doc"))) << error.toStdString();

    // A document that exists, on a machine without the desktop's open action.
    QFile doc(dir.filePath(QStringLiteral("menu.txt")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    // With PATH holding only the temporary folder, xdg-open cannot be found, and the error names
    // it.
    PathOverride path(QFile::encodeName(dir.path()));
    error.clear();
    EXPECT_FALSE(launcher->open(doc.fileName(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("xdg-open"))) << error.toStdString();
}

TEST(ShutdownCommand, RunsTheConfiguredCommandAndReportsFailure) {
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("rebooted"));
    // Quotes group an argument; the reboot command writes its marker, power-off fails.
    const auto shutdown = systemShutdown(QStringLiteral("/bin/sh -c \"echo reboot > %1\"").arg(marker),
                                         QStringLiteral("/bin/sh -c \"echo no permission >&2; exit 3\""));
    QString error;
    // The reboot line runs through /bin/sh, and its quoted script writes the marker.
    EXPECT_TRUE(shutdown->run(ShutdownKind::Reboot, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(marker));

    // The power-off line writes to stderr and exits 3. The error carries both the exit status and
    // that stderr text.
    EXPECT_FALSE(shutdown->run(ShutdownKind::PowerOff, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("exit status 3"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("no permission"))) << error.toStdString();

    // A command path that does not exist fails, and the message names it. The empty power-off
    // command is never run.
    const auto missing = systemShutdown(dir.filePath(QStringLiteral("no-such-command")), QString());
    error.clear();
    EXPECT_FALSE(missing->run(ShutdownKind::Reboot, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no-such-command"))) << error.toStdString();
}

TEST(FileTimes, ReadsTheThreeTimesInLocalTime) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const QDateTime modified(QDate(2023, 5, 6), QTime(7, 8, 9));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The file is reopened so that the modification time and the access time one day later can be
    // set on it.
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    ASSERT_TRUE(file.setFileTime(modified.addDays(1), QFileDevice::FileAccessTime));
    file.close();

    FileTimes times;
    QString error;
    ASSERT_TRUE(systemFileTimes()->read(path, &times, &error)) << error.toStdString();
    EXPECT_EQ(times.modified, modified);
    EXPECT_EQ(times.accessed, modified.addDays(1));
    // Times come back in local time, so they compare equal to the local QDateTime that was set.
    EXPECT_EQ(times.modified.timeSpec(), Qt::LocalTime);
    // Birth or change time: both are "now", after the set modification time.
    EXPECT_TRUE(times.created.isValid());
    // Creation (or change) time is when the file was written, which is later than both times set
    // in the past.
    EXPECT_GT(times.created, modified.addDays(1));

    // A missing file fails, and the message names it.
    EXPECT_FALSE(systemFileTimes()->read(dir.filePath(QStringLiteral("gone.txt")), &times, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone.txt"))) << error.toStdString();
}
