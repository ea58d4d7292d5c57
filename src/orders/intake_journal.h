#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>
#include <mutex>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <vector>
#include "core/append_log.h"
#include "core/failure.h"

namespace tcpsrv {

// One order or return request as it arrived, kept until its outcome is settled.
struct IntakeEntry {
    QString id;       // the request id, also stored with the batch (ORDERREQ.ReqID)
    QString type;     // "ORDERB" or "RTNODR"
    int slot = 0;
    QString peer;
    QDateTime time;   // when it arrived (the platform clock)
    QString subCode;
    QString body;     // as the handler received it
};

// The intake journal: a file in the program folder where every order and return request
// is made durable before it is acknowledged, and marked done once its outcome is settled
// (stored with its request id, or answered with a failure). Requests of concurrent workers
// share one fdatasync (group commit). When nothing is open the file is emptied, so it only
// ever holds the requests in flight.
//
// Records are text lines: "E" with the entry's fields and a checksum, "D" and an id. A torn
// last line (a crash while writing) is ignored: its request had not been acknowledged.
class IntakeJournal {
public:
    // Opens (or creates) the file and reads the entries left open by the last run; they are
    // kept, in arrival order, for recovered(). False (and the journal off) when the file
    // cannot be used.
    bool open(const QString& path, Failure* failure);
    bool isOpen() const { return log_.isOpen(); }
    QString path() const { return path_; }

    // The entries the last run left open; taken once, by the replay at start.
    std::vector<IntakeEntry> takeRecovered();

    // A new request id, unique across runs.
    static QString newId();

    // Appends the entry and returns once it is on disk. False when the journal could not
    // write it (the journal then turns itself off and says so in the error log; requests
    // go on without it).
    bool append(const IntakeEntry& entry);
    // Marks entries done and returns once the markers are on disk (one sync for all of them).
    // A stored batch is done once its tickets are durable in the spool, before any of them is
    // delivered, so a replay reprints exactly the batches whose tickets may be missing; a
    // failed request is done before its failure reply, so a replay cannot store what the
    // terminal was told had failed.
    void finish(const QStringList& ids);
    void finish(const QString& id) { finish(QStringList{id}); }
    // The ids of the entries not yet done (at start, before anything new: the last run's).
    QSet<QString> openIds() const;

    // For tests and the console: entries not yet done, and the file's size in bytes.
    size_t openEntries() const;
    qint64 fileSize() const;
    // How many times the file was synced (the group commit's measure).
    quint64 syncCount() const;

private:
    struct Open {
        QString id;
        QByteArray line;
    };
    QByteArray openLinesLocked() const;
    void compactLocked();
    void breakLocked();

    mutable std::mutex mutex_;  // the entries; the file has its own
    QString path_;
    AppendLog log_;
    bool breakLogged_ = false;
    quint64 nextOpen_ = 0;
    std::map<quint64, Open> open_;                   // in arrival order
    QHash<QString, quint64> openById_;  // id -> key in open_
    std::vector<IntakeEntry> recovered_;
};

// The journal's record text of an entry, and back (false for a damaged line).
QByteArray intakeEntryLine(const IntakeEntry& entry);
bool parseIntakeEntryLine(const QByteArray& line, IntakeEntry* entry);

}  // namespace tcpsrv
