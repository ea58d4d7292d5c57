#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>

namespace tcpsrv {

// What the console shows. Request handlers and the service talk to the console only
// through this, so the same core runs with the window and without it. Thread-safe.
class Console {
public:
    struct Row {
        QDateTime time;
        QString kind;
        QString text;
    };
    static constexpr int kMaxRows = 1000;

    // Adds a row to the console log; when it already holds more than kMaxRows rows
    // (the header included) the data rows are cleared first.
    void logRow(const QString& kind, const QString& text);
    void setStatus(const QString& text, int beeps);
    void notice(const QString& title, const QString& text);
    void clear();

    std::deque<Row> rows() const;
    QString status() const;

    // In headless mode every row, status and notice is also written to standard error.
    void setEchoToStderr(bool on);
    // The window subscribes here; called on the writer's thread.
    void setListener(std::function<void()> changed);

private:
    mutable std::mutex mutex_;
    std::deque<Row> rows_;
    QString status_;
    bool echo_ = false;
    std::function<void()> changed_;
};

Console& console();

}  // namespace tcpsrv
