#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <mutex>
#include <vector>

namespace tcpsrv {

class Console;

// The print destinations at a glance: every receipt-printer port, network receipt printer
// and page printer that was handed a ticket, with the tickets on their way, the time of the
// last delivery and the last error. A destination that failed stays marked until a ticket
// goes through again. Thread-safe: the delivery lanes write it, the window reads it.
class PrinterBoard {
public:
    enum class Kind { Port, NetworkPrinter, PagePrinter };
    struct Destination {
        QString name;
        Kind kind = Kind::Port;
        int queued = 0;
        QDateTime lastDelivery;
        QString lastError;
        bool failed = false;
    };

    // `now`: the clock of the delivery times.
    explicit PrinterBoard(std::function<QDateTime()> now);

    void handedOver(const QString& name, Kind kind);
    void delivered(const QString& name);
    void failed(const QString& name, const QString& error);

    // In the order they first got a ticket.
    std::vector<Destination> destinations() const;
    static QString kindText(Kind kind);

    // A destination that fails or goes through again after a failure writes a console row
    // (null: none).
    void setConsole(Console* console);
    // The window subscribes here; called on the writer's thread.
    void setListener(std::function<void()> changed);

private:
    Destination& find(const QString& name);
    void notify();

    mutable std::mutex mutex_;
    std::function<QDateTime()> now_;
    std::vector<Destination> destinations_;
    Console* console_ = nullptr;
    std::function<void()> changed_;
};

}  // namespace tcpsrv
