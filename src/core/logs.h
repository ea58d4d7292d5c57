#pragma once
#include <QDateTime>
#include <QString>
#include "core/failure.h"
#include "core/severity.h"

namespace tcpsrv {

class Console;

// Where the logs go: the activity and error files of the program folder, the console, and
// the title of the console's notices. Set once at start by the program (a test sets its
// own); before that, entries go nowhere.
struct LogTargets {
    QString logFile;
    QString errFile;
    QString title;
    Console* console = nullptr;
};
void setLogTargets(const LogTargets& targets);

// Deletes the log file when it is longer than limitBytes (done at start for both logs).
void trimLogFile(const QString& path, qint64 limitBytes = 102400);

// Error block in ErrFile: "**記錄時間 - yy/MM/dd, H:mm:ss " ... (Big5, CR LF). Never fails.
void ErrLog(const QString& procedure, const Failure& failure);
// ErrLog plus a beep and a non-modal notice on the console; never blocks.
void ErrLogBox(const QString& procedure, const Failure& failure);
// One activity line "yyyy-MM-dd hh:mm:ss => text" appended to file (LogFile when empty).
void WriteLog(const QString& text, const QString& file = QString());
// One row of the console log. A failure says so (Severity::Error) and gives its reason
// when the text does not hold it; both reach only the standard-error form of the row.
void WriteFGLog(const QString& kind, const QString& text, Severity severity = Severity::Info,
                const QString& reason = QString());
// A console row the operator must see wherever they look (a start-up problem): with the
// window, the same line is also written to standard error.
void announce(Severity severity, const QString& kind, const QString& text, const QString& reason = QString());
// The status line text, with `beeps` signals; `reason` reaches only the standard-error form.
void DispElaMsg(const QString& text, int beeps = 2, const QString& reason = QString());

// The text of an error block without its timestamp line (items shown in the notice).
QString errorBlockBody(const QString& procedure, const Failure& failure);
// The error block's first line, "**記錄時間 - yy/MM/dd, H:mm:ss " and CR LF.
QString errorTimestampLine(const QDateTime& time);
// The activity line for text at time, CR LF included.
QString activityLine(const QDateTime& time, const QString& text);

// Text of the form "key=value;key=value" with the values of password keys (Password,
// PWD, "... Password", any letter case) replaced by "****", for logs and screens.
QString maskSecrets(const QString& text);

}  // namespace tcpsrv
