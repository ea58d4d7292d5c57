/*
 * Supplies the two Clock implementations behind systemClock() and fileClock(). One returns the
 * current local time; the other reads a time from a file on every call and falls back to the
 * current time.
 */
#include "platform/system_services.h"

#include <QFile>

namespace tcpsrv::platform {
namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FileClock final : public Clock {
public:
    explicit FileClock(QString path) : path_(std::move(path)) {}
    QDateTime now() const override {
        QFile file(path_);
        if (file.open(QIODevice::ReadOnly)) {
            // The whole file is read on each call, so an edit takes effect at once. Surrounding
            // whitespace such as a trailing newline is trimmed before the exact-format parse.
            const QDateTime set = QDateTime::fromString(QString::fromLatin1(file.readAll().trimmed()),
                                                        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (set.isValid()) return set;
        }
        return QDateTime::currentDateTime();
    }

private:
    QString path_;
};

}  // namespace

std::shared_ptr<Clock> systemClock() { return std::make_shared<SystemClock>(); }
std::shared_ptr<Clock> fileClock(const QString& path) { return std::make_shared<FileClock>(path); }

}  // namespace tcpsrv::platform
