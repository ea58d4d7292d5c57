// The ticket spool and the delivery lanes around it: tickets kept on disk until their
// destination has them, resumed in order by the next sink, page jobs retried, KPMark actions
// run on delivery and on give-up, backups.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <shared_mutex>
#include "core/logs.h"
#include "core/server_state.h"
#include "printing/printer_sink.h"
#include "printing/ticket_spool.h"

using namespace tcpsrv;

namespace {

// Builds a route that writes a port's output into a file, with no wait after initialising.
// Pointing it into a folder that does not exist makes the destination fail.
PortRoute fileRoute(const QString& name, const QString& path) {
    PortRoute route{name, {}, 0};
    route.destination.kind = PortDestination::Kind::File;
    route.destination.path = path;
    return route;
}

// Every raw ticket uses the same form name and initialisation bytes; those bytes appear before
// each body in the output files checked below.
RawTicket rawTicket(const PortRoute& route, const QByteArray& body, std::optional<SlipMark> mark = std::nullopt) {
    return RawTicket{QStringLiteral("frmTM88II_TM_LPTKPort"), route, QByteArray("\x1B@"), body, std::move(mark)};
}

// Builds a page document with a running head, a conditional page break with kept lines, a table
// and a rule, so that a round trip through the spool file covers each of these parts.
PageDocument slipDocument(const QString& title) {
    PageDocument doc;
    doc.docName(title);
    doc.startDoc();
    doc.fontName(QStringLiteral("Arial"));
    PageDocument head;
    head.paragraph(title + QStringLiteral(" (續)"));
    doc.pageHead(std::move(head));
    PageDocument block, keep;
    block.newPage();
    keep.table(QStringLiteral("<3000|<650"), QStringLiteral("宮保雞丁|1;"), true);
    doc.breakIfBelow(7000, std::move(block), std::move(keep), 8000);
    doc.rule(0, 3680);
    doc.endDoc();
    return doc;
}

// The mark's last flag is true. Delivering it writes slip 0007 for A1-1, and a give-up sets the
// status message to its failure text.
const SlipMark kMark{QStringLiteral("A1-1"), QStringLiteral("12:00:15"), QStringLiteral("PK"), QStringLiteral("0007"),
                     QStringLiteral("K廚房送廚失敗(PK), 點單號:A1-1"), true};

// Polls every 10 ms and returns false once timeoutMs has passed without done() holding. A wait can
// therefore also prove that something did not happen.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QThread::msleep(10);
    }
    return true;
}

class TicketSpoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        setLogTargets(LogTargets{path(QStringLiteral("tcpsrv.LOG")), path(QStringLiteral("tcpsrv.ERR")),
                                 QStringLiteral("tcpsrv"), nullptr});
    }
    void TearDown() override { setLogTargets(LogTargets{}); }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts the tickets left on disk by reading the spool folder directly, not through any sink.
    int spooled() const {
        return int(readSpoolFolder(path(QStringLiteral("SPOOL"))).tickets.size());
    }
    // A sink on this folder's spool; a failed attempt is tried again after 1 ms.
    std::unique_ptr<PrinterSink> sink(TicketSpool& spool, PrinterSink::PagePrinter page = {}) {
        // The spool is opened on every call, so a later sink in the same test picks up what an
        // earlier one left.
        Failure failure;
        EXPECT_TRUE(spool.open(path(QStringLiteral("SPOOL")), &failure)) << failure.description.toStdString();
        auto s = page ? std::make_unique<PrinterSink>(state_, std::move(page)) : std::make_unique<PrinterSink>(state_);
        s->setSpool(&spool);
        // With a 300 s give-up, no ticket is abandoned within a test unless the test shortens it.
        s->setRetry(DeliveryRetry{.firstWaitMs = 1, .longestWaitMs = 5, .giveUpSeconds = 300});
        // The default mark writer records each mark as orderPID=value. The mutex is needed because
        // marks() reads the same list from the test thread.
        s->setMarkWriter([this](const std::vector<PrinterSink::MarkWrite>& marks, QString*) {
            std::lock_guard lock(marksMutex_);
            for (const auto& [mark, value] : marks) marks_ << mark.orderPID + QLatin1Char('=') + value;
            return true;
        });
        return s;
    }
    QStringList marks() {
        std::lock_guard lock(marksMutex_);
        return marks_;
    }

    QTemporaryDir dir_;
    ServerState state_;
    std::mutex marksMutex_;
    QStringList marks_;
};

// Both kinds of ticket must come back from their file form with every field: route, destination
// key, wait, body, mark, queue time and the port they were moved from. The page document is
// compared through its dump.
TEST(SpooledTicketFile, KeepsEveryPartOfARawTicketAndAPageDocument) {
    SpooledTicket raw;
    raw.id = 12;
    raw.kind = SpooledTicket::Kind::Raw;
    raw.raw = rawTicket(PortRoute{QStringLiteral("COM2"), {PortDestination::Kind::Tcp, {}, QStringLiteral("bar"), 9100}, 250},
                        QByteArray("\x1B" "a\x00 body", 9), kMark);
    raw.queuedAt = QDateTime(QDate(2025, 1, 2), QTime(12, 0, 15));
    raw.movedFrom = QStringLiteral("LPT1");
    SpooledTicket back;
    ASSERT_TRUE(parseSpooledTicket(spooledTicketBytes(raw), &back));
    EXPECT_EQ(back.id, 12u);
    EXPECT_EQ(back.raw.port.name, QStringLiteral("COM2"));
    EXPECT_EQ(back.raw.port.destination.key(), raw.raw.port.destination.key());
    EXPECT_EQ(back.raw.port.initWaitMs, 250);
    EXPECT_EQ(back.raw.body, raw.raw.body);
    ASSERT_TRUE(back.raw.mark.has_value());
    EXPECT_EQ(back.raw.mark->slip, QStringLiteral("0007"));
    EXPECT_EQ(back.raw.mark->failureText, kMark.failureText);
    EXPECT_EQ(back.queuedAt, raw.queuedAt);
    EXPECT_EQ(back.movedFrom, QStringLiteral("LPT1"));

    SpooledTicket page;
    page.id = 13;
    page.kind = SpooledTicket::Kind::Page;
    page.page = PageJob{QStringLiteral("Kitchen"), QStringLiteral("Arial"), slipDocument(QStringLiteral("熱炒出菜單-0001")), {}};
    const QByteArray bytes = spooledTicketBytes(page);
    SpooledTicket pageBack;
    ASSERT_TRUE(parseSpooledTicket(bytes, &pageBack));
    EXPECT_EQ(pageBack.page.printer, QStringLiteral("Kitchen"));
    EXPECT_EQ(pageBack.page.document.dump(), page.page.document.dump());
    EXPECT_FALSE(pageBack.page.mark.has_value());

    // A damaged file is refused, not half read.
    QByteArray damaged = bytes;
    // One byte changed near the end, or the second half missing, must make parsing fail rather
    // than return part of a ticket.
    damaged[damaged.size() - 3] = char(damaged[damaged.size() - 3] ^ 0x55);
    EXPECT_FALSE(parseSpooledTicket(damaged, &pageBack));
    EXPECT_FALSE(parseSpooledTicket(bytes.left(bytes.size() / 2), &pageBack));
}

// The destination folder is missing, so the three tickets stay spooled and stop(0) reports that
// work was left. Once the folder exists, a new sink resumes them ahead of a fourth ticket, so all
// four print in order and the spool empties.
TEST_F(TicketSpoolTest, WaitingTicketsStayOnDiskAndTheNextSinkPrintsThemInOrder) {
    const PortRoute dead = fileRoute(QStringLiteral("LPT1"), path(QStringLiteral("later/lpt1.out")));
    {
        TicketSpool spool;
        auto first = sink(spool);
        for (int i = 1; i <= 3; ++i) first->deliver(rawTicket(dead, QByteArray("ticket ") + QByteArray::number(i) + '\n'));
        EXPECT_TRUE(waitUntil([&] { return spooled() == 3; }));
        EXPECT_FALSE(first->stop(0));
    }
    EXPECT_EQ(spooled(), 3);
    // Each spool file must be unreadable to group and others.
    for (const QString& name : QDir(path(QStringLiteral("SPOOL"))).entryList(QDir::Files))
        EXPECT_EQ(QFileInfo(path(QStringLiteral("SPOOL/") + name)).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                  QFile::Permissions()) << name.toStdString();

    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("later")));
    TicketSpool spool;
    auto next = sink(spool);
    next->resume();
    next->deliver(rawTicket(dead, "ticket 4\n"));
    ASSERT_TRUE(next->waitIdle(10000));
    EXPECT_EQ(read(QStringLiteral("later/lpt1.out")),
              QByteArray("\x1B@ticket 1\n\x1B@ticket 2\n\x1B@ticket 3\n\x1B@ticket 4\n"));
    EXPECT_EQ(spooled(), 0);
}

// Settling reports the requests whose tickets are spooled, one list per round. A comes after a
// quiet spell and settles at once. B arrives inside the ten-minute spacing, so it waits, C and D
// join it, and only the stop ends the wait, settling B, C and D in one round.
TEST_F(TicketSpoolTest, BatchesHandedOverSoonAfterARoundShareTheNextRoundsSyncs) {
    const PortRoute lpt1 = fileRoute(QStringLiteral("LPT1"), path(QStringLiteral("lpt1.out")));
    TicketSpool spool;
    auto s = sink(spool);
    std::mutex settledMutex;
    std::vector<QStringList> rounds;
    s->setSettle([&](const QStringList& requests) {
        std::lock_guard lock(settledMutex);
        rounds.push_back(requests);
    });
    const auto settled = [&] {
        std::lock_guard lock(settledMutex);
        return rounds;
    };
    // Long enough that only the stop ends the wait for the second round.
    s->setSyncSpacing(std::chrono::minutes(10));
    const auto batch = [&](const QString& request) {
        RawTicket ticket = rawTicket(lpt1, request.toUtf8() + '\n');
        ticket.request = request;
        s->deliver(std::move(ticket));
        EXPECT_TRUE(s->settleWhenSpooled(request));
    };

    // The first batch after a quiet spell does not wait for the spacing.
    batch(QStringLiteral("A"));
    ASSERT_TRUE(waitUntil([&] { return settled().size() == 1; }));
    batch(QStringLiteral("B"));
    // The 300 ms wait must run out, showing that B did not settle on its own.
    EXPECT_FALSE(waitUntil([&] { return settled().size() > 1; }, 300));
    batch(QStringLiteral("C"));
    batch(QStringLiteral("D"));

    EXPECT_TRUE(s->stop(10000));
    EXPECT_EQ(settled(), (std::vector<QStringList>{{QStringLiteral("A")},
                                                   {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}}));
    EXPECT_EQ(read(QStringLiteral("lpt1.out")), QByteArray("\x1B@A\n\x1B@B\n\x1B@C\n\x1B@D\n"));
    EXPECT_EQ(spooled(), 0);
}

// A test clock decides the readiness window. After LPT1 delivers, it is reported ready without
// being opened for up to 999 ms; at 1000 ms it is opened again and found missing.
TEST_F(TicketSpoolTest, APortThatTookATicketAMomentAgoIsReadyWithoutBeingOpened) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("ports")));
    const PortRoute lpt1 = fileRoute(QStringLiteral("LPT1"), path(QStringLiteral("ports/lpt1.out")));
    const PortRoute lpt2 = fileRoute(QStringLiteral("LPT2"), path(QStringLiteral("ports/lpt2.out")));
    TicketSpool spool;
    auto s = sink(spool);
    std::atomic<qint64> ms{0};
    const QDateTime start(QDate(2026, 12, 14), QTime(12, 0));
    s->setClock([&] { return start.addMSecs(ms); });
    EXPECT_TRUE(s->isPortReady(lpt1));
    s->deliver(rawTicket(lpt1, "ticket\n"));
    ASSERT_TRUE(s->waitIdle(10000));

    // The folder goes: only the port that has not printed is opened and found missing.
    ASSERT_TRUE(QDir(path(QStringLiteral("ports"))).removeRecursively());
    ms = 999;
    EXPECT_TRUE(s->isPortReady(lpt1));
    EXPECT_FALSE(s->isPortReady(lpt2));
    // Readiness is kept per port name: PRN, with LPT1's destination, has not delivered, so it is
    // opened and fails.
    EXPECT_FALSE(s->isPortReady(PortRoute{QStringLiteral("PRN"), lpt1.destination, 0}));
    ms = 1000;
    EXPECT_FALSE(s->isPortReady(lpt1));

    // A lane that failed since its last delivery is opened again at once.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("ports")));
    s->deliver(rawTicket(lpt1, "again\n"));
    ASSERT_TRUE(s->waitIdle(10000));
    ASSERT_TRUE(QDir(path(QStringLiteral("ports"))).removeRecursively());
    s->deliver(rawTicket(lpt1, "lost folder\n"));
    // After a failed delivery the lane shows as down, and that port is no longer reported ready,
    // even within the window.
    ASSERT_TRUE(waitUntil([&] { return !s->lanes().empty() && s->lanes().front().down; }));
    EXPECT_FALSE(s->isPortReady(lpt1));
    s->stop(0);
}

// Five tickets for LPT1 print while COM3's folder is missing. Afterwards only COM3's lane is down,
// with one ticket waiting, and only that ticket remains spooled.
TEST_F(TicketSpoolTest, OneDeadDestinationDoesNotHoldUpAnother) {
    TicketSpool spool;
    auto s = sink(spool);
    const PortRoute dead = fileRoute(QStringLiteral("COM3"), path(QStringLiteral("missing/com3.out")));
    const PortRoute alive = fileRoute(QStringLiteral("LPT1"), path(QStringLiteral("lpt1.out")));
    s->deliver(rawTicket(dead, "dead\n"));
    for (int i = 0; i < 5; ++i) s->deliver(rawTicket(alive, "alive\n"));
    ASSERT_TRUE(waitUntil([&] { return read(QStringLiteral("lpt1.out")).count("alive") == 5; }));
    // Only the dead printer's ticket waits.
    const auto onlyTheDeadWaits = [&] {
        const auto lanes = s->lanes();
        return lanes.size() == 2 && std::all_of(lanes.begin(), lanes.end(), [](const PrinterSink::LaneView& lane) {
                   return lane.waiting == (lane.name.startsWith(QStringLiteral("COM3")) ? 1 : 0) &&
                          lane.down == lane.name.startsWith(QStringLiteral("COM3"));
               });
    };
    EXPECT_TRUE(waitUntil(onlyTheDeadWaits));
    EXPECT_EQ(spooled(), 1);
    s->stop(0);
}

// The page printer fails the first two calls. With the 1 ms retry the third call succeeds, the job
// leaves the spool, and no fourth call is made.
TEST_F(TicketSpoolTest, APageJobIsTriedAgainUntilThePrinterTakesIt) {
    std::atomic<int> calls{0};
    TicketSpool spool;
    auto s = sink(spool, [&calls](const PageJob&, QString* error) {
        if (++calls < 3) {
            *error = QStringLiteral("printer offline");
            return false;
        }
        return true;
    });
    s->deliver(PageJob{QStringLiteral("Kitchen"), QStringLiteral("Arial"), slipDocument(QStringLiteral("t")), {}});
    ASSERT_TRUE(s->waitIdle(10000));
    EXPECT_EQ(calls.load(), 3);
    EXPECT_EQ(spooled(), 0);
}

// A mark whose last flag is false writes nothing, so only the second document writes A1-1=0007.
// With giveUpSeconds 0, the raw ticket for a missing folder is given up at once: the mark gets
// 9999, the status message shows the failure text, and the ticket leaves the spool.
TEST_F(TicketSpoolTest, TheLastDocumentOfAStationWritesTheSlipAndAGiveUpTheFailureMark) {
    TicketSpool spool;
    auto s = sink(spool, [](const PageJob&, QString*) { return true; });
    SlipMark notLast = kMark;
    notLast.last = false;
    s->deliver(PageJob{QStringLiteral("Kitchen"), QStringLiteral("Arial"), slipDocument(QStringLiteral("1")), notLast});
    s->deliver(PageJob{QStringLiteral("Kitchen"), QStringLiteral("Arial"), slipDocument(QStringLiteral("2")), kMark});
    ASSERT_TRUE(s->waitIdle(10000));
    EXPECT_EQ(marks(), QStringList{QStringLiteral("A1-1=0007")});

    s->setRetry(DeliveryRetry{.giveUpSeconds = 0});
    s->deliver(rawTicket(fileRoute(QStringLiteral("LPT2"), path(QStringLiteral("missing/lpt2.out"))), "x", kMark));
    ASSERT_TRUE(s->waitIdle(10000));
    EXPECT_EQ(marks(), (QStringList{QStringLiteral("A1-1=0007"), QStringLiteral("A1-1=9999")}));
    EXPECT_EQ(state_.statusMsg.get(), kMark.failureText);
    EXPECT_EQ(spooled(), 0);
}

TEST_F(TicketSpoolTest, MarksAreWrittenTogetherAndOneThatFailsKeepsOnlyItsTicketForTheNextStart) {
    TicketSpool spool;
    std::atomic<int> printed{0};
    auto s = sink(spool, [&printed](const PageJob&, QString*) {
        ++printed;
        return true;
    });
    // Three printers deliver while the database lock is taken: their marks wait for it together.
    std::shared_mutex databaseLock;
    std::mutex callsMutex;
    QList<QStringList> calls;
    s->setMarkWriter(
        [&](const std::vector<PrinterSink::MarkWrite>& marks, QString* error) {
            QStringList call;
            for (const auto& [mark, value] : marks) call << mark.orderPID;
            std::lock_guard lock(callsMutex);
            calls << call;
            // Any call that includes BAD fails. The expectations need A1-1 and A1-2 to be written
            // by calls without BAD, and only BAD's ticket to be kept on disk.
            if (!call.contains(QStringLiteral("BAD"))) return true;
            *error = QStringLiteral("row locked");
            return false;
        },
        &databaseLock);
    std::unique_lock held(databaseLock);
    for (const char* order : {"A1-1", "BAD", "A1-2"}) {
        SlipMark mark = kMark;
        mark.orderPID = QString::fromLatin1(order);
        s->deliver(PageJob{QStringLiteral("Kitchen ") + mark.orderPID, QStringLiteral("Arial"), slipDocument(mark.orderPID), mark});
    }
    ASSERT_TRUE(waitUntil([&] { return printed == 3; }));
    held.unlock();
    ASSERT_TRUE(s->waitIdle(10000));
    s->stop(0);
    QStringList written;
    for (const QStringList& call : calls)
        if (!call.contains(QStringLiteral("BAD"))) written << call;
    written.sort();
    EXPECT_EQ(written, (QStringList{QStringLiteral("A1-1"), QStringLiteral("A1-2")}));
    EXPECT_EQ(spooled(), 1);

    // The next start writes the kept ticket's mark without printing it again.
    auto next = sink(spool, [&printed](const PageJob&, QString*) {
        ++printed;
        return true;
    });
    // The new sink uses the fixture's mark writer. Resuming writes BAD=0007 and removes the kept
    // ticket, while the printed count stays at 3.
    next->resume();
    ASSERT_TRUE(next->waitIdle(10000));
    EXPECT_EQ(printed.load(), 3);
    EXPECT_EQ(marks(), QStringList{QStringLiteral("BAD=0007")});
    EXPECT_EQ(spooled(), 0);
}

// Kitchen always fails, and backupAfterSeconds 0 hands its jobs to the backup at once; the second
// function maps Kitchen to Bar. Both jobs print on Bar in their order, each with a paragraph
// naming Kitchen as the original printer, and nothing stays spooled.
TEST_F(TicketSpoolTest, AFailingDestinationHandsItsTicketsToItsBackupWithItsName) {
    TicketSpool spool;
    QStringList printed;
    std::mutex printedMutex;
    auto s = sink(spool, [&](const PageJob& job, QString* error) {
        if (job.printer == QLatin1String("Kitchen")) {
            *error = QStringLiteral("offline");
            return false;
        }
        std::lock_guard lock(printedMutex);
        printed << job.printer + QLatin1Char(':') + job.document.dump().join(QLatin1Char('/'));
        return true;
    });
    s->setRetry(DeliveryRetry{.firstWaitMs = 1, .longestWaitMs = 5, .giveUpSeconds = 300, .backupAfterSeconds = 0});
    s->setBackups([](const QString&) { return std::nullopt; },
                  [](const QString& printer) { return printer == QLatin1String("Kitchen") ? QStringLiteral("Bar") : QString(); });
    s->deliver(PageJob{QStringLiteral("Kitchen"), QStringLiteral("Arial"), slipDocument(QStringLiteral("one")), {}});
    s->deliver(PageJob{QStringLiteral("Kitchen"), QStringLiteral("Arial"), slipDocument(QStringLiteral("two")), {}});
    ASSERT_TRUE(s->waitIdle(10000));
    ASSERT_EQ(printed.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(printed[i].startsWith(QStringLiteral("Bar:docname \"") + (i ? QStringLiteral("two") : QStringLiteral("one"))))
            << printed[i].toStdString();
        EXPECT_TRUE(printed[i].contains(QStringLiteral("start/para \"*** 原出單機: Kitchen ***\""))) << printed[i].toStdString();
    }
    EXPECT_EQ(spooled(), 0);
}

}  // namespace
