#pragma once
#include <QString>
#include <QStringList>

namespace tcpsrv {

// IsPrinterInstalled: true when a system printer (a CUPS queue on Linux) has exactly this
// name; the comparison is case-sensitive. A failure is reported under "IsPrinterInstalled".
bool IsPrinterInstalled(const QString& pvPrinter);

// The names of the installed printers, in the system's order.
QStringList installedPrinters();

// While on, every printer name counts as installed: the ticket renderer lays out the
// tickets of printers this machine does not have.
void setAssumeAllPrintersInstalled(bool on);

}  // namespace tcpsrv
