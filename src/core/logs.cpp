#include "core/logs.h"

#include <QCoreApplication>
#include <QFile>
#include <mutex>

#include "core/console.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/text_codec.h"

namespace tcpsrv {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Log files are opened, appended to and closed for every entry; writers take turns.
std::mutex& appendMutex() {
    static std::mutex mutex;
    return mutex;
}

bool appendToFile(const QString& path, const QByteArray& bytes, Failure* failure) {
    std::lock_guard lock(appendMutex());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size()) return true;
    if (failure) *failure = fileFailure(file);
    return false;
}

QString applicationTitle() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? globals().baseName : name;
}

}  // namespace

QString errorTimestampLine(const QDateTime& time) {
    return QStringLiteral("**記錄時間 - ") + time.toString(QStringLiteral("yy/MM/dd, H:mm:ss")) + QLatin1Char(' ') + kCrLf;
}

QString errorBlockBody(const QString& procedure, const Failure& failure) {
    // A number that is zero or positive leaves a space where a minus sign would stand.
    const QString number = (failure.number >= 0 ? QStringLiteral(" ") : QString()) + QString::number(failure.number);
    return QStringLiteral("處理程序: (") + procedure + QLatin1Char(')') + kCrLf +
           QStringLiteral("執行錯誤, 代碼: ") + number + kCrLf +
           QStringLiteral("訊息: ") + kCrLf +
           QStringLiteral("     ") + failure.description + kCrLf + kCrLf;
}

QString activityLine(const QDateTime& time, const QString& text) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" => ") + text + kCrLf;
}

void ErrLog(const QString& procedure, const Failure& failure) {
    const QString& file = globals().ErrFile;
    if (file.isEmpty()) return;
    // A failing error log loses the entry and nothing else happens.
    appendToFile(file, encodeBig5(errorTimestampLine(QDateTime::currentDateTime()) + errorBlockBody(procedure, failure)),
                 nullptr);
}

void ErrLogBox(const QString& procedure, const Failure& failure) {
    console().beep();
    ErrLog(procedure, failure);
    console().notice(applicationTitle(), errorBlockBody(procedure, failure));
}

void WriteLog(const QString& text, const QString& file) {
    const QString& path = file.isEmpty() ? globals().LogFile : file;
    if (path.isEmpty()) return;
    Failure failure;
    if (!appendToFile(path, encodeBig5(activityLine(QDateTime::currentDateTime(), text)), &failure))
        ErrLog(QStringLiteral("WriteLog"), failure);
}

void WriteFGLog(const QString& kind, const QString& text) { console().logRow(kind, text); }

void DispElaMsg(const QString& text, int beeps) {
    // The status line's 0.2 s pause is left out: it would hold up the thread serving requests.
    console().setStatus(text, beeps);
}

}  // namespace tcpsrv
