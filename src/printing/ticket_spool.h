#pragma once
#include <QDateTime>
#include <QString>
#include <map>
#include <mutex>
#include <vector>
#include "core/append_log.h"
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

// The ticket spool: the file tickets.log in the folder SPOOL of the program folder (folder
// 0700, file 0600), a log of records that are only ever appended: a ticket (its whole
// state, again when that changes) or the removal of one. The tickets handed over together
// share one sync (group commit); a removal is not synced (the next sync carries it). The log
// is emptied when no ticket is left, and rewritten with the tickets left when it has grown
// large while some always are.
//
// A file rather than a table of the main database: a ticket must be kept whatever state the
// database is in (it is written after the batch's transaction, and the printers go on while
// the database is unreachable), and a page document is a nested structure that no backend
// column type holds the same way on SQLite, PostgreSQL and the ODBC sources. Every record
// carries a checksum, so a crash leaves each ticket whole or absent, never half written. The
// files of one ticket each that an earlier version wrote (*.tkt) are read at start and moved
// into the log.
class TicketSpool {
public:
    // Opens (creates) the folder, reads what the last run left (for load()) and starts a log
    // that holds only that; false when it cannot be used.
    bool open(const QString& folder, Failure* failure);
    QString folder() const { return folder_; }

    // Gives the ticket its id and makes it durable; false (error log) when it could not be
    // written: the ticket is then delivered from memory only.
    bool add(SpooledTicket& ticket);
    // The same in two steps, so that many tickets share one sync (group commit): stage()
    // appends the ticket, commit() makes every ticket staged so far durable. A staged ticket
    // that reached the disk before a crash is found at the next start like any other (the
    // ticket of a request still open in the intake journal is dropped there).
    bool stage(SpooledTicket& ticket);
    void commit();
    // Records a ticket whose state changed (delivered, moved to another destination), durably.
    bool update(const SpooledTicket& ticket);
    void remove(const SpooledTicket& ticket);

    // The tickets the last run left, in id order (once: taken by the first call). Damaged
    // records are set aside with a line in the error log.
    std::vector<SpooledTicket> load();

private:
    // Gives the ticket the next id; false when the spool is not open.
    bool takeId(SpooledTicket& ticket);
    // Appends the ticket's record and keeps it as the ticket's last.
    bool append(const SpooledTicket& ticket, quint64* seq);
    void compactLocked();
    QByteArray liveRecordsLocked() const;  // every waiting ticket's last record, in id order
    void logFailure() const;  // the log's last failure, and whether the spool is off now

    std::mutex mutex_;
    QString folder_;
    AppendLog log_;
    quint64 nextId_ = 1;
    std::map<quint64, QByteArray> live_;  // the tickets in the spool: id -> their last record
    qint64 liveBytes_ = 0;
    std::vector<SpooledTicket> left_;  // what the last run left, until load() takes it
};

// What a spool folder holds, read without changing it (`tcpsrv-cli spool`, tests): the
// tickets in id order and how many damaged records or files it met.
struct SpoolContents {
    std::vector<SpooledTicket> tickets;
    int damaged = 0;
};
SpoolContents readSpoolFolder(const QString& folder);

// Where a ticket goes, as the console shows it: "COM2 (tcp://bar:9100)", "LPT1" (a port
// without a destination), or the page printer's name.
QString spooledDestination(const SpooledTicket& ticket);

// A ticket as a file of its own (with a SHA-256 of its contents), the form of the spool's
// earlier version, and back (false when it is damaged).
QByteArray spooledTicketBytes(const SpooledTicket& ticket);
bool parseSpooledTicket(const QByteArray& bytes, SpooledTicket* ticket);

}  // namespace tcpsrv
