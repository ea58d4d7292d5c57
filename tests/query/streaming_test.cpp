// Long record streams: complete, other clients served meanwhile, and a client that leaves
// in the middle ends the query at once.
#include <QElapsedTimer>
#include <QThread>
#include "core/text_codec.h"
#include "query_server.h"

namespace {

constexpr int kRows = 200000;

class Streaming : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        srv.exec(QStringLiteral("CREATE TABLE big (n INTEGER, label VARCHAR(40), d %1)").arg(srv.dateTimeType()));
        srv.exec(QStringLiteral("INSERT INTO big WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                "SELECT x, 'row number ' || x, '2025/01/02 10:00:00' FROM c")
                     .arg(kRows));
    }
};

TEST_P(Streaming, ALongResultArrivesWhole) {
    const QString reply = srv.request(QStringLiteral("VQ35SELECT00select n, label, d from big order by n"), 120000);
    EXPECT_TRUE(reply.startsWith(QStringLiteral("VQ35SELECT00000000n\tlabel\td;1\trow number 1\t2025/01/02 10:00:00;")));
    EXPECT_TRUE(reply.endsWith(QStringLiteral(";RECORD_%1").arg(kRows)));
    EXPECT_EQ(reply.count(QLatin1Char(';')), kRows + 1);
}

// Big5 text, nulls, dates with and without a time of day and amounts over several pieces of
// the reply (and several batches of PostgreSQL's cursor): the bytes as the client receives them.
TEST_P(Streaming, MixedRowsArriveByteForByte) {
    constexpr int kMixed = 4500;
    srv.exec(QStringLiteral("CREATE TABLE mixed (n INTEGER, name VARCHAR(20), d %1, amt NUMERIC(12,2))").arg(srv.dateTimeType()));
    const QString values = QStringLiteral(
        "x, CASE x % 3 WHEN 0 THEN NULL WHEN 1 THEN '宮保雞丁' || x ELSE 'plain ' || x END, "
        "CASE x % 2 WHEN 0 THEN %1 ELSE %2 END, x * 1.25");
    if (srv.backend == Backend::Postgres)
        srv.exec(QStringLiteral("INSERT INTO mixed SELECT ") +
                 values.arg(QStringLiteral("timestamp '2025-01-02 00:00:00'"), QStringLiteral("timestamp '2025-01-02 18:05:09'")) +
                 QStringLiteral(" FROM generate_series(1, %1) AS x").arg(kMixed));
    else
        srv.exec(QStringLiteral("INSERT INTO mixed WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT ")
                     .arg(kMixed) +
                 values.arg(QStringLiteral("'2025/01/02 00:00:00'"), QStringLiteral("'2025/01/02 18:05:09'")) +
                 QStringLiteral(" FROM c"));

    QString expected = QStringLiteral("VQ35SELECT00000000n\tname\td\tamt;DBType_N\tC\tD\tN");
    for (int x = 1; x <= kMixed; ++x) {
        const QString name = x % 3 == 0 ? QString() : x % 3 == 1 ? QStringLiteral("宮保雞丁%1").arg(x) : QStringLiteral("plain %1").arg(x);
        const QString d = x % 2 == 0 ? QStringLiteral("2025/01/02") : QStringLiteral("2025/01/02 18:05:09");
        expected += QStringLiteral(";%1\t%2\t%3\t%4").arg(x).arg(name, d, QString::number(x * 1.25));
    }
    expected += QStringLiteral(";RECORD_%1").arg(kMixed) + kEtx;

    srv.client.send(QStringLiteral("VQ35SELECT01select n, name, d, amt from mixed order by n"));
    EXPECT_EQ(srv.client.readRawReply(), tcpsrv::encodeBig5(expected));
}

TEST_P(Streaming, OtherClientsAreServedWhileAStreamWaitsForItsReader) {
    // The first client asks for everything and does not read: the server's socket buffer
    // fills and the stream waits.
    srv.client.send(QStringLiteral("VQ35SELECT00select a.n, a.label, b.n from big a, big b"));
    QThread::msleep(500);

    auto other = srv.connect();
    ASSERT_TRUE(other);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(other->request(QStringLiteral("VQ35SELECT00select n from big where n = 7")),
              QStringLiteral("VQ35SELECT00000000n;7;RECORD_1"));
    EXPECT_LT(timer.elapsed(), 10000);

    // The reader vanishes mid-stream: the server stops the query and keeps serving.
    srv.client.close();
    if (srv.backend == Backend::Postgres) {
        QString active;
        for (int i = 0; i < 50; ++i) {
            active = pgEnv().psql(QStringLiteral("postgres"),
                                  QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' "
                                                 "AND query LIKE '%big a, big b%' AND pid <> pg_backend_pid()"));
            if (active == QStringLiteral("0")) break;
            QThread::msleep(100);
        }
        EXPECT_EQ(active, QStringLiteral("0")) << "the abandoned query still runs";
    }
    EXPECT_EQ(other->request(QStringLiteral("VQ35SELECT00select n from big where n = 8")),
              QStringLiteral("VQ35SELECT00000000n;8;RECORD_1"));
    // The abandoned stream is logged.
    bool logged = false;
    for (int i = 0; i < 50 && !logged; ++i, QThread::msleep(100))
        logged = srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("fmTCPSrv_MsgSelect"));
    EXPECT_TRUE(logged);
}

QUERY_BACKENDS(Streaming);

// With a short write time-out, a client that stops reading loses its connection; the
// worker it held serves the others again.
class StalledReader : public Streaming {
protected:
    void beforeLaunch() override {
        srv.home.setIni(QStringLiteral("PARAM"), QStringLiteral("WriteTimeout"), QStringLiteral("2"));
    }
};

TEST_P(StalledReader, IsDisconnectedAfterTheWriteTimeOutAndLogged) {
    srv.client.send(QStringLiteral("VQ35SELECT00select a.n, a.label, b.n from big a, big b"));
    auto other = srv.connect();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->request(QStringLiteral("VQ35SELECT00select n from big where n = 7")),
              QStringLiteral("VQ35SELECT00000000n;7;RECORD_1"));

    bool logged = false;
    for (int i = 0; i < 150 && !logged; ++i, QThread::msleep(100))
        logged = srv.home.readText(QStringLiteral("tcpsrv.LOG")).contains(QStringLiteral("reply not taken for 2 s, connection closed"));
    EXPECT_TRUE(logged);
    EXPECT_EQ(other->request(QStringLiteral("VQ35SELECT00select n from big where n = 8")),
              QStringLiteral("VQ35SELECT00000000n;8;RECORD_1"));
}

QUERY_BACKENDS(StalledReader);

}  // namespace
