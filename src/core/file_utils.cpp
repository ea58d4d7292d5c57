/*
 * Path and name helpers, existence checks, owner-only creation of files and folders, durable file
 * replacement, and the Failure values that report what went wrong. replaceFileDurably writes a
 * temporary file through writeAllBytes, syncs its data and renames it over the target, and the
 * caller then calls syncFolderOf so the rename itself is durable. fileFailure reads a Qt file
 * device's error, and systemFailure reads errno, so it belongs right after the failing call.
 */
#include "core/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/failure.h"
#include "platform/login_name.h"

namespace tcpsrv {

namespace {
// The system calls behind these names fill a 255-character buffer.
constexpr int kNameBufferChars = 255;

// Keeps the text before the first NUL, then at most 255 characters: "host\0xx" gives "host".
QString cutAtNul(QString text) {
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0) text.truncate(nul);
    return text.left(kNameBufferChars);
}
}  // namespace

QString GetPath(const QString& path) {
    // The later of the two separators wins, so "C:\a/b\c.txt" gives "C:\a/b"; with neither, both
    // indexes are -1 and the result is empty.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : path.left(cut);
}

QString GetFileExt(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "gz"; for "name." the slice starts at the end and is empty.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    // A directory of that name does not count as a file.
    return info.exists() && !info.isDir();
}

bool DirExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString GetPCName() { return cutAtNul(QSysInfo::machineHostName()); }

QString GetWinUserName() { return cutAtNul(platform::loginName()); }

bool createOwnerOnlyFile(const QString& path) {
    // An existing file keeps its mode and counts as success.
    if (QFileInfo::exists(path)) return true;
    // The permissions given to open apply only to a file it creates; if another process creates
    // the file first, the open fails but the exists check still returns true.
    QFile file(path);
    // NewOnly: a file that appears meanwhile is left as it is.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
           QFileInfo::exists(path);
}

bool makeOwnerOnlyPath(const QString& folder) {
    // Cleaning the absolute path makes the recursion end, because the parent of the root is the
    // root itself.
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(path).isDir()) return true;
    const QString parent = QFileInfo(path).absolutePath();
    // Missing parents are created first, each one owner-only.
    if (parent != path && !makeOwnerOnlyPath(parent)) return false;
    // If the folder appears meanwhile, mkdir fails but isDir still counts it as made.
    return QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
           QFileInfo(path).isDir();
}

Failure fileFailure(const QFileDevice& file) {
    const QFileInfo info(file.fileName());
    // 75 is kept for every other error, and also for an open error on a file that does exist.
    long number = 75;
    switch (file.error()) {
    case QFileDevice::PermissionsError: number = 70; break;
    case QFileDevice::OpenError:
        if (!info.absoluteDir().exists()) number = 76;
        else if (!info.exists()) number = 53;
        break;
    default: break;
    }
    return {number, file.errorString() + QStringLiteral(": ") + file.fileName()};
}

bool writeAllBytes(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A short write advances past the bytes written and loops for the rest; EINTR retries the
        // same chunk.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool syncFolderOf(const QString& path) {
    // O_DIRECTORY makes the open fail when the path is not a folder; fsync on the folder makes its
    // entries durable.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

bool replaceFileDurably(const QString& path, const QString& tempPath, const QByteArray& bytes, QString* failedPath) {
    const QByteArray temp = QFile::encodeName(tempPath);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && writeAllBytes(fd, bytes) && ::fdatasync(fd) == 0;
    // errno is saved before close and unlink can overwrite it.
    const int writeErrno = errno;
    if (fd >= 0) ::close(fd);
    if (!written) {
        if (failedPath) *failedPath = tempPath;
        ::unlink(temp.constData());
        errno = writeErrno;
        return false;
    }
    // The rename replaces path in one step; when it fails, path is left as it was and only the
    // temporary file is removed.
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        if (failedPath) *failedPath = path;
        const int renameErrno = errno;
        ::unlink(temp.constData());
        errno = renameErrno;
        return false;
    }
    return true;
}

Failure systemFailure(const QString& what) {
    // A zero errno is reported as -1.
    return Failure{errno ? long(errno) : -1, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))};
}

}  // namespace tcpsrv
