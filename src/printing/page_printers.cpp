/*
 * Lists system printers through Qt's print support while holding printSupportMutex, and looks a
 * printer up by exact, case-sensitive name. Without a QGuiApplication the listing logs an error
 * and returns an empty list, so isPrinterInstalled then returns false.
 */
#include "printing/page_printers.h"

#include <QGuiApplication>
#include <QPrinterInfo>
#include "core/logs.h"

namespace tcpsrv {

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

bool isPrinterInstalled(const QString& printer) {
    const QStringList names = installedPrinters();
    for (const QString& name : names) {
        if (name == printer)
            return true;
    }
    return false;
}

}  // namespace tcpsrv
