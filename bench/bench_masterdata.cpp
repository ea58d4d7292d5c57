// Master-data client: sends requests one after the other on one connection and reports each
// reply's time and size.
//   bench_masterdata PORT REQUEST... (requests in UTF-8 without terminator; sent as Big5)
// Prints one line per request: seconds, bytes and the reply's first 40 characters.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpSocket>
#include <cstdio>

namespace {

// The reply up to the terminator; only its beginning is kept.
qint64 readReply(QTcpSocket& s, QByteArray* head) {
    qint64 total = 0;
    for (;;) {
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(600000)) return -1;
        const QByteArray chunk = s.readAll();
        total += chunk.size();
        if (head->size() < 120) head->append(chunk.left(120));
        if (chunk.endsWith('\x03')) return total;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_masterdata PORT REQUEST...\n");
        return 2;
    }
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(atoi(argv[1])));
    if (!s.waitForConnected(5000)) return 1;
    QStringEncoder toBig5("Big5");
    QStringDecoder fromBig5("Big5");
    QByteArray head;
    s.write("VQ35TCPCNT004826\x03");
    if (readReply(s, &head) < 0 || !head.startsWith("VQ35TCPCNT00")) return 1;
    for (int i = 2; i < argc; ++i) {
        head.clear();
        QElapsedTimer timer;
        timer.start();
        s.write(QByteArray(toBig5(QString::fromUtf8(argv[i]))) + '\x03');
        const qint64 bytes = readReply(s, &head);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const QString shown = QString(fromBig5(head)).left(40).replace(QChar(3), QString());
        std::printf("seconds=%.3f bytes=%lld reply=%s\n", seconds, static_cast<long long>(bytes), shown.toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
