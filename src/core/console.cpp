/*
 * Holds the console's state under one mutex: the log rows, the status line, pending beeps and
 * pending notices. Each mutator changes that state under the lock, then echoes to standard error
 * when echo is on, then calls the listener. The echo and the listener both run outside the lock.
 * The window pulls the state back through `rows`, `status`, `takeBeeps` and `takeNotices`. Notices
 * are queued for the window only while echo is off.
 */
#include "core/console.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <utility>
#include <cstdio>

#include "core/file_utils.h"
#include "core/text_codec.h"

namespace tcpsrv {
namespace {

// Notices wait for the window; without one they must not pile up.
constexpr size_t kMaxPendingNotices = 100;

// Standard error holds one line per entry.
QString oneLine(QString text) {
    // Text without a line break is returned unchanged, so the common case skips the regular
    // expression.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) return text;
    // A break together with the blanks around it becomes one space: "a \r\n b" becomes "a b".
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\r\n]+\\s*"));
    return text.replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

QString csvField(const QString& value) {
    // Quoting is added only when it is needed. Example: `a,"b"` is written as `"a,""b"""`.
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csvLine(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& field : fields) out << csvField(field);
    return encodeBig5(out.join(QLatin1Char(','))) + "\r\n";
}

}  // namespace

QString severityWord(Severity severity) {
    switch (severity) {
    case Severity::Warning: return QStringLiteral("warning");
    case Severity::Error: return QStringLiteral("error");
    case Severity::Info: break;
    }
    // `Info`, and any value the switch does not list, give "info".
    return QStringLiteral("info");
}

namespace {

// A status with a reason reports a failure; so does one of the system's own failure texts,
// which say 失敗 (failed), 錯誤 (error) or 無法 (cannot): "列印失敗:...", "自動編號程序錯誤",
// "連接埠無法使用:LPT1".
Severity statusSeverity(const QString& text, const QString& reason) {
    // The word check runs first, so a failure text counts as an error even with no reason.
    for (const QString& word : {QStringLiteral("失敗"), QStringLiteral("錯誤"), QStringLiteral("無法")})
        if (text.contains(word)) return Severity::Error;
    return reason.isEmpty() ? Severity::Info : Severity::Error;
}

}  // namespace

QStringList Console::headerTexts() {
    return {QStringLiteral("時  間"), QStringLiteral("作業別"), QStringLiteral("作  業  訊  息")};
}

QString Console::timeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

void Console::logRow(const QString& kind, const QString& text, Severity severity, const QString& reason) {
    const QDateTime now = QDateTime::currentDateTime();
    bool echo;
    {
        std::lock_guard lock(mutex_);
        // The grid holds the header and at most kMaxRows data rows; a full grid starts over.
        if (rows_.size() >= static_cast<size_t>(kMaxRows)) rows_.clear();
        rows_.push_back({now, kind, text, severity, reason});
        // Echo and the listener run after the lock is released, so a listener that calls back into
        // `rows()` cannot deadlock on this non-recursive mutex.
        echo = echo_;
    }
    if (echo) this->echo(timeText(now), severity, kind, text, reason);
    notifyChanged();
}

void Console::setStatus(const QString& text, int beeps, const QString& reason) {
    bool echo;
    {
        std::lock_guard lock(mutex_);
        status_ = text;
        // Negative counts are ignored rather than cancelling beeps that are already pending.
        pendingBeeps_ += std::max(beeps, 0);
        echo = echo_;
    }
    // An empty status is still stored and signalled, only not echoed.
    if (echo && !text.isEmpty())
        this->echo(timeText(QDateTime::currentDateTime()), statusSeverity(text, reason), QStringLiteral("STATUS"), text, reason);
    notifyChanged();
}

void Console::notice(const QString& title, const QString& text, Severity severity) {
    bool echo;
    {
        std::lock_guard lock(mutex_);
        echo = echo_;
        if (!echo) {
            // Without a window to drain the queue, the oldest notice is dropped first.
            if (notices_.size() >= kMaxPendingNotices) notices_.erase(notices_.begin());
            notices_.push_back({title, text});
        }
    }
    if (echo) this->echo(timeText(QDateTime::currentDateTime()), severity, QStringLiteral("NOTICE"), title + QStringLiteral(": ") + text);
    notifyChanged();
}

void Console::clear() {
    {
        std::lock_guard lock(mutex_);
        rows_.clear();
    }
    notifyChanged();
}

std::deque<Console::Row> Console::rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

QString Console::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void Console::beep(int count) {
    {
        std::lock_guard lock(mutex_);
        pendingBeeps_ += std::max(count, 0);
    }
    notifyChanged();
}

int Console::takeBeeps() {
    std::lock_guard lock(mutex_);
    // The count is read and reset in one locked step, so no beep is sounded twice or lost between
    // the two.
    return std::exchange(pendingBeeps_, 0);
}

std::vector<Console::Notice> Console::takeNotices() {
    std::lock_guard lock(mutex_);
    return std::exchange(notices_, {});
}

bool Console::saveCsv(const QString& path, Failure* failure) const {
    // Writing from a copy keeps the lock free while the file is written.
    const std::deque<Row> snapshot = rows();
    // `QSaveFile` replaces the target only on `commit`, so a failed save leaves any existing file
    // as it was.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(csvLine(headerTexts()));
        // Only time, kind and text are written, matching the three header columns.
        for (const Row& row : snapshot) out.write(csvLine({timeText(row.time), row.kind, row.text}));
        if (out.commit()) return true;
    }
    if (failure) *failure = fileFailure(out);
    return false;
}

void Console::setEchoToStderr(bool on) {
    std::lock_guard lock(mutex_);
    echo_ = on;
}

bool Console::echoesToStderr() const {
    std::lock_guard lock(mutex_);
    return echo_;
}

void Console::setListener(std::function<void()> changed) {
    std::lock_guard lock(mutex_);
    changed_ = std::move(changed);
}

QString Console::consoleLine(const QString& time, Severity severity, const QString& kind, const QString& text,
                             const QString& reason) {
    QString line = time + QLatin1Char('\t') + severityWord(severity) + QLatin1Char('\t') + kind + QLatin1Char('\t') + oneLine(text);
    if (!reason.isEmpty()) line += QStringLiteral(" (reason: ") + oneLine(reason) + QLatin1Char(')');
    return line;
}

void Console::echo(const QString& time, Severity severity, const QString& kind, const QString& text,
                   const QString& reason) const {
    // Standard error gets UTF-8 here, while the CSV file is written in Big5.
    const QByteArray line = consoleLine(time, severity, kind, text, reason).toUtf8() + '\n';
    // One write per line keeps lines from different threads whole.
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

void Console::notifyChanged() {
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        // The listener is copied under the lock, so `setListener` on another thread cannot replace
        // it during the call.
        changed = changed_;
    }
    if (changed) changed();
}


}  // namespace tcpsrv
