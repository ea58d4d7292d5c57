#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>
#include "core/failure.h"
#include "core/severity.h"

namespace tcpsrv {

// What the console shows. Request handlers and the service talk to the console only
// through this, so the same core runs with the window and without it. Thread-safe.
class Console {
public:
    struct Row {
        QDateTime time;
        QString kind;
        QString text;
        Severity severity = Severity::Info;
        QString reason;  // why a failure happened, when the text itself does not say
    };
    static constexpr int kMaxRows = 1000;

    // Adds a row to the console log; when it already holds more than kMaxRows rows
    // (the header included) the data rows are cleared first.
    void logRow(const QString& kind, const QString& text, Severity severity = Severity::Info,
                const QString& reason = QString());
    // The status line; one with a reason, or whose text announces a failure ("...失敗...",
    // "...錯誤...", "...無法..."), is an error on standard error.
    void setStatus(const QString& text, int beeps, const QString& reason = QString());
    void notice(const QString& title, const QString& text, Severity severity = Severity::Warning);
    void clear();

    std::deque<Row> rows() const;
    QString status() const;

    // Signals for the window to sound: the status line's beeps and ErrLogBox's beep.
    void beep(int count = 1);
    int takeBeeps();
    // Notices not yet shown by the window, oldest first.
    struct Notice {
        QString title;
        QString text;
    };
    std::vector<Notice> takeNotices();

    // The grid's header texts and the time column's text of a row.
    static QStringList headerTexts();
    static QString timeText(const QDateTime& time);
    // The Save button: header and rows as comma-separated text, Big5, CR LF.
    bool saveCsv(const QString& path, Failure* failure = nullptr) const;

    // In headless mode every row, status and notice is also written to standard error, one
    // UTF-8 line each: time, severity word, kind, text and the reason, TAB between them
    // (see consoleLine).
    void setEchoToStderr(bool on);
    bool echoesToStderr() const;
    // The standard-error form of an entry: "time TAB severity TAB kind TAB text", then
    // " (reason: ...)" when a reason is given; line breaks inside become spaces.
    static QString consoleLine(const QString& time, Severity severity, const QString& kind, const QString& text,
                               const QString& reason = QString());
    // The window subscribes here; called on the writer's thread.
    void setListener(std::function<void()> changed);

private:
    void echo(const QString& time, Severity severity, const QString& kind, const QString& text,
              const QString& reason = QString()) const;
    void notifyChanged();

    mutable std::mutex mutex_;
    std::deque<Row> rows_;
    QString status_;
    std::vector<Notice> notices_;
    int pendingBeeps_ = 0;
    bool echo_ = false;
    std::function<void()> changed_;
};

}  // namespace tcpsrv
