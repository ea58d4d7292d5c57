#pragma once
#include <QDateTime>
#include <QString>
#include <mutex>
#include <vector>
#include "core/failure.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

// A ticket on its way: kept in the spool from the moment it is handed over until its
// destination has taken all of it (or it is given up).
struct SpooledTicket {
    enum class Kind { Raw, Page };
    quint64 id = 0;  // spool order, increasing across runs; the delivery order of a destination
    Kind kind = Kind::Raw;
    RawTicket raw;
    PageJob page;
    QDateTime queuedAt;  // when it was handed over (the platform clock)
    QString movedFrom;   // not empty: moved here from this destination, which failed
    bool delivered = false;  // the printer has it; only its KPMark is left to write
};

// The ticket spool: one file per ticket in the folder SPOOL of the program folder
// (folder 0700, files 0600, like the other files that hold order data).
//
// Files rather than a table of the main database: a ticket must be kept whatever state the
// database is in (it is written after the batch's transaction, and the printers go on while
// the database is unreachable), a page document is a nested structure that no backend column
// type holds the same way on SQLite, PostgreSQL and the ODBC sources, and one file per
// ticket is written atomically (temporary file, fdatasync, rename, folder fsync) and removed
// in one step, so a crash leaves each ticket either whole or absent, never half written.
class TicketSpool {
public:
    // Opens (creates) the folder and notes the highest id found; false when it cannot be used.
    bool open(const QString& folder, Failure* failure);
    QString folder() const { return folder_; }

    // Gives the ticket its id and makes it durable; false (error log) when it could not be
    // written: the ticket is then delivered from memory only.
    bool add(SpooledTicket& ticket);
    // The same in two steps, so that many tickets share the syncs (group commit): stage()
    // writes the ticket under a temporary name, commit() syncs the staged files, gives them
    // their names and syncs the folder once. A staged ticket a crash catches is dropped at the
    // next start: it was never queued.
    bool stage(SpooledTicket& ticket);
    void commit(const std::vector<quint64>& ids);
    // Rewrites a ticket whose state changed (delivered, moved to another destination).
    bool update(const SpooledTicket& ticket);
    void remove(const SpooledTicket& ticket);

    // The tickets a previous run left, in id order. Damaged files are moved aside with a
    // line in the error log.
    std::vector<SpooledTicket> load();

private:
    QString fileOf(quint64 id) const;
    QString tempOf(quint64 id) const;
    bool write(const SpooledTicket& ticket);

    std::mutex mutex_;
    QString folder_;
    quint64 nextId_ = 1;
};

// Where a ticket goes, as the console shows it: "COM2 (tcp://bar:9100)", "LPT1" (a port
// without a destination), or the page printer's name.
QString spooledDestination(const SpooledTicket& ticket);

// The file contents of a spooled ticket, and back (false for a damaged file).
QByteArray spooledTicketBytes(const SpooledTicket& ticket);
bool parseSpooledTicket(const QByteArray& bytes, SpooledTicket* ticket);

}  // namespace tcpsrv
