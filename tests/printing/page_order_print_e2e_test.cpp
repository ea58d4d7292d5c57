// An order taken over the wire by the real server is printed on a real CUPS queue: the
// order ticket (TM-88S1) and the kitchen station slip arrive as PDF files, the spooler
// lists them under their document names, and the station's items carry the slip number.
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include "db/connection.h"
#include "server_process.h"
#include "temp_home.h"
#include "wire_client.h"

namespace {

struct PrintedJob {
    QString title;
    QString text;
};

QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    // Compatibility forms (the CJK radicals some fonts map their glyphs to) read as the
    // ideographs they stand for.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The jobs written since `before` whose title contains `marker`, waiting up to a minute
// for `count` of them.
std::vector<PrintedJob> waitForJobs(const QDir& dir, const QStringList& before, const QString& marker, size_t count) {
    std::vector<PrintedJob> jobs;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        jobs.clear();
        for (const QString& name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
            if (before.contains(name))
                continue;
            QFile title(dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".title")));
            if (!title.open(QIODevice::ReadOnly))
                continue;
            const QString text = pdfText(dir.filePath(name));
            if (text.contains(marker))
                jobs.push_back({QString::fromUtf8(title.readAll()), text});
        }
        if (jobs.size() >= count)
            break;
        QThread::msleep(300);
    }
    return jobs;
}

TEST(PageOrderPrint, AnOrderPrintsItsTicketAndStationSlipOnCups) {
    const QString queue = qEnvironmentVariable("TCPSRV_TEST_CUPS_QUEUE");
    const QString pdfDir = qEnvironmentVariable("TCPSRV_TEST_CUPS_PDF_DIR");
    if (queue.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            FAIL() << "CI runs without the CUPS queue (tools/ci/start_cups.sh)";
        GTEST_SKIP() << "no CUPS queue configured (TCPSRV_TEST_CUPS_QUEUE)";
    }
    TempHome home;
    home.writeFile(QStringLiteral("settings.ini"),
                   QStringLiteral("[VQ3/KP]\nPrintOrder=TM-88S1\nOPrinter=%1\nKPrinterType=EPSONTM\nKPrinter=%1\n"
                                  "KPrintList=Y\nKPrintItem=N\nchkPrintOrderTotal=Y\n")
                       .arg(queue)
                       .toUtf8());
    ServerProcess server(home);
    ASSERT_TRUE(server.start()) << server.errorOutput().toStdString();
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    ASSERT_TRUE(client.login().startsWith(QStringLiteral("VQ35TCPCNT00")));

    // A table name no earlier run used, so the files of this order can be told apart; letters
    // only, since the text extractor loses the digits of some bold faces.
    QString table = QStringLiteral("T");
    for (const QChar c : QUuid::createUuid().toString(QUuid::Id128).left(6))
        table += QChar(u'A' + QString(c).toInt(nullptr, 16));
    const QDir dir(pdfDir);
    const QStringList before = dir.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    const auto item = [&table](const QString& name, const QString& qty, const QString& amt) {
        return QStringList{table, QStringLiteral("1"), name, QStringLiteral("NM"), QStringLiteral("180"), qty, amt,
                           QStringLiteral("1"), QString(), QStringLiteral("PK"), QStringLiteral("P01"), QString(),
                           QString(), QStringLiteral("A001"), QStringLiteral("K1")}
            .join(u'\t');
    };
    client.send(QStringLiteral("VQ35ORDERB00") +
                QStringList{QStringList{QStringLiteral("1"), QStringLiteral("7"), table, QStringLiteral("3"),
                                        QStringLiteral("540"), QStringLiteral("U01"), QStringLiteral("P01")}
                                .join(u'\t'),
                            item(QStringLiteral("宮保雞丁"), QStringLiteral("2"), QStringLiteral("360")),
                            item(QStringLiteral("麻婆豆腐"), QStringLiteral("1"), QStringLiteral("180"))}
                    .join(u';'));
    EXPECT_EQ(client.readReply(30000), QStringLiteral("VQ35SELECT00000000"));

    const auto jobs = waitForJobs(dir, before, table, 2);
    ASSERT_EQ(jobs.size(), 2u) << server.errorOutput().toStdString();
    const PrintedJob* slip = nullptr;
    const PrintedJob* ticket = nullptr;
    for (const PrintedJob& job : jobs)
        (job.title.startsWith(QStringLiteral("[出單機_")) ? slip : ticket) = &job;
    ASSERT_TRUE(slip && ticket);
    EXPECT_EQ(slip->title, QStringLiteral("[出單機_%1][部門_熱炒][桌次_%2-1] 總單號:0001").arg(queue, table));
    EXPECT_TRUE(slip->text.contains(QStringLiteral("熱炒出菜單-0001"))) << slip->text.toStdString();
    EXPECT_TRUE(slip->text.contains(QStringLiteral("宮保雞丁"))) << slip->text.toStdString();
    EXPECT_TRUE(ticket->text.contains(QStringLiteral("點單號 - 0001"))) << ticket->text.toStdString();
    EXPECT_TRUE(ticket->text.contains(QStringLiteral("小計:")) && ticket->text.contains(QStringLiteral("540元"))) << ticket->text.toStdString();

    std::unique_ptr<tcpsrv::DbConnection> db;
    ASSERT_TRUE(tcpsrv::ConnectADO(QStringLiteral("Provider=SQLite;Data Source=") + home.file(QStringLiteral("data/tcpsrv.db")), &db));
    tcpsrv::Failure failure;
    // KPMark is written once CUPS has taken the slip.
    QStringList distinct;
    QElapsedTimer waited;
    waited.start();
    do {
        distinct.clear();
        auto marks = db->query(QStringLiteral("SELECT DISTINCT KPMark FROM ORDERI WHERE TblName = '%1'").arg(table), &failure);
        ASSERT_TRUE(marks);
        while (marks->next()) distinct << marks->text(0);
        if (distinct == QStringList{QStringLiteral("0001")}) break;
        QThread::msleep(20);
    } while (waited.elapsed() < 10000);
    EXPECT_EQ(distinct, QStringList{QStringLiteral("0001")});
}

}  // namespace
