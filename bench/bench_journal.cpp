// The order intake journal alone: THREADS writers each append ENTRIES entries of an order
// body of ITEMS items and mark them done, as concurrent ORDERB requests do. Prints entries
// per second, the p50/p99 time of one append (until it is on disk) and the number of
// fdatasync calls the group commit needed.
//   bench_journal DIR [THREADS] [ENTRIES] [ITEMS]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>
#include "orders/intake_journal.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_journal DIR [THREADS] [ENTRIES] [ITEMS]\n");
        return 2;
    }
    const QString dir = args[1];
    const int threads = args.value(2, QStringLiteral("8")).toInt();
    const int entries = args.value(3, QStringLiteral("2000")).toInt();
    const int items = args.value(4, QStringLiteral("10")).toInt();
    QStringList lines{QStringLiteral("1\t7\tT1\t2\t1200\tU01\tP01")};
    for (int i = 0; i < items; ++i)
        lines << QStringLiteral("T1\t1\t牛肉麵%1\tNM\t120\t1\t120\t1\t\tPK\tP01\t\t不要香菜\tI1\tK1").arg(i);
    const QString body = lines.join(QLatin1Char(';'));

    tcpsrv::IntakeJournal journal;
    tcpsrv::Failure failure;
    QDir().mkpath(dir);
    if (!journal.open(QDir(dir).filePath(QStringLiteral("bench.JNL")), &failure)) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.description));
        return 1;
    }
    std::mutex mutex;
    std::vector<double> micros;
    QElapsedTimer total;
    total.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::vector<double> mine;
            for (int i = 0; i < entries; ++i) {
                const tcpsrv::IntakeEntry e{tcpsrv::IntakeJournal::newId(), QStringLiteral("ORDERB"), t + 1,
                                            QStringLiteral("10.0.0.1"), QDateTime::currentDateTime(), QStringLiteral("00"), body};
                QElapsedTimer one;
                one.start();
                journal.append(e);
                mine.push_back(one.nsecsElapsed() / 1000.0);
                journal.finish(e.id);  // synced too, shared like the entries
            }
            std::lock_guard lock(mutex);
            micros.insert(micros.end(), mine.begin(), mine.end());
        });
    for (auto& w : workers) w.join();
    const double seconds = total.nsecsElapsed() / 1e9;
    std::sort(micros.begin(), micros.end());
    const auto pct = [&](double p) { return micros[std::min(micros.size() - 1, size_t(p * micros.size()))] / 1000.0; };
    std::printf("journal threads=%d entries=%zu items=%d seconds=%.2f entries/s=%.0f per-entry=%.3fms append p50=%.2fms "
                "p99=%.2fms syncs=%llu\n",
                threads, micros.size(), items, seconds, micros.size() / seconds, seconds * 1000 / micros.size(), pct(0.5),
                pct(0.99), static_cast<unsigned long long>(journal.syncCount()));
    return 0;
}
