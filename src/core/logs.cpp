#include "core/logs.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <mutex>

#include "core/console.h"
#include "core/file_utils.h"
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
    // A new log file is for the owner only: logs show requests, orders and connection targets.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        file.write(bytes) == bytes.size())
        return true;
    if (failure) *failure = fileFailure(file);
    return false;
}

// Written once at start, before any thread that logs; read without a lock afterwards.
LogTargets& targets() {
    static LogTargets instance;
    return instance;
}

}  // namespace

void setLogTargets(const LogTargets& value) { targets() = value; }

void trimLogFile(const QString& path, qint64 limitBytes) {
    const QFileInfo info(path);
    if (info.exists() && info.isFile() && info.size() > limitBytes) QFile::remove(path);
}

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
    const QString& file = targets().errFile;
    if (file.isEmpty()) return;
    // A failing error log loses the entry and nothing else happens.
    appendToFile(file, encodeBig5(errorTimestampLine(QDateTime::currentDateTime()) + errorBlockBody(procedure, failure)),
                 nullptr);
}

void ErrLogBox(const QString& procedure, const Failure& failure) {
    ErrLog(procedure, failure);
    if (Console* console = targets().console) {
        console->beep();
        console->notice(targets().title, errorBlockBody(procedure, failure), Severity::Error);
    }
}

void WriteLog(const QString& text, const QString& file) {
    const QString& path = file.isEmpty() ? targets().logFile : file;
    if (path.isEmpty()) return;
    Failure failure;
    if (!appendToFile(path, encodeBig5(activityLine(QDateTime::currentDateTime(), text)), &failure))
        ErrLog(QStringLiteral("WriteLog"), failure);
}

void WriteFGLog(const QString& kind, const QString& text, Severity severity, const QString& reason) {
    if (Console* console = targets().console) console->logRow(kind, text, severity, reason);
}

void announce(Severity severity, const QString& kind, const QString& text, const QString& reason) {
    Console* console = targets().console;
    if (console) console->logRow(kind, text, severity, reason);
    if (console && console->echoesToStderr()) return;
    const QByteArray line =
        Console::consoleLine(Console::timeText(QDateTime::currentDateTime()), severity, kind, text, reason).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

void DispElaMsg(const QString& text, int beeps, const QString& reason) {
    // The status line's 0.2 s pause is left out: it would hold up the thread serving requests.
    if (Console* console = targets().console) console->setStatus(text, beeps, reason);
}

}  // namespace tcpsrv
