#include "printing/ticket_spool.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include "core/file_utils.h"
#include "core/logs.h"

namespace tcpsrv {

namespace {

const QString kProcedure = QStringLiteral("TicketSpool");
const QString kSuffix = QStringLiteral(".tkt");
const QByteArray kMagic = "TCPSRV-TICKET 1\n";
constexpr int kHashBytes = 32;
constexpr int kMaxDepth = 8;  // nested blocks of a page document

QByteArray hashOf(QByteArrayView bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

void writeDocument(QDataStream& out, const PageDocument& doc) {
    out << doc.columnSeparator() << quint32(doc.ops().size());
    for (const PageOp& op : doc.ops()) {
        out << qint32(op.kind) << op.text << op.format << op.n[0] << op.n[1] << op.n[2] << op.n[3] << op.flag
            << bool(op.block) << bool(op.keep);
        if (op.block) writeDocument(out, *op.block);
        if (op.keep) writeDocument(out, *op.keep);
    }
}

bool readDocument(QDataStream& in, PageDocument* doc, int depth) {
    if (depth > kMaxDepth) return false;
    QChar separator;
    quint32 count = 0;
    in >> separator >> count;
    doc->setColumnSeparator(separator);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 kind = 0;
        PageOp op{PageOpKind::StartDoc, {}, {}, {0, 0, 0, 0}, false, nullptr, nullptr};
        bool hasBlock = false, hasKeep = false;
        in >> kind >> op.text >> op.format >> op.n[0] >> op.n[1] >> op.n[2] >> op.n[3] >> op.flag >> hasBlock >> hasKeep;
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

void writeMark(QDataStream& out, const std::optional<SlipMark>& mark) {
    out << bool(mark);
    if (mark) out << mark->orderPID << mark->orderTime << mark->kport << mark->slip << mark->failureText << mark->last;
}

void readMark(QDataStream& in, std::optional<SlipMark>* mark) {
    bool has = false;
    in >> has;
    if (!has) return;
    SlipMark m;
    in >> m.orderPID >> m.orderTime >> m.kport >> m.slip >> m.failureText >> m.last;
    *mark = m;
}

}  // namespace

QString spooledDestination(const SpooledTicket& t) {
    if (t.kind == SpooledTicket::Kind::Page) return t.page.printer;
    const QString destination = t.raw.port.destination.key();
    return destination.isEmpty() ? t.raw.port.name : t.raw.port.name + QStringLiteral(" (") + destination + QLatin1Char(')');
}

QByteArray spooledTicketBytes(const SpooledTicket& t) {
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
    return kMagic + hashOf(payload) + payload;
}

bool parseSpooledTicket(const QByteArray& bytes, SpooledTicket* t) {
    const qsizetype head = kMagic.size() + kHashBytes;
    if (bytes.size() < head || !bytes.startsWith(kMagic)) return false;
    const QByteArray payload = bytes.mid(head);
    if (hashOf(payload) != bytes.mid(kMagic.size(), kHashBytes)) return false;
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

bool TicketSpool::open(const QString& folder, Failure* failure) {
    std::lock_guard lock(mutex_);
    if (!makeOwnerOnlyPath(folder)) {
        *failure = Failure{76, QStringLiteral("cannot create the spool folder ") + folder};
        return false;
    }
    folder_ = folder;
    const QDir dir(folder);
    // A temporary file is a ticket whose hand-over did not finish: it was never queued.
    for (const QString& name : dir.entryList({QStringLiteral("*.tmp")}, QDir::Files)) QFile::remove(dir.filePath(name));
    for (const QString& name : dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files)) {
        bool ok = false;
        const quint64 id = name.chopped(kSuffix.size()).toULongLong(&ok);
        if (ok && id >= nextId_) nextId_ = id + 1;
    }
    return true;
}

QString TicketSpool::fileOf(quint64 id) const {
    return QDir(folder_).filePath(QStringLiteral("%1").arg(id, 16, 10, QLatin1Char('0')) + kSuffix);
}

bool TicketSpool::write(const SpooledTicket& ticket) {
    const QString target = fileOf(ticket.id);
    QString failedPath;
    if (!replaceFileDurably(target, tempOf(ticket.id), spooledTicketBytes(ticket), &failedPath)) {
        ErrLog(kProcedure, systemFailure(failedPath));
        return false;
    }
    if (!syncFolderOf(target)) ErrLog(kProcedure, systemFailure(folder_));
    return true;
}

bool TicketSpool::add(SpooledTicket& ticket) {
    std::lock_guard lock(mutex_);
    if (folder_.isEmpty()) return false;
    ticket.id = nextId_++;
    return write(ticket);
}

QString TicketSpool::tempOf(quint64 id) const { return fileOf(id).chopped(kSuffix.size()) + QStringLiteral(".tmp"); }

bool TicketSpool::stage(SpooledTicket& ticket) {
    QString temp;
    {
        std::lock_guard lock(mutex_);
        if (folder_.isEmpty()) return false;
        ticket.id = nextId_++;
        temp = tempOf(ticket.id);
    }
    // Written outside the lock: a commit syncing earlier tickets must not hold up this one.
    const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && writeAllBytes(fd, spooledTicketBytes(ticket));
    if (!written) ErrLog(kProcedure, systemFailure(temp));
    if (fd >= 0) ::close(fd);
    return written;
}

void TicketSpool::commit(const std::vector<quint64>& ids) {
    {
        std::lock_guard lock(mutex_);
        if (folder_.isEmpty() || ids.empty()) return;
    }
    // The staged files are this commit's alone, so the syncs run without the lock (stage()
    // and remove() go on meanwhile). Writing them all out first lets the first fdatasync's
    // journal commit carry the blocks of the others, so theirs find little left to do.
    std::vector<int> fds;
    fds.reserve(ids.size());
    for (const quint64 id : ids) {
        const int fd = ::open(QFile::encodeName(tempOf(id)).constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        fds.push_back(fd);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        const QByteArray temp = QFile::encodeName(tempOf(ids[i]));
        const bool synced = fds[i] >= 0 && ::fdatasync(fds[i]) == 0;
        if (fds[i] >= 0) ::close(fds[i]);
        if (!synced || ::rename(temp.constData(), QFile::encodeName(fileOf(ids[i])).constData()) != 0)
            ErrLog(kProcedure, systemFailure(tempOf(ids[i])));
    }
    if (!syncFolderOf(fileOf(ids.front()))) ErrLog(kProcedure, systemFailure(folder_));
}

bool TicketSpool::update(const SpooledTicket& ticket) {
    std::lock_guard lock(mutex_);
    return !folder_.isEmpty() && ticket.id > 0 && write(ticket);
}

void TicketSpool::remove(const SpooledTicket& ticket) {
    std::lock_guard lock(mutex_);
    if (folder_.isEmpty() || ticket.id == 0) return;
    // Not synced: a removal lost in a crash prints that ticket once more, which costs less
    // than a folder sync per delivered ticket on the disk the orders are committed to.
    if (::unlink(QFile::encodeName(fileOf(ticket.id)).constData()) != 0 && errno != ENOENT)
        ErrLog(kProcedure, systemFailure(fileOf(ticket.id)));
}

std::vector<SpooledTicket> TicketSpool::load() {
    std::lock_guard lock(mutex_);
    std::vector<SpooledTicket> tickets;
    if (folder_.isEmpty()) return tickets;
    const QDir dir(folder_);
    // Zero-padded names: the name order is the id order.
    for (const QString& name : dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        SpooledTicket ticket;
        if (file.open(QIODevice::ReadOnly) && parseSpooledTicket(file.readAll(), &ticket)) {
            tickets.push_back(std::move(ticket));
            continue;
        }
        file.close();
        ErrLog(kProcedure, Failure{1, QStringLiteral("damaged spool file set aside: ") + name});
        QFile::rename(file.fileName(), file.fileName() + QStringLiteral(".bad"));
    }
    return tickets;
}

}  // namespace tcpsrv
