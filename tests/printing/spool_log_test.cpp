// The ticket spool's file: what a later start reads back after removals, changes, a crash
// in the middle of a record, a damaged record, a failed write, the files of an earlier
// version, and the log emptied or rewritten as it grows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include "core/logs.h"
#include "printing/ticket_spool.h"

using namespace tcpsrv;

namespace {

// Each test sends the log and the error log into its temporary folder so that the error text can
// be checked. The spool log in SPOOL/tickets.log is read directly.
class SpoolLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        setLogTargets(LogTargets{path(QStringLiteral("tcpsrv.LOG")), path(QStringLiteral("tcpsrv.ERR")),
                                 QStringLiteral("tcpsrv"), nullptr});
    }
    // Resetting the targets keeps later tests from logging into a folder that is deleted with the
    // fixture.
    void TearDown() override { setLogTargets(LogTargets{}); }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString folder() const { return path(QStringLiteral("SPOOL")); }
    QString logFile() const { return path(QStringLiteral("SPOOL/tickets.log")); }
    QByteArray read(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& file, const QByteArray& bytes) const {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void open(TicketSpool& spool) const {
        Failure failure;
        ASSERT_TRUE(spool.open(folder(), &failure)) << failure.description.toStdString();
    }
    // Every test ticket is a raw one for LPT1 with the same form name and initialisation bytes,
    // differing only in its body.
    static SpooledTicket ticket(const QByteArray& body) {
        SpooledTicket t;
        t.kind = SpooledTicket::Kind::Raw;
        t.raw = RawTicket{QStringLiteral("frmTM88II_TM_LPTKPort"), PortRoute{QStringLiteral("LPT1"), {}, 0},
                          QByteArray("\x1B@"), body, std::nullopt};
        return t;
    }
    static QStringList bodies(const std::vector<SpooledTicket>& tickets) {
        QStringList out;
        // Only the first 20 body bytes are shown, followed by " delivered" for a ticket marked
        // that way; this is all the expectations compare.
        for (const SpooledTicket& t : tickets)
            out << QString::fromLatin1(t.raw.body.left(20)) + (t.delivered ? QStringLiteral(" delivered") : QString());
        return out;
    }
    // What the next start finds (and keeps: a new spool object on the folder).
    QStringList nextStart() const {
        TicketSpool spool;
        Failure failure;
        // EXPECT is used rather than ASSERT because a fatal assertion cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(spool.open(folder(), &failure));
        return bodies(spool.load());
    }

    QTemporaryDir dir_;
};

// a is added alone, and b and c are staged and then committed together. Then a is removed and c
// updated. Ids follow the order of adding and staging, and the next start finds b, c as delivered,
// and d.
TEST_F(SpoolLog, TheNextStartFindsWhatWasLeftWithItsLastStateAndNothingRemoved) {
    {
        TicketSpool spool;
        open(spool);
        SpooledTicket a = ticket("a"), b = ticket("b"), c = ticket("c"), d = ticket("d");
        ASSERT_TRUE(spool.add(a));
        ASSERT_TRUE(spool.stage(b));
        ASSERT_TRUE(spool.stage(c));
        spool.commit();
        spool.remove(a);
        c.delivered = true;
        ASSERT_TRUE(spool.update(c));
        ASSERT_TRUE(spool.add(d));
        EXPECT_TRUE(a.id < b.id && b.id < c.id && c.id < d.id);
    }
    EXPECT_EQ(nextStart(), (QStringList{QStringLiteral("b"), QStringLiteral("c delivered"), QStringLiteral("d")}));
    // The start wrote a log of what it found: the next one finds the same, and new tickets
    // come after them.
    TicketSpool spool;
    open(spool);
    const std::vector<SpooledTicket> left = spool.load();
    ASSERT_EQ(left.size(), 3u);
    SpooledTicket e = ticket("e");
    ASSERT_TRUE(spool.add(e));
    // A new ticket's id comes after the highest one reloaded, and the folder then holds four
    // tickets.
    EXPECT_GT(e.id, left.back().id);
    EXPECT_EQ(readSpoolFolder(folder()).tickets.size(), 4u);
    // The log must be unreadable to group and others, and not writable by others.
    EXPECT_EQ(QFileInfo(logFile()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(SpoolLog, ARecordCutShortIsDroppedAndADamagedOneSetAsideWithWhatFollows) {
    {
        TicketSpool spool;
        open(spool);
        for (const char* body : {"first", "second", "third"}) {
            SpooledTicket t = ticket(body);
            ASSERT_TRUE(spool.add(t));
        }
    }
    const QByteArray whole = read(logFile());
    // Bodies of 5, 6 and 5 bytes make records of L, L + 1 and L bytes for some L. A total of 3L +
    // 1 divided by 3 therefore gives L, the exact start of the second record, and recordSize / 2
    // further on lands inside it.
    const qsizetype recordSize = whole.size() / 3;

    // A crash while the third record was being appended: the first two are kept, quietly.
    write(logFile(), whole.left(whole.size() - 3));
    // Losing the last 3 bytes cuts the third record short, as a crash during its append would. The
    // first two records survive, and no .bad file appears.
    EXPECT_EQ(nextStart(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_FALSE(QFile::exists(logFile() + QStringLiteral(".bad")));

    // A byte of the second record changed: the first is kept, the rest is set aside and said.
    QByteArray damaged = whole;
    // Flipping one bit in the second record makes it unreadable. The first record is kept, and
    // everything from the second record on goes to the .bad file and is reported in the error log.
    damaged[recordSize + recordSize / 2] = char(damaged[recordSize + recordSize / 2] ^ 0x20);
    write(logFile(), damaged);
    EXPECT_EQ(readSpoolFolder(folder()).damaged, 1);
    EXPECT_EQ(nextStart(), QStringList{QStringLiteral("first")});
    EXPECT_EQ(read(logFile() + QStringLiteral(".bad")), damaged.mid(recordSize));
    EXPECT_TRUE(read(path(QStringLiteral("tcpsrv.ERR"))).contains("damaged spool records set aside"));
}

// Files in the earlier layout, one per ticket named by its 16-digit zero-padded id, are read into
// the log and removed. The unparsable 13 is renamed .bad, and the .tmp file is dropped. The next
// id is 13, one past the highest valid id (12), not past the damaged file.
TEST_F(SpoolLog, TheFilesOfTheEarlierVersionAreMovedIntoTheLog) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("SPOOL")));
    for (const auto& [id, body] : {std::pair{7, "seven"}, std::pair{12, "twelve"}}) {
        SpooledTicket t = ticket(body);
        t.id = quint64(id);
        write(path(QStringLiteral("SPOOL/%1.tkt").arg(id, 16, 10, QLatin1Char('0'))), spooledTicketBytes(t));
    }
    write(path(QStringLiteral("SPOOL/0000000000000013.tkt")), "TCPSRV-TICKET 1\nnot a ticket");
    write(path(QStringLiteral("SPOOL/0000000000000014.tmp")), "a hand-over that did not finish");

    TicketSpool spool;
    open(spool);
    EXPECT_EQ(bodies(spool.load()), (QStringList{QStringLiteral("seven"), QStringLiteral("twelve")}));
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.tkt"), QStringLiteral("*.tmp")}, QDir::Files), QStringList{});
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("SPOOL/0000000000000013.tkt.bad"))));
    SpooledTicket next = ticket("next");
    ASSERT_TRUE(spool.add(next));
    EXPECT_EQ(next.id, 13u);
    EXPECT_EQ(nextStart(), (QStringList{QStringLiteral("seven"), QStringLiteral("twelve"), QStringLiteral("next")}));
}

// A 300 KiB ticket added and removed leaves nothing waiting, so the log is emptied. Ten further 1
// MiB tickets, each added and removed while waiting stays, would make a log of over 10 MiB if
// records were only appended. The log must stay under 4 MiB and still hold waiting.
TEST_F(SpoolLog, IsEmptiedWhenNothingIsLeftAndRewrittenWhenItHasGrownAroundAWaitingTicket) {
    TicketSpool spool;
    open(spool);
    const QByteArray large(300 * 1024, 'x');
    SpooledTicket a = ticket(large);
    ASSERT_TRUE(spool.add(a));
    spool.remove(a);
    EXPECT_EQ(QFileInfo(logFile()).size(), 0);

    SpooledTicket waiting = ticket("waiting");
    ASSERT_TRUE(spool.add(waiting));
    const QByteArray huge(1024 * 1024, 'y');
    for (int i = 0; i < 10; ++i) {
        SpooledTicket t = ticket(huge);
        ASSERT_TRUE(spool.add(t));
        spool.remove(t);
    }
    EXPECT_LT(QFileInfo(logFile()).size(), 4 * 1024 * 1024);
    EXPECT_EQ(nextStart(), QStringList{QStringLiteral("waiting")});
}

TEST_F(SpoolLog, AFailedWriteLeavesNoPartOfItsRecordBeforeTheNextOnes) {
    TicketSpool spool;
    open(spool);
    SpooledTicket before = ticket("before");
    ASSERT_TRUE(spool.add(before));
    // The disk fills up in the middle of a record (a file size limit does the same).
    const sighandler_t previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limit = old;
    // The limit is 1000 bytes beyond the current log, too small for the 5000-byte body. SIGXFSZ is
    // ignored just before, so the write fails instead of ending the process.
    limit.rlim_cur = rlim_t(QFileInfo(logFile()).size() + 1000);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    SpooledTicket tooLarge = ticket(QByteArray(5000, 'z'));
    const bool staged = spool.add(tooLarge);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the signal handler are restored before the result is checked, so a failed
    // expectation cannot leave them in place.
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(staged);

    SpooledTicket after = ticket("after");
    ASSERT_TRUE(spool.add(after));
    // after is read back cleanly only if no bytes of the failed record stayed in front of it.
    EXPECT_EQ(nextStart(), (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
}

}  // namespace
