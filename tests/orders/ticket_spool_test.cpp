// The ticket spool end to end: KPMark follows delivery, a given-up ticket leaves the failure
// mark, a stop (or a kill) leaves the waiting tickets for the next start, and a failing
// printer's tickets go to its backup with the main printer's name on them.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include "loopback_printer.h"
#include "printing/ticket_spool.h"
#include "order_lines.h"
#include "order_server.h"

namespace {

const ItemLine kNoodles{QStringLiteral("牛肉麵"), QStringLiteral("NM"), QStringLiteral("120"), QStringLiteral("1"),
                        QStringLiteral("120")};
const QString kMarks = QStringLiteral("SELECT TblName, KPMark FROM ORDERI ORDER BY RNo");

class TicketSpoolTest : public OrderTest {
protected:
    QMap<QString, QString> kpSettings() const override {
        return {{QStringLiteral("KPrinterType"), QStringLiteral("COM3")}, {QStringLiteral("KPrintList"), QStringLiteral("Y")}};
    }
    void beforeLaunch() override {
        srv.home.setIni(QStringLiteral("PORTS"), QStringLiteral("COM3"),
                        QStringLiteral("tcp://127.0.0.1:%1").arg(printerPort.port()));
        srv.home.setIni(QStringLiteral("PORTS"), QStringLiteral("RetryFirstMs"), QStringLiteral("50"));
        srv.home.setIni(QStringLiteral("PORTS"), QStringLiteral("RetryLongestMs"), QStringLiteral("200"));
        for (auto it = ini.begin(); it != ini.end(); ++it) srv.home.setIni(QStringLiteral("PORTS"), it.key(), it.value());
    }

    // An order for a table of its own (table number `number`), so its order number is table & "-1".
    void order(const QString& table, int number = 3) {
        srv.nextSecond();
        ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QString::number(number), table, QStringLiteral("1"),
                                            QStringLiteral("120"), {kNoodles})),
                  QStringList{kAck});
    }

    int spooled() const {
        return int(tcpsrv::readSpoolFolder(srv.home.file(QStringLiteral("SPOOL"))).tickets.size());
    }

    // Waits (at most 10 s) until the spool holds `n` tickets.
    int spooledWhen(int n) const {
        QElapsedTimer timer;
        timer.start();
        while (spooled() != n && timer.elapsed() < 10000) QThread::msleep(20);
        return spooled();
    }

    // What `tcpsrv-cli spool --home` shows of the server's program folder.
    QString spoolView() const {
        QProcess cli;
        cli.start(QStringLiteral(TCPSRV_CLI_BINARY), {QStringLiteral("--home"), srv.home.path(), QStringLiteral("spool")});
        if (!cli.waitForFinished(30000) || cli.exitCode() != 0) return QString();
        return QString::fromUtf8(cli.readAllStandardOutput());
    }

    // Starts the server again on the same program folder and logs the terminal in.
    void restart() {
        srv.client.close();
        ASSERT_TRUE(srv.server.start({QStringLiteral("--clock-file"), srv.home.file(QStringLiteral("clock.txt"))}));
        ASSERT_TRUE(srv.client.connectTo(srv.server.port()));
        ASSERT_TRUE(srv.client.login().startsWith(QStringLiteral("VQ35TCPCNT00")));
    }

    QMap<QString, QString> ini;
    // The printer's port, held for the test's life: dead until a LoopbackPrinter listens on it.
    ReservedPort printerPort;
};

// ---- KPMark follows delivery.

class KPMarkOnDelivery : public TicketSpoolTest {};

TEST_P(KPMarkOnDelivery, StaysEmptyWhileTheTicketWaitsAndTakesTheSlipWhenItPrints) {
    order(QStringLiteral("K1"));
    ASSERT_TRUE(srv.consoleShows(QStringLiteral("連接埠無法使用:COM3")));
    // The ticket is in the spool and its item is not marked as sent.
    EXPECT_EQ(spooled(), 1);
    EXPECT_EQ(srv.rows(kMarks), QStringList{QStringLiteral("K1|")});
    // The hand client shows the queue.
    const QString view = spoolView();
    EXPECT_TRUE(view.contains(QStringLiteral("COM3 (tcp://127.0.0.1:%1): 1 waiting, oldest ").arg(printerPort.port())))
        << view.toStdString();
    EXPECT_TRUE(view.contains(QStringLiteral("Total: 1 waiting"))) << view.toStdString();

    LoopbackPrinter printer(printerPort);
    ASSERT_TRUE(printer.listening);
    const QList<QByteArray> tickets = printer.receive(1);
    ASSERT_EQ(tickets.size(), 1);
    EXPECT_TRUE(fromBig5(tickets[0]).contains(QStringLiteral("PK出菜單-0001")));
    EXPECT_EQ(srv.rowsWhen(kMarks, {QStringLiteral("K1|0001")}), QStringList{QStringLiteral("K1|0001")});
    EXPECT_EQ(spooledWhen(0), 0);
    EXPECT_FALSE(printer.more());
    EXPECT_TRUE(spoolView().endsWith(QStringLiteral("Nothing waiting\n")));
}

INSTANTIATE_TEST_SUITE_P(Db, KPMarkOnDelivery, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

class GivenUpTicket : public TicketSpoolTest {
protected:
    void beforeLaunch() override {
        ini = {{QStringLiteral("RetryGiveUpSeconds"), QStringLiteral("1")}, {QStringLiteral("DownWarningSeconds"), QStringLiteral("0")}};
        TicketSpoolTest::beforeLaunch();
    }
};

TEST_P(GivenUpTicket, LeavesTheFailureMarkAndNamesTheStationAndOrder) {
    order(QStringLiteral("G1"));
    EXPECT_EQ(srv.rowsWhen(kMarks, {QStringLiteral("G1|9999")}), QStringList{QStringLiteral("G1|9999")});
    EXPECT_TRUE(srv.consoleShows(QStringLiteral("K廚房送廚失敗(PK), 點單號:G1-1")));
    // A destination down longer than the warning time raised a notice.
    EXPECT_TRUE(srv.consoleShows(QStringLiteral("無法列印已超過 0 秒")));
    EXPECT_EQ(spooledWhen(0), 0);
    EXPECT_TRUE(srv.home.readFile(QStringLiteral("tcpsrv.LOG")).contains("ticket for COM3 given up"));
}

INSTANTIATE_TEST_SUITE_P(Db, GivenUpTicket, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

// ---- A stop or a crash leaves the waiting tickets for the next start.

class SpoolAcrossRuns : public TicketSpoolTest {
protected:
    void beforeLaunch() override {
        ini = {{QStringLiteral("StopWaitMs"), QStringLiteral("200")}};
        TicketSpoolTest::beforeLaunch();
    }

    QStringList tables(int n) const {
        QStringList out;
        for (int i = 1; i <= n; ++i) out << QStringLiteral("S%1").arg(i);
        return out;
    }

    // After the restart the printer gets every ticket once, in order, and every item its slip.
    void expectPrintedInOrder(const QStringList& names) {
        LoopbackPrinter printer(printerPort);
        ASSERT_TRUE(printer.listening);
        restart();
        const QList<QByteArray> tickets = printer.receive(int(names.size()));
        ASSERT_EQ(tickets.size(), names.size());
        QStringList expected;
        for (int i = 0; i < names.size(); ++i) {
            EXPECT_TRUE(fromBig5(tickets[i]).contains(QStringLiteral("[%1-1]").arg(names[i]))) << i;
            expected << names[i] + QStringLiteral("|") + QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        }
        EXPECT_FALSE(printer.more());
        EXPECT_EQ(srv.rowsWhen(kMarks, expected), expected);
        EXPECT_EQ(spooledWhen(0), 0);
    }
};

TEST_P(SpoolAcrossRuns, AStopEndsWithinItsBoundAndTheTicketsPrintAfterTheNextStart) {
    const QStringList names = tables(40);
    for (int i = 0; i < names.size(); ++i) order(names[i], i + 1);
    ASSERT_TRUE(srv.consoleShows(QStringLiteral("連接埠無法使用:COM3")));
    srv.client.close();
    srv.server.process().terminate();
    ASSERT_TRUE(srv.server.process().waitForFinished(20000));
    EXPECT_EQ(srv.server.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(spooled(), int(names.size()));
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT COUNT(*) FROM ORDERI WHERE KPMark IS NOT NULL AND KPMark <> ''")),
              QStringList{QStringLiteral("0")});
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.LOG")).contains(QStringLiteral("下次啟動時送印")));
    expectPrintedInOrder(names);
}

TEST_P(SpoolAcrossRuns, TicketsSurviveAKill) {
    const QStringList names = tables(10);
    for (int i = 0; i < names.size(); ++i) order(names[i], i + 1);
    ASSERT_TRUE(srv.consoleShows(QStringLiteral("連接埠無法使用:COM3")));
    srv.client.close();
    srv.server.process().kill();
    ASSERT_TRUE(srv.server.process().waitForFinished(20000));
    EXPECT_EQ(spooled(), int(names.size()));
    expectPrintedInOrder(names);
}

INSTANTIATE_TEST_SUITE_P(Db, SpoolAcrossRuns, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

// ---- Backup destination.

class BackupPrinter : public TicketSpoolTest {
protected:
    void beforeLaunch() override {
        ini = {{QStringLiteral("COM3.Backup"), QStringLiteral("LPT2")}, {QStringLiteral("BackupAfterSeconds"), QStringLiteral("0")}};
        TicketSpoolTest::beforeLaunch();
    }
};

TEST_P(BackupPrinter, TakesTheTicketsOfAFailedPrinterWithItsNameOnThem) {
    order(QStringLiteral("B1"), 1);
    order(QStringLiteral("B2"), 2);
    const QString printed = fromBig5(srv.portOutput(QStringLiteral("lpt2.out"), 2));
    EXPECT_EQ(printed.count(QStringLiteral("*** 原出單機: COM3 ***")), 2) << printed.toStdString();
    const qsizetype first = printed.indexOf(QStringLiteral("[B1-1]"));
    const qsizetype second = printed.indexOf(QStringLiteral("[B2-1]"));
    EXPECT_TRUE(first >= 0 && second > first) << printed.toStdString();
    EXPECT_EQ(srv.rowsWhen(kMarks, {QStringLiteral("B1|0001"), QStringLiteral("B2|0002")}),
              (QStringList{QStringLiteral("B1|0001"), QStringLiteral("B2|0002")}));
    EXPECT_TRUE(srv.consoleShows(QStringLiteral("改送備援印表機 LPT2")));
    EXPECT_EQ(spooledWhen(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, BackupPrinter, testing::Values(Backend::Sqlite), backendName);

}  // namespace
