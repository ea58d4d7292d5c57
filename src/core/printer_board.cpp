/*
 * Keeps one status record per print destination under a single mutex. handedOver counts a ticket
 * in, while delivered and failed count it out and set or clear the failed mark. Each of the three
 * finds or creates the record by name and changes it under the lock. Outside the lock it writes a
 * console row when the mark changes and calls the listener, so neither callback runs with the
 * mutex held.
 */
#include "core/printer_board.h"

#include <algorithm>
#include "core/console.h"

namespace tcpsrv {

namespace {
const QString kConsoleKind = QStringLiteral("PRINTER");
}  // namespace

PrinterBoard::PrinterBoard(std::function<QDateTime()> now) : now_(std::move(now)) {}

QString PrinterBoard::kindText(Kind kind) {
    switch (kind) {
    case Kind::Port: return QStringLiteral("連接埠");
    case Kind::NetworkPrinter: return QStringLiteral("網路收據印表機");
    case Kind::PagePrinter: return QStringLiteral("印表機");
    }
    return QString();
}

// Linear search by exact name. An unknown name is appended, so first use fixes the order that
// destinations() returns. Callers hold mutex_ while they use the returned reference.
PrinterBoard::Destination& PrinterBoard::find(const QString& name) {
    for (Destination& d : destinations_)
        if (d.name == name) return d;
    destinations_.push_back(Destination{name});
    return destinations_.back();
}

void PrinterBoard::handedOver(const QString& name, Kind kind) {
    {
        std::lock_guard lock(mutex_);
        Destination& d = find(name);
        d.kind = kind;
        ++d.queued;
    }
    notify();
}

void PrinterBoard::delivered(const QString& name) {
    Console* console = nullptr;
    {
        std::lock_guard lock(mutex_);
        Destination& d = find(name);
        // Clamped at zero, so a delivery reported without a matching handover leaves queued at 0,
        // not -1.
        d.queued = std::max(0, d.queued - 1);
        d.lastDelivery = now_ ? now_() : QDateTime::currentDateTime();
        // Only a recovery from the failed state writes a row; ordinary deliveries stay silent.
        if (d.failed) console = console_;
        d.failed = false;
    }
    if (console) console->logRow(kConsoleKind, name + QStringLiteral(": 列印恢復正常"));
    notify();
}

void PrinterBoard::failed(const QString& name, const QString& error) {
    Console* console = nullptr;
    {
        std::lock_guard lock(mutex_);
        Destination& d = find(name);
        d.queued = std::max(0, d.queued - 1);
        // A repeat of the same error while already failed writes no row; a different error text
        // writes a new one.
        if (!d.failed || d.lastError != error) console = console_;
        d.lastError = error;
        d.failed = true;
    }
    if (console) console->logRow(kConsoleKind, name + QStringLiteral(": 列印失敗 ") + error, Severity::Error);
    notify();
}

std::vector<PrinterBoard::Destination> PrinterBoard::destinations() const {
    std::lock_guard lock(mutex_);
    return destinations_;
}

void PrinterBoard::setConsole(Console* console) {
    std::lock_guard lock(mutex_);
    console_ = console;
}

void PrinterBoard::setListener(std::function<void()> changed) {
    std::lock_guard lock(mutex_);
    changed_ = std::move(changed);
}

void PrinterBoard::notify() {
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        changed = changed_;
    }
    if (changed) changed();
}

}  // namespace tcpsrv
