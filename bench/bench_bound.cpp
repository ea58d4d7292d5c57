// Statements with values apart, as the server runs them, against the same statements with
// their literals written in (the yardstick). Per order: the statements an ORDERB request runs
// when it opens an order (the open-order lookup, the number check, the header, the table's
// count, the items in one INSERT), in a transaction that is rolled back. The two forms take
// turns in blocks of orders on one connection. Prints per order the wall time, the CPU time
// of the database's server process for the connection (PostgreSQL on this machine; read from
// /proc) and this program's own CPU time, and the yardstick / bound ratios.
//   bench_bound CONNECTION [ORDERS] [ITEMS] [ROUNDS]
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>
#include "db/connection.h"
#include "db/db_kind.h"
#include "db/quoting.h"
#include "orders/order_records.h"

using namespace tcpsrv;

namespace {

// The server process's CPU time in clock ticks, -1 when it cannot be read.
long long serverTicks(long long pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 13 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

std::vector<BoundSql> orderStatements(int order, int items, const DbKind& kind) {
    const QString table = QStringLiteral("B%1").arg(order % 50);
    const QString pid = table + QStringLiteral("-%1").arg(order);
    const QDateTime day(QDate(2025, 1, 2), QTime(0, 0));
    const QString dayLiteral = QuotDate(day, kind);
    std::vector<BoundSql> out;
    out.push_back(BoundSql(QStringLiteral("Select Rno , OrderPID ,TblSeq  From OrderH  WHERE (OPDate Is Null OR OPDate = "))
                      .bind(dayLiteral).append(u")   AND BillTime = ''   AND TblName = ").bind(QuotStr(table))
                      .append(u"   AND OrderDate = ").bind(dayLiteral).append(u" ORDER BY TblSeq DESC"));
    out.push_back(BoundSql(QStringLiteral("SELECT RNo FROM ORDERH WHERE OrderDate = ")).bind(dayLiteral)
                      .append(u"   AND OrderPID = ").bind(QuotStr(pid)));
    OrderHeader h;
    h.OrderPID = pid;
    h.OrderDate = day;
    h.AreaNo = 1;
    h.TblNo = order % 50;
    h.TblName = table;
    h.TblSeq = order;
    h.OrderAmt = QString::number(items * 120);
    h.CustTotal = 2;
    h.ServID = h.POSID = h.UserID = QStringLiteral("P1");
    h.StoreID = QStringLiteral("001");
    out.push_back(orderHeaderInsertSql(h, kind));
    out.push_back(BoundSql(QStringLiteral("UPDATE TBLINFO SET SeqCount = SeqCount + 1 WHERE TblName = ")).bind(QuotStr(table)));
    std::vector<OrderItem> rows;
    for (int i = 0; i < items; ++i) {
        OrderItem item;
        item.OrderPID = pid;
        item.OrderDate = day;
        item.OrderTime = QStringLiteral("12:00:00");
        item.TblName = table;
        item.TblSeq = order;
        item.TypeNo = i % 5 + 1;
        item.ListNo = i + 1;
        item.ItemName = QStringLiteral("牛肉麵%1").arg(i);
        item.ItemType = QStringLiteral("NM");
        item.Price = item.Amt = QStringLiteral("120");
        item.Qty = QStringLiteral("1");
        item.PriceType = QStringLiteral("1");
        item.KPort = i % 2 ? QStringLiteral("PB") : QStringLiteral("PK");
        item.POSID = QStringLiteral("P1");
        item.Remark = QStringLiteral("不要香菜");
        item.ItemCode = QStringLiteral("I%1").arg(i);
        item.OrderUserID = QStringLiteral("U01");
        rows.push_back(std::move(item));
    }
    out.push_back(orderItemsInsertSql(rows, kind));
    return out;
}

struct Totals {
    double seconds = 0, clientSeconds = 0;
    long long ticks = 0;
    int orders = 0, failures = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_bound CONNECTION [ORDERS] [ITEMS] [ROUNDS]\n");
        return 2;
    }
    const int orders = argc > 2 ? atoi(argv[2]) : 2000;
    const int items = argc > 3 ? atoi(argv[3]) : 10;
    const int rounds = argc > 4 ? atoi(argv[4]) : 5;
    std::unique_ptr<DbConnection> db;
    Failure failure;
    if (!ConnectADO(QString::fromLocal8Bit(argv[1]), &db, &failure)) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(failure.description));
        return 1;
    }
    const DbKind kind = kindOf(*db);
    long long serverPid = -1;
    if (auto r = db->query(QStringLiteral("SELECT pg_backend_pid()"), nullptr); r && r->next()) serverPid = r->value(0).toLongLong();

    const auto run = [&](bool bound, int from, int count, Totals& totals) {
        const long long ticksBefore = serverTicks(serverPid);
        const std::clock_t clientBefore = std::clock();
        QElapsedTimer timer;
        timer.start();
        for (int o = from; o < from + count; ++o) {
            bool ok = db->begin(nullptr);
            for (const BoundSql& sql : orderStatements(o, items, kind)) {
                const bool rows = sql.text().startsWith(u'S');
                if (rows) {
                    std::unique_ptr<DbResult> r = bound ? db->queryBound(sql, nullptr) : db->query(sql.inlined(), nullptr);
                    ok = ok && r;
                    while (r && r->next()) {}
                } else {
                    ok = ok && (bound ? db->executeBound(sql, nullptr, nullptr) : db->execute(sql.inlined(), nullptr, nullptr));
                }
            }
            ok = db->rollback(nullptr) && ok;
            if (!ok) ++totals.failures;
        }
        totals.seconds += timer.nsecsElapsed() / 1e9;
        totals.clientSeconds += double(std::clock() - clientBefore) / CLOCKS_PER_SEC;
        totals.ticks += serverTicks(serverPid) - ticksBefore;
        totals.orders += count;
    };
    Totals bound, inlined;
    const int block = std::max(1, orders / rounds);
    for (int round = 0; round < rounds; ++round) {
        // Each form goes first in every other round.
        const bool boundFirst = round % 2 == 0;
        run(boundFirst, round * block, block, boundFirst ? bound : inlined);
        run(!boundFirst, round * block, block, boundFirst ? inlined : bound);
    }
    const double tick = 1e6 / double(sysconf(_SC_CLK_TCK));
    const auto line = [&](const char* name, const Totals& t) {
        std::printf("%-8s orders=%d items=%d failures=%d  wall %.0f us/order  server cpu %.0f us/order  client cpu %.0f us/order\n",
                    name, t.orders, items, t.failures, t.seconds * 1e6 / t.orders,
                    serverPid > 0 ? t.ticks * tick / t.orders : -1.0, t.clientSeconds * 1e6 / t.orders);
    };
    line("bound", bound);
    line("inlined", inlined);
    std::printf("inlined / bound: wall %.2f  server cpu %.2f\n", inlined.seconds / bound.seconds,
                bound.ticks > 0 ? double(inlined.ticks) / double(bound.ticks) : 0.0);
    return bound.failures || inlined.failures ? 1 : 0;
}
