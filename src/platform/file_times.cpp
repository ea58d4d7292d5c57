/*
 * Reads a file's creation, modification and access times through the FileTimesReader interface,
 * and systemFileTimes() hands out a shared instance. On Linux it calls statx directly and converts
 * each timestamp to a local QDateTime at millisecond precision. Elsewhere it uses QFileInfo. Both
 * paths use the metadata change time when no birth time is known. On failure they fill `error`
 * with the path and return false.
 */
#include <QFileInfo>

#include "platform/system_services.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#endif

namespace tcpsrv::platform {
namespace {

#ifdef Q_OS_LINUX
QDateTime localTime(const statx_timestamp& t) {
    // Nanoseconds are cut, not rounded: tv_sec 10 and tv_nsec 999999999 give 10999 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000);
}
#endif

class SystemFileTimes final : public FileTimesReader {
public:
    bool read(const QString& localPath, FileTimes* times, QString* error) const override {
#ifdef Q_OS_LINUX
        struct statx st {};
        const QByteArray path = QFile::encodeName(localPath);
        // Flags 0 follow symbolic links; stx_mask tells which requested fields the file system
        // actually filled.
        if (statx(AT_FDCWD, path.constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
            *error = QStringLiteral("%1: %2").arg(localPath, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // Not every file system keeps the birth time; the change time is the nearest it has.
        times->created = localTime((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime);
        times->modified = localTime(st.stx_mtime);
        times->accessed = localTime(st.stx_atime);
        return true;
#else
        const QFileInfo info(localPath);
        if (!info.exists()) {
            *error = QStringLiteral("%1: no such file").arg(localPath);
            return false;
        }
        // Same fallback rule as the statx path.
        times->created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
        times->modified = info.lastModified();
        times->accessed = info.lastRead();
        return true;
#endif
    }
};

}  // namespace

std::shared_ptr<FileTimesReader> systemFileTimes() { return std::make_shared<SystemFileTimes>(); }

}  // namespace tcpsrv::platform
