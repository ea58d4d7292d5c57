#pragma once
#include <QString>
#include <QStringList>
#include <mutex>

namespace tcpsrv {

// True when a system printer (a CUPS queue on Linux) has exactly this name; the comparison
// is case-sensitive. A failure is reported under "IsPrinterInstalled".
bool isPrinterInstalled(const QString& printer);

// The names of the installed printers, in the system's order.
QStringList installedPrinters();

// The print-support plugin is not re-entrant: every use of it (listing printers, opening
// a printer) holds this lock, whichever thread it runs on.
std::mutex& printSupportMutex();

}  // namespace tcpsrv
