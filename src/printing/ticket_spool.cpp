/*
 * Keeps handed-over tickets on disk in an append-only log of checksummed records, so tickets not
 * yet delivered are found again at the next start. ticketPayload serialises a ticket with
 * QDataStream, writing page documents recursively, and record() wraps it in a type byte, a
 * big-endian length and a CRC-32; a removal record carries only the id. open() replays the log and
 * any single-ticket .tkt files through readSpool, sets damaged parts aside, rebuilds live_ and
 * nextId_, then rewrites the log with only the live records. After that, add/update append and
 * wait for durability, stage/commit share one sync, and remove appends an unsynced removal and may
 * compact the log. live_, nextId_ and left_ change only under mutex_.
 */
#include "printing/ticket_spool.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>
#include <cstring>
#include <zlib.h>
#include "core/file_utils.h"
#include "core/logs.h"

namespace tcpsrv {

namespace {

const QString kProcedure = QStringLiteral("TicketSpool");
const QByteArray kMagic = "TCPSRV-TICKET 1\n";
constexpr int kHashBytes = 32;
// A document nested deeper than this makes readDocument fail instead of recursing further.
constexpr int kMaxDepth = 8;  // nested blocks of a page document

QByteArray hashOf(QByteArrayView bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// The two bools written after each op tell readDocument whether a block and then a keep document
// follow; each is written recursively in that order.
void writeDocument(QDataStream& out, const PageDocument& doc) {
    out << doc.columnSeparator() << quint32(doc.ops().size());
    for (const PageOp& op : doc.ops()) {
        out << qint32(op.kind) << op.text << op.format << op.n[0] << op.n[1] << op.n[2] << op.n[3] << op.flag
            << bool(op.block) << bool(op.keep);
        if (op.block) writeDocument(out, *op.block);
        if (op.keep) writeDocument(out, *op.keep);
    }
}

// Reads fields in exactly the order writeDocument wrote them. It fails on nesting deeper than
// kMaxDepth, on a kind outside the range, or on a stream error; ops read before the failure stay
// appended to doc.
bool readDocument(QDataStream& in, PageDocument* doc, int depth) {
    if (depth > kMaxDepth) return false;
    QChar separator;
    quint32 count = 0;
    in >> separator >> count;
    doc->setColumnSeparator(separator);
    // Stops as soon as the stream goes bad, so a count larger than the data actually holds ends
    // the loop instead of appending default ops.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 kind = 0;
        PageOp op{PageOpKind::StartDoc, {}, {}, {0, 0, 0, 0}, false, nullptr, nullptr};
        bool hasBlock = false, hasKeep = false;
        in >> kind >> op.text >> op.format >> op.n[0] >> op.n[1] >> op.n[2] >> op.n[3] >> op.flag >> hasBlock >> hasKeep;
        // Only kinds from 0 through PageHead are accepted.
        if (kind < 0 || kind > qint32(PageOpKind::PageHead)) return false;
        op.kind = PageOpKind(kind);
        if (hasBlock) {
            PageDocument block;
            if (!readDocument(in, &block, depth + 1)) return false;
            op.block = std::make_shared<const PageDocument>(std::move(block));
        }
        if (hasKeep) {
            PageDocument keep;
            if (!readDocument(in, &keep, depth + 1)) return false;
            op.keep = std::make_shared<const PageDocument>(std::move(keep));
        }
        doc->append(std::move(op));
    }
    return in.status() == QDataStream::Ok;
}

// A presence flag comes first; readMark reads the fields in the same order.
void writeMark(QDataStream& out, const std::optional<SlipMark>& mark) {
    out << bool(mark);
    if (mark) out << mark->orderPID << mark->orderTime << mark->kport << mark->slip << mark->failureText << mark->last;
}

// When the flag is false, *mark is left as the caller had it.
void readMark(QDataStream& in, std::optional<SlipMark>* mark) {
    bool has = false;
    in >> has;
    if (!has) return;
    SlipMark m;
    in >> m.orderPID >> m.orderTime >> m.kport >> m.slip >> m.failureText >> m.last;
    *mark = m;
}

}  // namespace

// A Page ticket shows its printer name. A Raw ticket shows its port name, with the destination key
// in parentheses only when that key is not empty.
QString spooledDestination(const SpooledTicket& t) {
    if (t.kind == SpooledTicket::Kind::Page) return t.page.printer;
    const QString destination = t.raw.port.destination.key();
    return destination.isEmpty() ? t.raw.port.name : t.raw.port.name + QStringLiteral(" (") + destination + QLatin1Char(')');
}

namespace {

// The stream version is pinned to Qt_6_0 so the bytes read back the same under any later Qt. The
// request is written last so that the parser can treat it as optional.
QByteArray ticketPayload(const SpooledTicket& t) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << t.id << qint32(t.kind) << t.queuedAt << t.movedFrom << t.delivered;
    if (t.kind == SpooledTicket::Kind::Raw) {
        const PortDestination& d = t.raw.port.destination;
        out << t.raw.procedure << t.raw.port.name << qint32(d.kind) << d.path << d.host << d.port
            << qint32(t.raw.port.initWaitMs) << t.raw.init << t.raw.body;
        writeMark(out, t.raw.mark);
        out << t.raw.request;
    } else {
        out << t.page.printer << t.page.baseFont;
        writeDocument(out, t.page.document);
        writeMark(out, t.page.mark);
        out << t.page.request;
    }
    return payload;
}

// The id must come out above 0; ids start at 1, so 0 marks an unnumbered or unreadable ticket.
bool parseTicketPayload(const QByteArray& payload, SpooledTicket* t) {
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    qint32 kind = 0;
    in >> t->id >> kind >> t->queuedAt >> t->movedFrom >> t->delivered;
    if (kind == qint32(SpooledTicket::Kind::Raw)) {
        t->kind = SpooledTicket::Kind::Raw;
        qint32 destination = 0, initWait = 0;
        PortDestination& d = t->raw.port.destination;
        in >> t->raw.procedure >> t->raw.port.name >> destination >> d.path >> d.host >> d.port >> initWait >>
            t->raw.init >> t->raw.body;
        if (destination < 0 || destination > qint32(PortDestination::Kind::Tcp)) return false;
        d.kind = PortDestination::Kind(destination);
        t->raw.port.initWaitMs = initWait;
        readMark(in, &t->raw.mark);
        // The request is read only when bytes remain, so a payload that ends after the mark parses
        // with an empty request.
        if (!in.atEnd()) in >> t->raw.request;  // absent in a file of an earlier version
    } else if (kind == qint32(SpooledTicket::Kind::Page)) {
        t->kind = SpooledTicket::Kind::Page;
        in >> t->page.printer >> t->page.baseFont;
        if (!readDocument(in, &t->page.document, 0)) return false;
        readMark(in, &t->page.mark);
        if (!in.atEnd()) in >> t->page.request;
    } else {
        return false;
    }
    return in.status() == QDataStream::Ok && t->id > 0;
}

}  // namespace

// Layout: the magic line, the 32-byte SHA-256 of the payload, then the payload itself.
QByteArray spooledTicketBytes(const SpooledTicket& t) {
    const QByteArray payload = ticketPayload(t);
    return kMagic + hashOf(payload) + payload;
}

// Bytes shorter than the magic plus the hash, or with the wrong magic, are rejected. The hash is
// compared before parsing, so a corrupted payload never reaches the parser.
bool parseSpooledTicket(const QByteArray& bytes, SpooledTicket* t) {
    const qsizetype head = kMagic.size() + kHashBytes;
    if (bytes.size() < head || !bytes.startsWith(kMagic)) return false;
    const QByteArray payload = bytes.mid(head);
    return hashOf(payload) == bytes.mid(kMagic.size(), kHashBytes) && parseTicketPayload(payload, t);
}

namespace {

const QString kLogName = QStringLiteral("tickets.log");
const QString kLegacySuffix = QStringLiteral(".tkt");
constexpr char kTicketRecord = 'T';
constexpr char kRemovalRecord = 'R';
constexpr int kRecordHead = 5;   // type, body length
constexpr int kRecordCheck = 4;  // CRC-32 of head and body
// Emptied when no ticket is left and it has grown past this; rewritten with the tickets left
// when it has grown past the second size and they take less than half of it.
constexpr qint64 kTruncateBytes = 256 * 1024;
constexpr qint64 kRewriteBytes = 8 * 1024 * 1024;

// zlib CRC-32 seeded with 0, over the record's head and body.
quint32 checksumOf(QByteArrayView bytes) {
    return quint32(::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

// Layout: byte 0 is the type, bytes 1–4 the body length in big-endian, then the body, then a
// 4-byte CRC. For example, a removal's 8-byte body gives a 5 + 8 + 4 = 17-byte record.
QByteArray record(char type, QByteArrayView body) {
    QByteArray out(kRecordHead + body.size() + kRecordCheck, Qt::Uninitialized);
    out[0] = type;
    qToBigEndian(quint32(body.size()), out.data() + 1);
    std::memcpy(out.data() + kRecordHead, body.data(), size_t(body.size()));
    qToBigEndian(checksumOf(QByteArrayView(out).first(kRecordHead + body.size())), out.data() + kRecordHead + body.size());
    return out;
}

// The id is stored as 8 big-endian bytes; readLog accepts a removal only when its body length is
// 8.
QByteArray removalRecord(quint64 id) {
    char body[8];
    qToBigEndian(id, body);
    return record(kRemovalRecord, QByteArrayView(body, sizeof body));
}

// What a spool folder holds: the log's tickets (a later record of a ticket replaces the
// earlier one, a removal ends it) and the files of one ticket each of an earlier version.
struct SpoolReading {
    std::map<quint64, SpooledTicket> tickets;
    std::map<quint64, QByteArray> records;  // each ticket's last record
    QStringList ticketFiles;                // read, to be removed once the log holds them
    QStringList damagedFiles;
    QByteArray damagedTail;                 // the log from its first damaged record on
};

// A good ticket record replaces any earlier record with the same id, and a removal erases it. A
// bad checksum, an unknown type, an unparsable payload or a removal whose length is not 8 ends the
// walk: everything from that record on goes to damagedTail, so sound records after it are not
// read.
void readLog(const QByteArray& log, SpoolReading* r) {
    qsizetype pos = 0;
    // Fewer than 5 bytes left is a head cut short, and it is ignored like a truncated record.
    while (log.size() - pos >= kRecordHead) {
        const char* head = log.constData() + pos;
        const qsizetype length = qsizetype(qFromBigEndian<quint32>(head + 1));
        const qsizetype end = pos + kRecordHead + length + kRecordCheck;
        // A record cut short at the end was being written when the last run ended: it was
        // never made durable, so its ticket was never queued.
        if (end > log.size()) return;
        const QByteArrayView whole(head, end - pos);
        const QByteArrayView body = whole.sliced(kRecordHead, length);
        bool good = qFromBigEndian<quint32>(head + kRecordHead + length) == checksumOf(whole.first(kRecordHead + length));
        if (good && head[0] == kTicketRecord) {
            SpooledTicket ticket;
            good = parseTicketPayload(body.toByteArray(), &ticket);
            if (good) {
                r->records[ticket.id] = whole.toByteArray();
                r->tickets[ticket.id] = std::move(ticket);
            }
        } else if (good && head[0] == kRemovalRecord && length == 8) {
            const quint64 id = qFromBigEndian<quint64>(body.data());
            r->tickets.erase(id);
            r->records.erase(id);
        } else {
            good = false;
        }
        if (!good) {
            r->damagedTail = log.mid(pos);
            return;
        }
        pos = end;
    }
}

// The log is read first and the .tkt files after it, in name order. A file's ticket overwrites a
// log ticket with the same id, and its record is rebuilt in the log form so that open() can write
// it into the log. A missing log just yields no log tickets.
SpoolReading readSpool(const QString& folder) {
    SpoolReading r;
    const QDir dir(folder);
    QFile log(dir.filePath(kLogName));
    if (log.open(QIODevice::ReadOnly)) readLog(log.readAll(), &r);
    for (const QString& name : dir.entryList({QStringLiteral("*") + kLegacySuffix}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        SpooledTicket ticket;
        if (file.open(QIODevice::ReadOnly) && parseSpooledTicket(file.readAll(), &ticket)) {
            r.records[ticket.id] = record(kTicketRecord, ticketPayload(ticket));
            r.tickets[ticket.id] = std::move(ticket);
            r.ticketFiles << file.fileName();
        } else {
            r.damagedFiles << file.fileName();
        }
    }
    return r;
}

}  // namespace

// Reads without changing anything. Every bad file counts as one and a damaged tail counts as one
// however many records it holds. The map keeps the tickets in id order.
SpoolContents readSpoolFolder(const QString& folder) {
    SpoolReading r = readSpool(folder);
    SpoolContents contents;
    for (auto& [id, ticket] : r.tickets) contents.tickets.push_back(std::move(ticket));
    contents.damaged = int(r.damagedFiles.size()) + (r.damagedTail.isEmpty() ? 0 : 1);
    return contents;
}

// Steps run in this order: make the folder, delete *.tmp, read, set aside the damaged tail and
// damaged files, rebuild the state, rewrite the log. The .tkt files are deleted only after the
// rewrite succeeds, so they are still there if it fails. On failure folder_ is cleared, so takeId
// refuses every ticket.
bool TicketSpool::open(const QString& folder, Failure* failure) {
    std::lock_guard lock(mutex_);
    if (!makeOwnerOnlyPath(folder)) {
        *failure = Failure{76, QStringLiteral("cannot create the spool folder ") + folder};
        return false;
    }
    const QDir dir(folder);
    // Files a hand-over of an earlier version had not finished: never queued.
    for (const QString& name : dir.entryList({QStringLiteral("*.tmp")}, QDir::Files)) QFile::remove(dir.filePath(name));
    SpoolReading r = readSpool(folder);
    const QString logPath = dir.filePath(kLogName);
    if (!r.damagedTail.isEmpty()) {
        const QString asidePath = logPath + QStringLiteral(".bad");
        QFile aside(asidePath);
        // Opened for appending, so tails set aside on earlier starts are kept.
        if (createOwnerOnlyFile(asidePath) && aside.open(QIODevice::Append)) aside.write(r.damagedTail);
        ErrLog(kProcedure, Failure{1, QStringLiteral("damaged spool records set aside: %1 bytes of %2 in %2.bad")
                                          .arg(r.damagedTail.size())
                                          .arg(kLogName)});
    }
    for (const QString& path : r.damagedFiles) {
        ErrLog(kProcedure, Failure{1, QStringLiteral("damaged spool file set aside: ") + QFileInfo(path).fileName()});
        QFile::rename(path, path + QStringLiteral(".bad"));
    }
    live_ = std::move(r.records);
    liveBytes_ = 0;
    for (const auto& [id, bytes] : live_) liveBytes_ += bytes.size();
    left_.clear();
    // The map iterates in ascending order, so nextId_ ends one past the highest id left. For
    // example, tickets 4 and 9 left give 10; no tickets give 1.
    nextId_ = 1;
    for (auto& [id, ticket] : r.tickets) {
        nextId_ = id + 1;
        left_.push_back(std::move(ticket));
    }
    // The new log holds only each live ticket's last record, which drops superseded records and
    // removals.
    if (!log_.reset(logPath, liveRecordsLocked())) {
        *failure = log_.failure();
        folder_.clear();
        return false;
    }
    // The log holds them now.
    for (const QString& path : r.ticketFiles) QFile::remove(path);
    folder_ = folder;
    return true;
}

// The record is built before taking the lock, so serialising does not hold the mutex. live_ takes
// the record only once the log has accepted it, and liveBytes_ grows by the difference. A new
// ticket adds its whole size; replacing a 300-byte record with a 320-byte one adds 20.
bool TicketSpool::append(const SpooledTicket& ticket, quint64* seq) {
    QByteArray bytes = record(kTicketRecord, ticketPayload(ticket));
    std::lock_guard lock(mutex_);
    if (!log_.append(bytes, seq)) {
        logFailure();
        return false;
    }
    QByteArray& kept = live_[ticket.id];
    liveBytes_ += bytes.size() - kept.size();
    kept = std::move(bytes);
    return true;
}

// An id once taken is not given back when the append after it fails.
bool TicketSpool::takeId(SpooledTicket& ticket) {
    std::lock_guard lock(mutex_);
    if (folder_.isEmpty() || !log_.isOpen()) return false;
    ticket.id = nextId_++;
    return true;
}

QByteArray TicketSpool::liveRecordsLocked() const {
    QByteArray contents;
    contents.reserve(liveBytes_);
    for (const auto& [id, bytes] : live_) contents += bytes;
    return contents;
}

// Does not wait for durability; the sequence number is only needed by update().
bool TicketSpool::stage(SpooledTicket& ticket) {
    quint64 seq = 0;
    return takeId(ticket) && append(ticket, &seq);
}

// The sync covers everything appended so far, unsynced removals included.
void TicketSpool::commit() {
    if (log_.isOpen() && !log_.sync()) logFailure();
}

bool TicketSpool::add(SpooledTicket& ticket) { return takeId(ticket) && update(ticket); }

// An id of 0 means takeId never numbered the ticket, so it is refused. Otherwise the call waits
// until its own record is durable.
bool TicketSpool::update(const SpooledTicket& ticket) {
    quint64 seq = 0;
    if (ticket.id == 0 || !append(ticket, &seq)) return false;
    if (log_.waitDurable(seq)) return true;
    logFailure();
    return false;
}

// An id not in live_ (never spooled, or already removed) writes no record.
void TicketSpool::remove(const SpooledTicket& ticket) {
    std::lock_guard lock(mutex_);
    const auto it = live_.find(ticket.id);
    if (it == live_.end()) return;
    liveBytes_ -= it->second.size();
    live_.erase(it);
    // Not synced: a removal lost in a power failure prints that ticket once more, which
    // costs less than a sync per delivered ticket on the disk the orders are committed to.
    quint64 seq = 0;
    if (log_.isOpen() && !log_.append(removalRecord(ticket.id), &seq)) logFailure();
    compactLocked();
}

// Examples: no live tickets and a 300 KiB log is truncated; a 10 MiB log with 4 MiB live is
// rewritten; the same log with 6 MiB live is kept.
void TicketSpool::compactLocked() {
    if (!log_.isOpen()) return;
    const qint64 size = log_.size();
    bool done = true;
    if (live_.empty() && size > kTruncateBytes) {
        // Not synced either: the records it drops are of tickets that are gone.
        done = log_.truncate(false);
    } else if (size > kRewriteBytes && liveBytes_ < size / 2) {
        done = log_.reset(log_.path(), liveRecordsLocked());
    }
    if (!done) logFailure();
}

// When the log has closed, the line adds that the spool is off from now on.
void TicketSpool::logFailure() const {
    Failure failure = log_.failure();
    if (!log_.isOpen())
        failure.description += QStringLiteral(": the ticket spool is off until the next start, tickets are kept in memory only");
    ErrLog(kProcedure, failure);
}

// The exchange leaves left_ empty, so every later call returns nothing.
std::vector<SpooledTicket> TicketSpool::load() {
    std::lock_guard lock(mutex_);
    return std::exchange(left_, {});
}

}  // namespace tcpsrv
