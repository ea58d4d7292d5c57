// Streaming client: fetches one large SELECT as a record stream while a second connection
// sends small SELECTs, and reports the stream's time and the small requests' latency.
//   bench_stream PORT "SQL" "SMALL SQL" [PASSWORD]
// Prints: stream_seconds, stream_bytes, records, probes, probe_p50_ms, probe_p99_ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

bool connectAndLogin(QTcpSocket& s, quint16 port, const QByteArray& password) {
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000)) return false;
    s.write("VQ35TCPCNT00" + password + '\x03');
    QByteArray reply;
    while (!reply.endsWith('\x03')) {
        if (!s.waitForReadyRead(10000)) return false;
        reply += s.readAll();
    }
    return reply.startsWith("VQ35TCPCNT00");
}

// Reads up to the terminator without keeping the bytes; returns the byte count and the
// last few bytes (the end marker).
qint64 drainReply(QTcpSocket& s, QByteArray* tail) {
    qint64 total = 0;
    for (;;) {
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(600000)) return -1;
        const QByteArray chunk = s.readAll();
        total += chunk.size();
        *tail = (*tail + chunk).right(64);
        if (chunk.endsWith('\x03')) return total;
    }
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_stream PORT \"SQL\" \"SMALL SQL\" [PASSWORD]\n");
        return 2;
    }
    const quint16 port = quint16(atoi(argv[1]));
    const QByteArray sql = argv[2];
    const QByteArray small = argv[3];
    const QByteArray password = argc > 4 ? QByteArray(argv[4]) : QByteArray("4826");

    QTcpSocket stream;
    if (!connectAndLogin(stream, port, password)) {
        std::fprintf(stderr, "cannot log in on port %d\n", port);
        return 1;
    }

    std::atomic<bool> streaming{true};
    std::vector<double> probesMs;
    int probeFailures = 0;
    std::thread prober([&] {
        QTcpSocket s;
        if (!connectAndLogin(s, port, password)) {
            ++probeFailures;
            return;
        }
        while (streaming.load()) {
            QElapsedTimer t;
            t.start();
            s.write("VQ35SELECT00" + small + '\x03');
            QByteArray tail;
            if (drainReply(s, &tail) < 0 || !tail.contains("RECORD_")) ++probeFailures;
            probesMs.push_back(double(t.nsecsElapsed()) / 1e6);
            QThread::msleep(20);
        }
    });

    QElapsedTimer timer;
    timer.start();
    stream.write("VQ35SELECT00" + sql + '\x03');
    QByteArray tail;
    const qint64 bytes = drainReply(stream, &tail);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    streaming.store(false);
    prober.join();

    const qsizetype marker = tail.lastIndexOf("RECORD_");
    const QByteArray records = marker < 0 ? QByteArray("?") : tail.mid(marker + 7).chopped(1);
    std::printf("stream_seconds=%.3f stream_bytes=%lld records=%s probes=%zu probe_failures=%d "
                "probe_p50_ms=%.2f probe_p99_ms=%.2f\n",
                seconds, static_cast<long long>(bytes), records.constData(), probesMs.size(), probeFailures,
                percentile(probesMs, 0.50), percentile(probesMs, 0.99));
    return bytes < 0 ? 1 : 0;
}
