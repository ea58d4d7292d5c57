// Load client: N connections log in, then each sends ECHOSV and SERVER (an UPDATE of one
// row) round trips. Prints requests per second and p50/p99 latency.
//   bench_load PORT CONNECTIONS ROUNDS [PASSWORD]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool roundTrip(QTcpSocket& s, const QByteArray& request, QByteArray* reply) {
    s.write(request + '\x03');
    reply->clear();
    while (!reply->endsWith('\x03')) {
        if (!s.waitForReadyRead(30000)) return false;
        reply->append(s.readAll());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_load PORT CONNECTIONS ROUNDS [PASSWORD]\n");
        return 2;
    }
    const quint16 port = quint16(atoi(argv[1]));
    const int connections = atoi(argv[2]);
    const int rounds = atoi(argv[3]);
    const QByteArray password = argc > 4 ? QByteArray(argv[4]) : QByteArray("4826");

    std::mutex mutex;
    std::vector<double> latenciesMs;
    int failures = 0;
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            QByteArray reply;
            if (!s.waitForConnected(5000) || !roundTrip(s, "VQ35TCPCNT00" + password, &reply)) {
                std::lock_guard lock(mutex);
                ++failures;
                return;
            }
            const QByteArray update = "VQ35SERVER00update xxPARAM set ParamValue = ParamValue where ParamID = 'OPDATE'";
            std::vector<double> mine;
            mine.reserve(rounds * 2);
            int bad = 0;
            for (int i = 0; i < rounds; ++i) {
                for (const QByteArray& r : {QByteArray("VQ35ECHOSV00"), update}) {
                    QElapsedTimer t;
                    t.start();
                    if (!roundTrip(s, r, &reply) || reply.mid(10, 2) != "00") ++bad;
                    mine.push_back(t.nsecsElapsed() / 1e6);
                }
            }
            std::lock_guard lock(mutex);
            latenciesMs.insert(latenciesMs.end(), mine.begin(), mine.end());
            failures += bad;
            (void)c;
        });
    }
    for (auto& t : threads) t.join();
    const double seconds = wall.nsecsElapsed() / 1e9;
    std::sort(latenciesMs.begin(), latenciesMs.end());
    auto pct = [&](double p) {
        return latenciesMs.empty() ? 0.0 : latenciesMs[std::min(latenciesMs.size() - 1, size_t(p * latenciesMs.size()))];
    };
    std::printf("connections=%d requests=%zu failures=%d seconds=%.2f req/s=%.0f p50=%.3fms p99=%.3fms\n", connections,
                latenciesMs.size(), failures, seconds, latenciesMs.size() / seconds, pct(0.50), pct(0.99));
    return failures ? 1 : 0;
}
