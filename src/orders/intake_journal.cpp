/*
 * Keeps order and return requests in an append-only text file until each is settled. append()
 * writes an "E" line and waits for the log to report it durable; finish() writes "D" lines and may
 * then shrink the file. All in-memory state is guarded by mutex_, but the durability waits happen
 * outside it, so concurrent callers can share one sync. open() must run first: it reads the file
 * into open_ and rewrites it with only the still-open lines. From then on, any write failure
 * switches the log off through breakLocked().
 */
#include "orders/intake_journal.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUuid>
#include "core/logs.h"

namespace tcpsrv {
namespace {

const QString kProcedure = QStringLiteral("IntakeJournal");
// Emptied when nothing is open and it has grown past this; rewritten with the open entries
// only when it has grown past the second size although entries are always open.
constexpr qint64 kTruncateBytes = 256 * 1024;
constexpr qint64 kRewriteBytes = 8 * 1024 * 1024;
// An entry line splits on TAB into "E", seven entry fields and the checksum.
constexpr int kEntryFields = 9;

// Peer, sub-code and body go through base64 so a TAB or newline inside them cannot split the
// record; id, type, slot and time are written as plain text.
QByteArray b64(const QString& text) { return text.toUtf8().toBase64(); }
QString unb64(const QByteArray& bytes) { return QString::fromUtf8(QByteArray::fromBase64(bytes)); }

// The checksum is lowercase hex of qChecksum over the line up to, but not including, its last TAB.
QByteArray checksum(QByteArrayView bytes) { return QByteArray::number(qChecksum(bytes), 16); }

}  // namespace

QByteArray intakeEntryLine(const IntakeEntry& e) {
    QByteArray line = "E\t" + e.id.toUtf8() + '\t' + e.type.toUtf8() + '\t' + QByteArray::number(e.slot) + '\t' +
                      b64(e.peer) + '\t' + e.time.toString(Qt::ISODateWithMs).toUtf8() + '\t' + b64(e.subCode) + '\t' +
                      b64(e.body);
    return line + '\t' + checksum(line) + '\n';
}

bool parseIntakeEntryLine(const QByteArray& line, IntakeEntry* e) {
    const QList<QByteArray> f = line.split('\t');
    if (f.size() != kEntryFields || f[0] != "E") return false;
    // signedPart is the length before the TAB that precedes the checksum field; a line cut short
    // in a crash fails either the field count or this comparison.
    const qsizetype signedPart = line.size() - f.last().size() - 1;
    if (checksum(QByteArrayView(line).first(signedPart)) != f.last()) return false;
    bool slotOk = false;
    e->id = QString::fromUtf8(f[1]);
    e->type = QString::fromUtf8(f[2]);
    e->slot = f[3].toInt(&slotOk);
    e->peer = unb64(f[4]);
    e->time = QDateTime::fromString(QString::fromUtf8(f[5]), Qt::ISODateWithMs);
    e->subCode = unb64(f[6]);
    e->body = unb64(f[7]);
    // A line with a good checksum is still rejected when the slot is not an integer, the id is
    // empty or the time does not parse.
    return slotOk && !e->id.isEmpty() && e->time.isValid();
}

QString IntakeJournal::newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

bool IntakeJournal::open(const QString& path, Failure* failure) {
    std::unique_lock lock(mutex_);
    path_ = path;
    QFile file(path);
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        *failure = Failure{-1, path + QStringLiteral(": ") + file.errorString()};
        return false;
    }
    // Everything up to the first damaged line counts; an entry is open until its "D" line.
    std::vector<IntakeEntry> entries;
    QHash<QString, size_t> index;
    std::vector<bool> done;
    if (file.isOpen()) {
        const QByteArray all = file.readAll();
        qsizetype pos = 0;
        for (;;) {
            // Only lines ending in '\n' are read, so a last line without its newline is dropped
            // even if its text is complete.
            const qsizetype end = all.indexOf('\n', pos);
            if (end < 0) break;
            const QByteArray line = all.mid(pos, end - pos);
            pos = end + 1;
            // A "D" line carries no checksum; one whose id matches no earlier entry changes
            // nothing.
            if (line.startsWith("D\t")) {
                const auto it = index.find(QString::fromUtf8(line.mid(2)));
                if (it != index.end()) done[*it] = true;
                continue;
            }
            IntakeEntry entry;
            // The first line that is neither "D" nor a valid entry ends the scan, so everything
            // after it, "D" lines included, is ignored.
            if (!parseIntakeEntryLine(line, &entry)) break;
            index.insert(entry.id, entries.size());
            entries.push_back(std::move(entry));
            done.push_back(false);
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (done[i]) continue;
        // Recovered entries take the first keys, in file order, so later appends sort after them
        // in open_ and in each rewrite.
        const quint64 key = nextOpen_++;
        open_[key] = Open{entries[i].id, intakeEntryLine(entries[i])};
        openById_.insert(entries[i].id, key);
        recovered_.push_back(entries[i]);
    }
    // Start from a file that holds the open entries only (and no torn tail).
    if (!log_.reset(path, openLinesLocked())) {
        *failure = log_.failure();
        return false;
    }
    return true;
}

std::vector<IntakeEntry> IntakeJournal::takeRecovered() {
    std::lock_guard lock(mutex_);
    return std::exchange(recovered_, {});
}

bool IntakeJournal::append(const IntakeEntry& entry) {
    quint64 seq = 0;
    {
        std::lock_guard lock(mutex_);
        const QByteArray line = intakeEntryLine(entry);
        if (!log_.isOpen()) return false;
        if (!log_.append(line, &seq)) {
            breakLocked();
            return false;
        }
        const quint64 key = nextOpen_++;
        open_[key] = Open{entry.id, line};
        openById_.insert(entry.id, key);
    }
    // waitDurable runs without the mutex so other threads can append meanwhile and be covered by
    // the same sync; the entry is already in open_ even if that sync then fails.
    if (log_.waitDurable(seq)) return true;
    std::lock_guard lock(mutex_);
    breakLocked();
    return false;
}

void IntakeJournal::finish(const QStringList& ids) {
    quint64 seq = 0;
    {
        std::lock_guard lock(mutex_);
        QByteArray lines;
        for (const QString& id : ids) {
            const auto it = openById_.find(id);
            // Ids that are not open, already finished or repeated in the list are skipped and
            // write no marker.
            if (it == openById_.end()) continue;
            open_.erase(*it);
            openById_.erase(it);
            lines += "D\t" + id.toUtf8() + '\n';
        }
        if (!log_.isOpen() || lines.isEmpty()) return;
        if (!log_.append(lines, &seq)) {
            breakLocked();
            return;
        }
    }
    const bool durable = log_.waitDurable(seq);
    std::lock_guard lock(mutex_);
    // Compaction is tried only after this call's markers are durable; a failed wait switches the
    // log off instead.
    if (durable)
        compactLocked();
    else
        breakLocked();
}

QSet<QString> IntakeJournal::openIds() const {
    std::lock_guard lock(mutex_);
    QSet<QString> ids;
    for (const auto& [key, entry] : open_) ids.insert(entry.id);
    return ids;
}

size_t IntakeJournal::openEntries() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

quint64 IntakeJournal::syncCount() const { return log_.syncCount(); }

qint64 IntakeJournal::fileSize() const { return log_.size(); }

QByteArray IntakeJournal::openLinesLocked() const {
    QByteArray bytes;
    for (const auto& [key, entry] : open_) bytes += entry.line;
    return bytes;
}

void IntakeJournal::compactLocked() {
    if (!log_.isOpen()) return;
    // Example: with nothing open and a 300 KiB file, the file is emptied; with entries still open,
    // nothing happens until the file passes 8 MiB, and then it is rewritten with their lines only.
    if (open_.empty() && log_.size() > kTruncateBytes) {
        if (!log_.truncate(true)) breakLocked();
    } else if (log_.size() > kRewriteBytes) {
        if (!log_.reset(path_, openLinesLocked())) breakLocked();
    }
}

void IntakeJournal::breakLocked() {
    // While the log is open every call logs and closes it; once it is closed only the first call
    // logs, so concurrent failures produce one error line.
    if (!log_.isOpen() && breakLogged_) return;
    breakLogged_ = true;
    Failure failure = log_.failure();
    failure.description += QStringLiteral(": the intake journal is off until the next start");
    ErrLog(kProcedure, failure);
    log_.close();
}

}  // namespace tcpsrv
