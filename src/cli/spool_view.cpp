#include "cli/spool_view.h"

#include <QDir>
#include <QFile>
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
    int unreadable = 0, total = 0;
    for (const QString& name : dir.entryList({QStringLiteral("*.tkt")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        SpooledTicket ticket;
        if (!file.open(QIODevice::ReadOnly) || !parseSpooledTicket(file.readAll(), &ticket)) {
            ++unreadable;
            continue;
        }
        Queue& q = queues[spooledDestination(ticket)];
        ++q.tickets;
        ++total;
        if (ticket.delivered) ++q.printed;
        if (!q.oldest.isValid() || ticket.queuedAt < q.oldest) q.oldest = ticket.queuedAt;
    }
    for (const auto& [destination, q] : queues) {
        out += QStringLiteral("%1: %2 waiting, oldest %3 (%4 ago)")
                   .arg(destination)
                   .arg(q.tickets)
                   .arg(q.oldest.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), ageText(q.oldest.secsTo(now)));
        if (q.printed > 0) out += QStringLiteral(", %1 printed and waiting for their KPMark").arg(q.printed);
        out += QLatin1Char('\n');
    }
    if (unreadable > 0) out += QStringLiteral("%1 unreadable files\n").arg(unreadable);
    out += total == 0 ? QStringLiteral("Nothing waiting\n") : QStringLiteral("Total: %1 waiting\n").arg(total);
    return out;
}

}  // namespace tcpsrv::cli
