/*
 * Holds the checks that can stop a start before the server is built, plus endAtStart to report the
 * stop. Each check returns an empty string when all is well, else one line saying what is wrong.
 * The caller chooses a status and passes that line to endAtStart. iniEncodingWarning is only a
 * warning and does not end anything by itself.
 */
#include "app/startup_checks.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include "core/file_utils.h"
#include "core/ini_file.h"

namespace tcpsrv {

QString programFolderProblem(const QString& programFolder) {
    if (!makeOwnerOnlyPath(programFolder))
        return QStringLiteral("the program folder %1 cannot be created").arg(programFolder);
    // A real file tells: the folder's mode bits say nothing to root or on a read-only mount.
    QTemporaryFile probe(QDir(programFolder).filePath(QStringLiteral(".tcpsrv-write-test-XXXXXX")));
    // The probe file is removed again when `probe` leaves scope, so the check leaves nothing in
    // the folder.
    if (!probe.open())
        return QStringLiteral("the program folder %1 is not writable (%2)").arg(programFolder, probe.errorString());
    return QString();
}

QString installFolderProblem(const QString& installFolder) {
    const QDir folder(installFolder);
    // Both problems are collected so that one message names them all. With both missing the text
    // reads "... and ... are missing".
    QStringList missing;
    if (!QFileInfo(folder.filePath(QStringLiteral("db"))).isDir())
        missing << QStringLiteral("the database scripts folder ") + folder.filePath(QStringLiteral("db"));
    if (!QFileInfo(folder.filePath(QStringLiteral("tcpsrv.defaults"))).isFile())
        missing << QStringLiteral("the defaults file ") + folder.filePath(QStringLiteral("tcpsrv.defaults"));
    if (missing.isEmpty()) return QString();
    return missing.join(QStringLiteral(" and ")) + (missing.size() > 1 ? QStringLiteral(" are") : QStringLiteral(" is")) +
           QStringLiteral(" missing: the installation is incomplete (install with cmake --install or the .deb)");
}

QString lockProblem(const QLockFile& lock, const QString& programFolder, const QString& job) {
    // Any error other than another holder is reported as an unwritable lock file.
    if (lock.error() != QLockFile::LockFailedError)
        return QStringLiteral("the lock file of the program folder %1 cannot be written").arg(programFolder);
    qint64 pid = 0;
    QString host, application;
    // The holder's process id is added only when the lock file's information can be read.
    const QString holder = lock.getLockInfo(&pid, &host, &application) ? QStringLiteral(" (process %1)").arg(pid) : QString();
    const QString running = QStringLiteral("another tcpsrv is running on the program folder ") + programFolder + holder;
    // For example, job "--init-database" ends the line with ": --init-database needs it stopped".
    return job.isEmpty() ? running : running + QStringLiteral(": ") + job + QStringLiteral(" needs it stopped");
}

QString iniEncodingWarning(const QString& iniFile) {
    const IniEncoding encoding = iniFileEncoding(iniFile);
    // A Big5 file gets no warning; any other result means UTF-8, with or without a byte-order
    // mark.
    if (encoding == IniEncoding::Big5) return QString();
    return QFileInfo(iniFile).fileName() + QStringLiteral(" is saved in UTF-8") +
           (encoding == IniEncoding::Utf8WithBom ? QStringLiteral(" (with a byte-order mark)") : QString()) +
           QStringLiteral(": read as UTF-8 and kept in UTF-8 when the program writes it (the usual encoding is Big5)");
}

int endAtStart(int status, const QString& text) {
    // Written as UTF-8 bytes with fwrite and flushed, so the line is out before main returns the
    // status.
    const QByteArray line = QStringLiteral("tcpsrv: error: %1\n").arg(text).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    return status;
}

}  // namespace tcpsrv
