// Order intake under load: TERMINALS ordering terminals each send ORDERS ORDERB requests of
// ITEMS items for tables of their own. Prints orders per second and the p50/p99 time from
// sending the request to its acknowledgement and to the end of the handler (commit and
// ticket building; measured by an ECHOSV queued behind the order on the same connection).
// With --sql FILE it writes instead the INSERT statements one order stores, one transaction
// per order, for timing the database alone; with --direct CONNECTION it runs them itself,
// statement by statement on one connection of the server's own database layer (the same
// journal and synchronous settings as the server), and prints the same figures.
//   bench_orders PORT [TERMINALS] [ORDERS] [ITEMS]
//   bench_orders --sql FILE [TERMINALS] [ORDERS] [ITEMS]
//   bench_orders --direct CONNECTION [TERMINALS] [ORDERS] [ITEMS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>
#include "db/connection.h"

namespace {

QByteArray big5(const QString& text) {
    QStringEncoder enc("Big5");
    return enc.encode(text);
}

// Each terminal and order gets its own table name, so no two orders share a table. For example,
// terminal 2 and order 7 give T2-7.
QString tableName(int terminal, int order) { return QStringLiteral("T%1-%2").arg(terminal).arg(order); }

// Builds the ORDERB body: a header line of seven tab-separated fields (terminal + 1, order % 100,
// table, 2, items × 120, U01, P<terminal>), then one line per item, all joined by ';'. Terminal 0,
// order 105 and 10 items give the header 1, 5, T0-105, 2, 1200, U01, P0. Items cycle type 1 to 5
// and alternate PK and PB by index.
QString orderBody(int terminal, int order, int items) {
    const QString tbl = tableName(terminal, order);
    QStringList lines{QStringList{QString::number(terminal + 1), QString::number(order % 100), tbl, QStringLiteral("2"),
                                  QString::number(items * 120), QStringLiteral("U01"), QStringLiteral("P%1").arg(terminal)}
                          .join(QLatin1Char('\t'))};
    for (int i = 0; i < items; ++i)
        lines << QStringList{tbl, QString::number(i % 5 + 1), QStringLiteral("牛肉麵%1").arg(i), QStringLiteral("NM"),
                             QStringLiteral("120"), QStringLiteral("1"), QStringLiteral("120"), QStringLiteral("1"),
                             QString(), i % 2 ? QStringLiteral("PB") : QStringLiteral("PK"),
                             QStringLiteral("P%1").arg(terminal), QString(), QStringLiteral("不要香菜"),
                             QStringLiteral("I%1").arg(i), QStringLiteral("K1")}
                     .join(QLatin1Char('\t'));
    return lines.join(QLatin1Char(';'));
}

// buffer keeps bytes across calls, because one read may bring the order's acknowledgement and the
// ECHOSV reply together. A reply is everything before the next character 3; the reply and its
// terminator are removed from buffer. Returns false when 30 s pass without new data.
bool readReply(QTcpSocket& s, QByteArray& buffer, QByteArray* reply) {
    for (;;) {
        const int end = buffer.indexOf('\x03');
        if (end >= 0) {
            *reply = buffer.left(end);
            buffer.remove(0, end + 1);
            return true;
        }
        if (!s.waitForReadyRead(30000)) return false;
        buffer += s.readAll();
    }
}

// The statements one order request stores when it opens a new order.
QString orderSql(int terminal, int order, int items) {
    const QString tbl = tableName(terminal, order);
    // Each order is one transaction, and every statement ends in a semicolon and newline, which
    // the --direct mode splits on.
    QString sql = QStringLiteral("BEGIN;\n");
    // The .arg calls fill %1 with the table, %2 with terminal + 1, %3 with order % 100, %4 with
    // items × 120 and %5 with the terminal; every repeat of %1 and %5 is replaced. Terminal 3,
    // order 250 and 10 items give OrderPID T3-250-1, AreaNo 4, TblNo 50, OrderAmt 1200, and ServID
    // and POSID P3.
    sql += QStringLiteral("INSERT INTO ORDERH ( OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, OrderAmt, CheckNo, "
                          "BillTime, CustTotal, CustCount01, CustCount02, CustCount03, CustCount04, ServID, UserID, Remark, "
                          "POSID, StoreID, FileDate ) VALUES ( NULL, '%1-1', '2025/01/02 00:00:00', %2, %3, '%1', 1, %4, '', "
                          "'', 2, '', '', '', '', 'P%5', 'U01', '', 'P%5', '001', CURRENT_TIMESTAMP);\n")
               .arg(tbl).arg(terminal + 1).arg(order % 100).arg(items * 120).arg(terminal);
    sql += QStringLiteral("UPDATE TBLINFO SET SeqCount = SeqCount + 1 WHERE TblName = '%1';\n").arg(tbl);
    // One INSERT per item: %2 is type i % 5 + 1 and %3 is list number i + 1. %4 is i, used in both
    // the item name and code. %5 is PB for odd i and PK for even, and %6 is the terminal.
    for (int i = 0; i < items; ++i)
        sql += QStringLiteral("INSERT INTO ORDERI ( OPDate, OrderPID, OrderDate, OrderTime, TblName, TblSeq, TypeNo, ListNo, "
                              "ItemName, ItemType, Price, Qty, Amt, PriceType, PriceCap, KPort, POSID, DelMark, KPMark, Remark, "
                              "ItemCode, OrderUserID, RefCheckNo, RefKPType, ServType, KSMark, StoreID, UpdDate, FileDate ) "
                              "VALUES ( NULL, '%1-1', '2025/01/02 00:00:00', '12:00:00', '%1', 1, %2, %3, '牛肉麵%4', 'NM', "
                              "120, 1, 120, '1', '', '%5', 'P%6', '', '', '不要香菜', 'I%4', 'U01', '', 'K1', '', '', '', "
                              "NULL, CURRENT_TIMESTAMP);\n")
                   .arg(tbl).arg(i % 5 + 1).arg(i + 1).arg(i).arg(i % 2 ? QStringLiteral("PB") : QStringLiteral("PK"))
                   .arg(terminal);
    return sql + QStringLiteral("COMMIT;\n");
}

// Sorts v in place and takes the element at floor(p × size), capped at the last element. For
// example, 1600 values at p 0.99 give index 1584. Empty input gives 0.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * v.size()))];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_orders PORT|--sql FILE [TERMINALS] [ORDERS] [ITEMS]\n");
        return 2;
    }
    const bool sqlOnly = QByteArray(argv[1]) == "--sql";
    const bool direct = QByteArray(argv[1]) == "--direct";
    // Index of the TERMINALS argument: 3 after --sql FILE or --direct CONNECTION, 2 after PORT.
    const int first = sqlOnly || direct ? 3 : 2;
    const int terminals = argc > first ? atoi(argv[first]) : 8;
    const int orders = argc > first + 1 ? atoi(argv[first + 1]) : 200;
    const int items = argc > first + 2 ? atoi(argv[first + 2]) : 10;

    if (sqlOnly) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
        // Orders form the outer loop and terminals the inner one, so the file holds order 0 of
        // every terminal, then order 1, and so on. 8 terminals and 200 orders make 1600
        // transactions.
        for (int o = 0; o < orders; ++o)
            for (int t = 0; t < terminals; ++t) out.write(orderSql(t, o, items).toUtf8());
        return 0;
    }

    if (direct) {
        std::unique_ptr<tcpsrv::DbConnection> db;
        tcpsrv::Failure failure;
        if (!tcpsrv::ConnectADO(QString::fromLocal8Bit(argv[2]), &db, &failure)) {
            std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(failure.description));
            return 1;
        }
        std::vector<double> txMs;
        int bad = 0;
        QElapsedTimer wall;
        wall.start();
        for (int o = 0; o < orders; ++o)
            for (int t = 0; t < terminals; ++t) {
                QElapsedTimer timer;
                timer.start();
                // Splitting on a semicolon and newline with empty parts skipped runs BEGIN, each
                // INSERT, the UPDATE and COMMIT as separate statements, and drops the empty piece
                // after COMMIT. bad counts failed statements, so one order can add more than one.
                for (const QString& statement : orderSql(t, o, items).split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
                    if (!db->execute(statement, nullptr, &failure)) ++bad;
                txMs.push_back(timer.nsecsElapsed() / 1e6);
            }
        const double seconds = wall.nsecsElapsed() / 1e9;
        std::printf("transactions=%zu failures=%d seconds=%.2f tx/s=%.0f tx p50=%.2fms p99=%.2fms\n", txMs.size(), bad,
                    seconds, txMs.size() / seconds, percentile(txMs, 0.5), percentile(txMs, 0.99));
        return bad ? 1 : 0;
    }

    const quint16 port = quint16(atoi(argv[1]));
    std::mutex mutex;
    std::vector<double> ackMs, doneMs;
    int failures = 0;
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    for (int t = 0; t < terminals; ++t) {
        // Each thread owns its socket and drives it only through blocking waitFor calls.
        threads.emplace_back([&, t] {
            QTcpSocket s;
            QByteArray buffer, reply;
            s.connectToHost(QHostAddress::LocalHost, port);
            s.waitForConnected(5000);
            s.write("VQ35TCPCNT004826\x03");
            // A failed login adds one failure, and that terminal contributes no timings.
            if (!readReply(s, buffer, &reply) || reply.mid(10, 2) != "00") {
                std::lock_guard lock(mutex);
                ++failures;
                return;
            }
            std::vector<double> acks, dones;
            int bad = 0;
            for (int o = 0; o < orders; ++o) {
                QElapsedTimer timer;
                timer.start();
                // Both requests are written before any reply is read. The ECHOSV waits behind the
                // order on the same connection, so its reply marks the end of the order's handler,
                // while the first reply marks the acknowledgement.
                s.write(big5(QStringLiteral("VQ35ORDERB00") + orderBody(t, o, items)) + '\x03');
                s.write("VQ35ECHOSV00\x03");
                // The acknowledgement expected for an accepted order.
                if (!readReply(s, buffer, &reply) || reply != "VQ35SELECT00000000") ++bad;
                acks.push_back(timer.nsecsElapsed() / 1e6);
                if (!readReply(s, buffer, &reply) || !reply.startsWith("VQ35ECHOSV00")) ++bad;
                // Both times run from the same start, so the done time includes the
                // acknowledgement.
                dones.push_back(timer.nsecsElapsed() / 1e6);
            }
            std::lock_guard lock(mutex);
            ackMs.insert(ackMs.end(), acks.begin(), acks.end());
            doneMs.insert(doneMs.end(), dones.begin(), dones.end());
            failures += bad;
        });
    }
    for (auto& th : threads) th.join();
    const double seconds = wall.nsecsElapsed() / 1e9;
    // orders/s uses the count of done timings, which includes orders whose replies were wrong.
    std::printf("terminals=%d orders=%zu items=%d failures=%d seconds=%.2f orders/s=%.0f "
                "ack p50=%.2fms p99=%.2fms  commit p50=%.2fms p99=%.2fms\n",
                terminals, doneMs.size(), items, failures, seconds, doneMs.size() / seconds, percentile(ackMs, 0.5),
                percentile(ackMs, 0.99), percentile(doneMs, 0.5), percentile(doneMs, 0.99));
    return failures ? 1 : 0;
}
