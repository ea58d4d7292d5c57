#pragma once
#include <QDateTime>
#include <QString>

namespace tcpsrv::cli {

// The ticket spool of a server's program folder at a glance, read from its SPOOL folder
// (the server need not run): per destination the number of tickets waiting and the oldest
// one's time and age at `now`, then the total. Files that cannot be read are counted apart.
QString spoolView(const QString& programFolder, const QDateTime& now);

}  // namespace tcpsrv::cli
