// The order intake journal: the file itself, and end to end a crash in a burst of orders,
// the replay of an unfinished request and of one whose batch is already stored.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include "order_burst.h"
#include "order_lines.h"
#include "order_server.h"
#include "core/logs.h"
#include "db/deferred_commits.h"
#include "orders/intake_journal.h"
#include "orders/intake_requests.h"

using tcpsrv::IntakeEntry;
using tcpsrv::IntakeJournal;

namespace {

IntakeEntry entry(const QString& id, const QString& body, const QString& type = QStringLiteral("ORDERB")) {
    return IntakeEntry{id, type, 3, QStringLiteral("10.0.0.7"), QDateTime(QDate(2025, 1, 2), QTime(12, 34, 56, 789)),
                       QStringLiteral("00"), body};
}

void expectSame(const IntakeEntry& a, const IntakeEntry& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.slot, b.slot);
    EXPECT_EQ(a.peer, b.peer);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.subCode, b.subCode);
    EXPECT_EQ(a.body, b.body);
}

// Returns an empty array when the file cannot be opened, so a journal file that is missing
// compares equal to an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Appends the bytes unchanged, without framing them as an entry; the tests use it to lay down torn
// or damaged lines. The ASSERT only ends this helper, so the calling test still goes on.
void appendRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(bytes);
}

// dir is declared before path, so the temporary directory exists when path is built from it. Each
// test gets a fresh directory, removed with the fixture.
class JournalFile : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("tcpsrv.JNL"));
};

// Closing the first journal at the end of the block lets the raw bytes of a torn entry go after
// everything it wrote.
TEST_F(JournalFile, OpenEntriesSurviveInOrderDoneOnesAndATornTailDoNot) {
    // Bodies as terminals send them: Big5 text, TAB and ";" separators; a line break too.
    const QString body = QStringLiteral("1\t5\tA5\t2\t540\tU01\tP01;A5\t1\t宮保雞丁\tNM\t180\t1\t180;\n");
    {
        IntakeJournal journal;
        tcpsrv::Failure failure;
        ASSERT_TRUE(journal.open(path, &failure)) << failure.description.toStdString();
        // A journal opened on a file that does not exist yet recovers nothing.
        EXPECT_TRUE(journal.takeRecovered().empty());
        for (const char* id : {"a", "b", "c", "d"}) ASSERT_TRUE(journal.append(entry(QString::fromLatin1(id), body)));
        journal.finish(QStringLiteral("b"));
        journal.finish(QStringLiteral("d"));
        // Four appended minus two finished leaves a and c open.
        EXPECT_EQ(journal.openEntries(), 2u);
    }
    // A crash while the next entry was being written leaves half a line.
    appendRaw(path, tcpsrv::intakeEntryLine(entry(QStringLiteral("e"), body)).left(40));

    IntakeJournal journal;
    tcpsrv::Failure failure;
    ASSERT_TRUE(journal.open(path, &failure));
    // Recovery keeps the order of the file (a before c). The half line of e, cut at 40 bytes with
    // no line end, is dropped.
    const std::vector<IntakeEntry> recovered = journal.takeRecovered();
    ASSERT_EQ(recovered.size(), 2u);
    expectSame(recovered[0], entry(QStringLiteral("a"), body));
    expectSame(recovered[1], entry(QStringLiteral("c"), body));
    // takeRecovered hands the entries over once; a second call gets an empty list.
    EXPECT_TRUE(journal.takeRecovered().empty()) << "taken once";
    // The file now holds the open entries only, so appending goes on after whole lines.
    EXPECT_EQ(readAll(path), tcpsrv::intakeEntryLine(recovered[0]) + tcpsrv::intakeEntryLine(recovered[1]));
    ASSERT_TRUE(journal.append(entry(QStringLiteral("f"), body)));
    journal.finish(QStringLiteral("a"));
    journal.finish(QStringLiteral("c"));
    // Of a, c and f only f is still open after a and c are finished.
    EXPECT_EQ(journal.openEntries(), 1u);
}

TEST_F(JournalFile, DamagedLinesAreNotReplayed) {
    const QByteArray good = tcpsrv::intakeEntryLine(entry(QStringLiteral("a"), QStringLiteral("x")));
    QByteArray flipped = tcpsrv::intakeEntryLine(entry(QStringLiteral("b"), QStringLiteral("y")));
    // Swapping byte 20 between 'Q' and 'R' always changes it, whatever it held, so the line no
    // longer matches its check.
    flipped[20] = flipped[20] == 'Q' ? 'R' : 'Q';
    // In the third case the good line after the damaged one is not counted. Recovery stops at the
    // first damaged line, so only a is recovered.
    const struct {
        const char* what;
        QByteArray bytes;
        size_t recovered;
    } cases[] = {
        {"good line", good, 1},
        {"checksum does not match", flipped, 0},
        {"good line, then a damaged one, then a good one", good + flipped + tcpsrv::intakeEntryLine(entry(QStringLiteral("c"), QStringLiteral("z"))), 1},
        {"zeros from a torn block", good + QByteArray(64, '\0') + '\n', 1},
        {"done marker of an unknown id", "D\tzz\n" + good, 1},
    };
    for (const auto& c : cases) {
        // Each case starts from its own bytes alone, not from the file the case before it left.
        QFile::remove(path);
        appendRaw(path, c.bytes);
        IntakeJournal journal;
        tcpsrv::Failure failure;
        ASSERT_TRUE(journal.open(path, &failure)) << c.what;
        EXPECT_EQ(journal.takeRecovered().size(), c.recovered) << c.what;
    }
}

// 200 entries of about 2000 bytes each come to well over 256 KiB. Staying below that proves the
// file is emptied while the journal runs, not only at the next open.
TEST_F(JournalFile, EmptiedOnceEverythingIsDone) {
    IntakeJournal journal;
    tcpsrv::Failure failure;
    ASSERT_TRUE(journal.open(path, &failure));
    const QString body(2000, QLatin1Char('x'));
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(journal.append(entry(QString::number(i), body)));
        journal.finish(QString::number(i));
    }
    EXPECT_LT(journal.fileSize(), 256 * 1024) << "emptied on the way";
    // The size the journal reports is the size on disk.
    EXPECT_EQ(QFileInfo(path).size(), journal.fileSize());
    IntakeJournal again;
    ASSERT_TRUE(again.open(dir.filePath(QStringLiteral("copy.JNL")), &failure));
}

TEST_F(JournalFile, ConcurrentWritersShareTheSyncAndLoseNothing) {
    IntakeJournal journal;
    tcpsrv::Failure failure;
    ASSERT_TRUE(journal.open(path, &failure));
    // 8 threads times 40 ids gives 320 appends. The ids with i = 0, 4, …, 36 stay open, 10 per
    // thread, so 80 in all.
    constexpr int kThreads = 8, kEach = 40;
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const QString id = QStringLiteral("%1-%2").arg(t).arg(i);
                // The counter is atomic because all eight threads bump it.
                if (!journal.append(entry(id, id))) ++failed;
                // every fourth stays open, as if the server died before storing it
                if (i % 4) journal.finish(id);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(journal.openEntries(), size_t(kThreads * kEach / 4));

    IntakeJournal reopened;
    ASSERT_TRUE(reopened.open(path, &failure));
    const std::vector<IntakeEntry> recovered = reopened.takeRecovered();
    ASSERT_EQ(recovered.size(), size_t(kThreads * kEach / 4));
    // The part after '-' is the per-thread index. Every recovered entry must be one of the
    // every-fourth ids left open.
    for (const IntakeEntry& e : recovered) EXPECT_EQ(e.id.section(QLatin1Char('-'), 1).toInt() % 4, 0) << e.id.toStdString();
}

TEST_F(JournalFile, ARequestWhoseBatchCannotBeSyncedStaysOpen) {
    IntakeJournal journal;
    tcpsrv::Failure failure;
    ASSERT_TRUE(journal.open(path, &failure));
    for (const char* id : {"a", "b"}) ASSERT_TRUE(journal.append(entry(QString::fromLatin1(id), QStringLiteral("x"))));
    const QString errors = dir.filePath(QStringLiteral("Error.log"));
    // Routes error-level log lines into Error.log in the temporary directory, so the test can read
    // the complaint. The targets are cleared again before the last assertion.
    tcpsrv::setLogTargets({QString(), errors, QStringLiteral("tcpsrv"), nullptr});
    {
        // A batch committed without waiting for the disk, in a log that cannot be synced.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        const auto log = tcpsrv::deferredCommitFile(dir.filePath(QStringLiteral("blocker/data.db-wal")));
        // Marks a batch as committed but not yet on disk in that log.
        log->committed();
        // While that batch stays unsynced, finishing "a" must not close it. A crash now could
        // still lose the stored batch.
        tcpsrv::finishJournaled(journal, {QStringLiteral("a")});
    }
    // Nothing was finished: both a and b are still open.
    EXPECT_EQ(journal.openIds(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(readAll(errors).contains("stored batches not synced")) << readAll(errors).toStdString();
    // Once nothing is left unsynced, the request is done.
    tcpsrv::finishJournaled(journal, {QStringLiteral("a")});
    tcpsrv::setLogTargets({});
    EXPECT_EQ(journal.openIds(), QSet<QString>{QStringLiteral("b")});
}

// End to end on the real server.
class IntakeJournalServer : public OrderTest {
protected:
    // Order tickets go to LPT1, which the test reads back from lpt1.out.
    QMap<QString, QString> kpSettings() const override { return {{QStringLiteral("PrintOrder"), QStringLiteral("LPT1")}}; }
    QString journalPath() const { return srv.home.file(QStringLiteral("tcpsrv.JNL")); }

    // Starts the server again on the same program folder and database.
    void restart(bool crash) {
        srv.client.close();
        if (crash) {
            // Kill ends the process at once, as a crash would: no orderly shutdown and no final
            // journal write.
            srv.server.process().kill();
            srv.server.process().waitForFinished(5000);
        } else {
            srv.server.stop();
        }
        ASSERT_TRUE(srv.server.start({QStringLiteral("--clock-file"), srv.home.file(QStringLiteral("clock.txt"))}))
            << srv.server.errorOutput().toStdString();
        // Leaves the client connected and logged in, so a test can send requests right after a
        // restart.
        ASSERT_TRUE(srv.client.connectTo(srv.server.port()));
        ASSERT_TRUE(srv.client.login().startsWith(QStringLiteral("VQ35TCPCNT00")));
    }

    // ORDERH rows per table name.
    QMap<QString, int> ordersByTable() {
        QMap<QString, int> count;
        for (const QString& row : srv.rows(QStringLiteral("SELECT TblName, count(*) FROM ORDERH GROUP BY TblName")))
            count[row.section(QLatin1Char('|'), 0, 0)] = row.section(QLatin1Char('|'), 1).toInt();
        return count;
    }
};

const ItemLine kNoodles{QStringLiteral("牛肉麵"), QStringLiteral("NM"), QStringLiteral("150"), QStringLiteral("1"),
                        QStringLiteral("150")};

// Builds a full request and strips the 12-character header, the length of "VQ35ORDERB00". The
// result is the body a journal entry carries. The total is 150 per item, e.g. 300 for two items.
QString orderBody(const QString& tblName, int items) {
    QList<ItemLine> lines;
    for (int i = 0; i < items; ++i) lines << kNoodles;
    return orderRequest(QStringLiteral("1"), QStringLiteral("7"), tblName, QStringLiteral("2"), QString::number(150 * items),
                        lines)
        .mid(12);
}

TEST_P(IntakeJournalServer, ReplaysAnUnfinishedRequestAndSettlesOneWhoseBatchIsStored) {
    // A request that was acknowledged but not stored, and one that was stored just before
    // the crash (its id is in ORDERREQ, its done marker never reached the file).
    srv.server.stop();
    IntakeEntry lost = entry(IntakeJournal::newId(), orderBody(QStringLiteral("J1"), 2));
    // A fixed time of day today. The replayed item rows must carry 12:34:56 rather than the time
    // of the replay.
    lost.time = QDateTime(QDate::currentDate(), QTime(12, 34, 56));
    IntakeEntry stored = entry(IntakeJournal::newId(), orderBody(QStringLiteral("J2"), 1));
    srv.home.writeFile(QStringLiteral("tcpsrv.JNL"), tcpsrv::intakeEntryLine(lost) + tcpsrv::intakeEntryLine(stored));
    // With its id already in ORDERREQ, the server must treat J2 as stored and not insert it again.
    srv.exec(QStringLiteral("INSERT INTO ORDERREQ (ReqID, ReqDate) VALUES ('") + stored.id + QStringLiteral("', '") +
             QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("')"));

    restart(false);
    // Only J1 is stored; J2 was settled without a second order.
    EXPECT_EQ(ordersByTable(), (QMap<QString, int>{{QStringLiteral("J1"), 1}}));
    // Two item rows, one per item line of the lost request, both at the journal's time.
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT OrderPID, OrderTime, ItemName, Amt FROM ORDERI ORDER BY RNo")),
              (QStringList{QStringLiteral("J1-1|12:34:56|牛肉麵|150"), QStringLiteral("J1-1|12:34:56|牛肉麵|150")}));
    // The replay records the lost request's id, so a later replay would see it as stored.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERREQ WHERE ReqID = '") + lost.id + QLatin1Char('\'')),
              QStringLiteral("1"));
    // Its order ticket was printed as the request would have printed it.
    const QByteArray ticket = srv.portOutput(QStringLiteral("lpt1.out"), 1);
    EXPECT_TRUE(ticket.contains(QStringLiteral("J1").toLatin1())) << ticket.toStdString();
    const QString log = srv.server.errorOutput();
    EXPECT_TRUE(log.contains(QStringLiteral("journal replay: ORDERB from 10.0.0.7(3) at ") +
                             lost.time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QStringLiteral(", stored")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(", already stored"))) << log.toStdString();

    // Both are settled: a further start replays nothing, and new orders are journaled too.
    ASSERT_EQ(srv.exchange(QStringLiteral("VQ35ORDERB00") + orderBody(QStringLiteral("J3"), 1)), QStringList{kAck});
    // Only the log written after this point is checked, so the earlier replay lines do not count.
    const qsizetype logBefore = srv.server.errorOutput().size();
    restart(true);
    EXPECT_EQ(ordersByTable(), (QMap<QString, int>{{QStringLiteral("J1"), 1}, {QStringLiteral("J3"), 1}}));
    // One ORDERREQ row each for the lost, the pre-stored and the new request.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERREQ")), QStringLiteral("3"));
    // J3 was finished in the journal before the kill, so nothing is replayed.
    EXPECT_FALSE(srv.server.errorOutput().mid(logBefore).contains(QStringLiteral("journal replay:")));
}

TEST_P(IntakeJournalServer, AReplayedReturnIsStoredOnce) {
    ASSERT_EQ(srv.exchange(QStringLiteral("VQ35ORDERB00") + orderBody(QStringLiteral("R1"), 1)), QStringList{kAck});
    const QString rno = srv.scalar(QStringLiteral("SELECT RNo FROM ORDERI"));
    srv.server.stop();
    // A return of quantity 1 for the item stored above. Its body fields are tab-joined, ending in
    // an empty field.
    IntakeEntry back = entry(IntakeJournal::newId(), QStringList{rno, QStringLiteral("1"), QStringLiteral("U02"), QString()}
                                                          .join(QLatin1Char('\t')),
                             QStringLiteral("RTNODR"));
    // The same entry, with the same id, appears twice. Only one reversing line may result.
    srv.home.writeFile(QStringLiteral("tcpsrv.JNL"), tcpsrv::intakeEntryLine(back) + tcpsrv::intakeEntryLine(back));
    restart(false);
    // The original line plus one negative line, marked D: 150 - 150 gives the order total of 0.
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT Qty, Amt, DelMark FROM ORDERI ORDER BY RNo")),
              (QStringList{QStringLiteral("1|150|1"), QStringLiteral("-1|-150|D")}));
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT OrderAmt FROM ORDERH")), QStringLiteral("0"));
}

TEST_P(IntakeJournalServer, ARequestAnsweredWithAFailureIsNotReplayed) {
    // An item line of 14 fields fails the request after its acknowledgement.
    QString bad = QStringLiteral("VQ35ORDERB00") + orderBody(QStringLiteral("F1"), 1);
    // Cutting at the last tab drops the last field of the item line.
    bad.truncate(bad.lastIndexOf(QLatin1Char('\t')));
    // The request is acknowledged first and then fails with sub-code 12. It must leave no open
    // entry to replay.
    ASSERT_EQ(srv.exchange(bad), (QStringList{kAck, QStringLiteral("VQ35ORDERB12000000")}));
    const qsizetype logBefore = srv.server.errorOutput().size();
    restart(true);
    EXPECT_TRUE(ordersByTable().isEmpty());
    EXPECT_FALSE(srv.server.errorOutput().mid(logBefore).contains(QStringLiteral("journal replay:")));
}

TEST_P(IntakeJournalServer, EveryAcknowledgedOrderSurvivesAKillDuringABurst) {
    // 8 terminals send orders of 3 items each. The kill comes after at least 120 acknowledgements.
    constexpr int kTerminals = 8, kItems = 3, kAcksBeforeKill = 120;
    const OrderBurst burst = orderBurstThenKill(srv, kTerminals, kAcksBeforeKill, [](const QString& tblName) {
        return QStringLiteral("VQ35ORDERB00") + orderBody(tblName, kItems);
    });
    const QStringList& acknowledged = burst.acknowledged;
    ASSERT_GE(acknowledged.size(), kAcksBeforeKill);
    EXPECT_FALSE(burst.failureReply);

    restart(false);
    const QMap<QString, int> stored = ordersByTable();
    for (const QString& tbl : acknowledged) EXPECT_EQ(stored.value(tbl), 1) << tbl.toStdString();
    // No table name is stored twice, acknowledged or not.
    for (auto it = stored.begin(); it != stored.end(); ++it) EXPECT_LE(it.value(), 1) << it.key().toStdString();
    // At most the requests in flight at the kill may have been stored without their acknowledgement.
    EXPECT_LE(stored.size(), acknowledged.size() + kTerminals);
    // Every stored order has all of its 3 item rows, none partial.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERI")), QString::number(stored.size() * kItems));
    // Exactly one ORDERREQ row per stored order: no request id is recorded without its order or
    // twice.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERREQ")), QString::number(stored.size()));
}

// Runs each journal test on SQLite and on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Db, IntakeJournalServer, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
