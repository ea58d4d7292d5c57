#include "cli/spool_view.h"

#include <QDir>
#include <map>
#include "printing/ticket_spool.h"

namespace tcpsrv::cli {

namespace {

struct Queue {
    int tickets = 0;
    int printed = 0;  // delivered, only its KPMark still to write
    QDateTime oldest;
};

QString ageText(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    if (seconds < 120) return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 7200) return QStringLiteral("%1 min").arg(seconds / 60);
    return QStringLiteral("%1 h").arg(seconds / 3600);
}

}  // namespace

QString spoolView(const QString& programFolder, const QDateTime& now) {
    const QDir dir(QDir(programFolder).filePath(QStringLiteral("SPOOL")));
    QString out = QStringLiteral("Spool: %1\n").arg(QDir::toNativeSeparators(dir.path()));
    std::map<QString, Queue> queues;
    const SpoolContents contents = readSpoolFolder(dir.path());
    for (const SpooledTicket& ticket : contents.tickets) {
        Queue& q = queues[spooledDestination(ticket)];
        ++q.tickets;
        if (ticket.delivered) ++q.printed;
        if (!q.oldest.isValid() || ticket.queuedAt < q.oldest) q.oldest = ticket.queuedAt;
    }
    const size_t total = contents.tickets.size();
    for (const auto& [destination, q] : queues) {
        out += QStringLiteral("%1: %2 waiting, oldest %3 (%4 ago)")
                   .arg(destination)
                   .arg(q.tickets)
                   .arg(q.oldest.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), ageText(q.oldest.secsTo(now)));
        if (q.printed > 0) out += QStringLiteral(", %1 printed and waiting for their KPMark").arg(q.printed);
        out += QLatin1Char('\n');
    }
    if (contents.damaged > 0) out += QStringLiteral("%1 damaged records or files\n").arg(contents.damaged);
    out += total == 0 ? QStringLiteral("Nothing waiting\n") : QStringLiteral("Total: %1 waiting\n").arg(total);
    return out;
}

}  // namespace tcpsrv::cli
