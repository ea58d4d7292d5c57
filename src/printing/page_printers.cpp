#include "printing/page_printers.h"

#include <QGuiApplication>
#include <QPrinterInfo>
#include <mutex>
#include "core/logs.h"

namespace tcpsrv {

QStringList installedPrinters() {
    // The print-support plugin is not re-entrant; requests ask from several threads.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        ErrLog(QStringLiteral("IsPrinterInstalled"),
               Failure{1, QStringLiteral("printers cannot be listed without the GUI application")});
        return {};
    }
    return QPrinterInfo::availablePrinterNames();
}

bool IsPrinterInstalled(const QString& pvPrinter) {
    const QStringList names = installedPrinters();
    for (const QString& name : names) {
        if (name == pvPrinter)
            return true;
    }
    return false;
}

}  // namespace tcpsrv
