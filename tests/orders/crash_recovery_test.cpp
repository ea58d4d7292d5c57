// A crash anywhere on an order's way from the acknowledgement to the printer loses no
// acknowledged order and prints its tickets once: at chosen points (the server ends itself
// there), and at a kill during a burst of orders from eight terminals.
#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include "loopback_printer.h"
#include "printing/ticket_spool.h"
#include "order_burst.h"
#include "order_lines.h"
#include "order_server.h"

namespace {

const ItemLine kNoodles{QStringLiteral("牛肉麵"), QStringLiteral("NM"), QStringLiteral("150"), QStringLiteral("1"),
                        QStringLiteral("150")};

QString orderFor(const QString& tblName) {
    return orderRequest(QStringLiteral("1"), QStringLiteral("7"), tblName, QStringLiteral("2"), QStringLiteral("150"),
                        {kNoodles});
}

const QMap<QString, QString> kKitchenOnCom3{{QStringLiteral("KPrinterType"), QStringLiteral("COM3")},
                                           {QStringLiteral("KPrintList"), QStringLiteral("Y")}};

// The kitchen station's ticket of every order goes to a network printer on `printer`; with a
// crash point the server ends itself there.
void prepare(OrderServer& srv, const ReservedPort& printer, const char* crashAt) {
    srv.home.setIni(QStringLiteral("PORTS"), QStringLiteral("COM3"), QStringLiteral("tcp://127.0.0.1:%1").arg(printer.port()));
    srv.home.setIni(QStringLiteral("PORTS"), QStringLiteral("RetryFirstMs"), QStringLiteral("50"));
    srv.home.setIni(QStringLiteral("PORTS"), QStringLiteral("RetryLongestMs"), QStringLiteral("200"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (crashAt) env.insert(QStringLiteral("TCPSRV_CRASH_AT"), QString::fromLatin1(crashAt));
    srv.server.process().setProcessEnvironment(env);
}

// Starts the server again on the same program folder and database, without a crash point.
void restart(OrderServer& srv) {
    srv.client.close();
    srv.server.process().setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(srv.server.start({QStringLiteral("--clock-file"), srv.home.file(QStringLiteral("clock.txt"))}))
        << srv.server.errorOutput().toStdString();
}

// The arrival indexes of the tickets of each table (its order number "[K1-3]" is on the
// station ticket).
QMap<QString, QList<int>> ticketsByTable(const QList<QByteArray>& tickets) {
    static const QRegularExpression orderNo(QStringLiteral("\\[([A-Z0-9]+)-[0-9]+\\]"));
    QMap<QString, QList<int>> out;
    for (int i = 0; i < tickets.size(); ++i) {
        const QRegularExpressionMatch m = orderNo.match(fromBig5(tickets[i]));
        if (m.hasMatch()) out[m.captured(1)] << i;
    }
    return out;
}

int spooled(const OrderServer& srv) {
    return int(tcpsrv::readSpoolFolder(srv.home.file(QStringLiteral("SPOOL"))).tickets.size());
}

// ---- The server ends itself at one point of the way; the next start prints the ticket once.

class CrashPoint : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() != Backend::Sqlite) REQUIRE_PG(pgEnv());
    }
};

TEST_P(CrashPoint, TheAcknowledgedOrderIsStoredOnceAndItsTicketPrintedOnce) {
    const struct {
        const char* point;
        const char* where;
    } cases[] = {
        {"committed", "batch committed, its ticket not yet handed to the spool"},
        {"spooled", "ticket durable in the spool, the order not yet settled in the journal"},
        {"settled", "order settled in the journal, its ticket not yet sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        OrderServer srv;
        ReservedPort printerPort;
        prepare(srv, printerPort, c.point);
        QString error;
        ASSERT_TRUE(srv.start(GetParam(), QStringLiteral("crash_%1").arg(QLatin1String(c.point)), kKitchenOnCom3, &error))
            << error.toStdString();
        LoopbackPrinter printer(printerPort);
        ASSERT_TRUE(printer.listening);

        srv.client.send(orderFor(QStringLiteral("C1")));
        EXPECT_EQ(srv.client.readReply(20000), kAck);
        ASSERT_TRUE(srv.server.process().waitForFinished(20000));
        ASSERT_EQ(srv.server.process().exitCode(), 86) << "ended at the point";
        EXPECT_TRUE(printer.all().isEmpty()) << "nothing printed before the crash";

        restart(srv);
        const QList<QByteArray> tickets = printer.allWhenQuiet(1500, 20000);
        EXPECT_EQ(ticketsByTable(tickets).value(QStringLiteral("C1")).size(), 1);
        EXPECT_EQ(tickets.size(), 1);
        EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERH")), QStringLiteral("1"));
        // The item carries the slip number of the ticket that printed (a ticket built before
        // the crash and dropped had drawn a number of its own).
        const QString slip = QRegularExpression(QStringLiteral("PK出菜單-([0-9]{4})")).match(fromBig5(tickets.value(0))).captured(1);
        EXPECT_FALSE(slip.isEmpty());
        EXPECT_EQ(srv.rowsWhen(QStringLiteral("SELECT TblName, KPMark FROM ORDERI"), {QStringLiteral("C1|") + slip}),
                  QStringList{QStringLiteral("C1|") + slip});
        EXPECT_EQ(spooled(srv), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Db, CrashPoint, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

// ---- A kill during a burst of orders from eight terminals.

class KillDuringBurst : public OrderTest {
protected:
    QMap<QString, QString> kpSettings() const override { return kKitchenOnCom3; }
    void beforeLaunch() override { prepare(srv, printerPort, nullptr); }
    ReservedPort printerPort;
};

TEST_P(KillDuringBurst, EveryAcknowledgedOrderIsStoredOnceAndPrintedOnce) {
    constexpr int kTerminals = 8, kAcksBeforeKill = 120;
    LoopbackPrinter printer(printerPort);
    ASSERT_TRUE(printer.listening);
    const OrderBurst burst = orderBurstThenKill(srv, kTerminals, kAcksBeforeKill, orderFor);
    const QStringList& acknowledged = burst.acknowledged;
    ASSERT_GE(acknowledged.size(), kAcksBeforeKill);
    EXPECT_FALSE(burst.failureReply);
    // What the printer got from the killed run (a ticket cut by the kill included).
    const int beforeRestart = int(printer.allWhenQuiet(300, 5000).size());

    restart(srv);
    QStringList stored = srv.rows(QStringLiteral("SELECT TblName FROM ORDERH"));
    for (const QString& tbl : acknowledged) EXPECT_EQ(stored.count(tbl), 1) << tbl.toStdString();
    EXPECT_EQ(stored.removeDuplicates(), 0);

    // Every stored order's ticket printed once. The one ticket being written at the moment of
    // the kill may come again after the restart: the printer acknowledges nothing, so the
    // server cannot know it got there.
    const QList<QByteArray> tickets = printer.allWhenQuiet(2000, 60000);
    const QMap<QString, QList<int>> printed = ticketsByTable(tickets);
    int again = 0;
    for (const QString& tbl : stored) {
        const QList<int> at = printed.value(tbl);
        if (at.size() == 2 && at[0] == beforeRestart - 1 && at[1] >= beforeRestart) {
            ++again;
            continue;
        }
        EXPECT_EQ(at.size(), 1) << tbl.toStdString();
    }
    EXPECT_EQ(printed.size(), stored.size()) << "no ticket of an order that is not stored";
    // A ticket cut by the kill before its order number arrived names no order.
    int cut = 0;
    for (int i = 0; i < tickets.size(); ++i) {
        if (ticketsByTable({tickets[i]}).isEmpty()) {
            EXPECT_EQ(i, beforeRestart - 1) << "only the ticket written at the kill";
            ++cut;
        }
    }
    EXPECT_LE(again + cut, 1);
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERI WHERE KPMark = '' OR KPMark IS NULL")),
              QStringLiteral("0"));
    EXPECT_EQ(spooled(srv), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, KillDuringBurst, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
