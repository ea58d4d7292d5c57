#include "printing/page_printers.h"

#include <QGuiApplication>
#include <QPrinterInfo>
#include <atomic>
#include <mutex>
#include "core/logs.h"

namespace tcpsrv {

namespace {
std::atomic<bool> assumeInstalled{false};
}  // namespace

void setAssumeAllPrintersInstalled(bool on) { assumeInstalled = on; }

std::mutex& printSupportMutex() {
    static std::mutex mutex;
    return mutex;
}

QStringList installedPrinters() {
    std::lock_guard lock(printSupportMutex());
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        ErrLog(QStringLiteral("IsPrinterInstalled"),
               Failure{1, QStringLiteral("printers cannot be listed without the GUI application")});
        return {};
    }
    return QPrinterInfo::availablePrinterNames();
}

bool IsPrinterInstalled(const QString& pvPrinter) {
    if (assumeInstalled)
        return !pvPrinter.isEmpty();
    const QStringList names = installedPrinters();
    for (const QString& name : names) {
        if (name == pvPrinter)
            return true;
    }
    return false;
}

}  // namespace tcpsrv
