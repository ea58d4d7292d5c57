// Big5 text codec throughput, the conversion every request and reply goes through.
// Decodes and encodes request-sized texts (ASCII, Chinese, with invalid bytes) and prints
// MB/s and ns per call for each.
//   bench_codec [ROUNDS]
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstdio>

// The codec is compiled in directly: benchmarks link Qt only.
#include "core/text_codec.cpp"

namespace {

// Calls call rounds times and adds each returned size to sink. The ns per call figure is the total
// nanoseconds divided by rounds. MB/s is bytesPerCall times rounds, divided by the elapsed seconds
// and then by 1e6. Example: 100 bytes and 200000 rounds in 0.5 s give 2500 ns/call and 40 MB/s.
template <typename F>
void measure(const char* name, qsizetype bytesPerCall, int rounds, F&& call) {
    qsizetype sink = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) sink += call();
    const double ns = double(timer.nsecsElapsed());
    // sink % 7 is printed so that the results of the timed calls reach the output.
    std::printf("%-34s %9.1f ns/call %8.1f MB/s  (%lld)\n", name, ns / rounds,
                double(bytesPerCall) * rounds / (ns / 1e9) / 1e6, static_cast<long long>(sink % 7));
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200000;
    QByteArray ascii = "VQ35SELECT00Select * from ORDERI Where OrderPID = 'A01-0012' And DelMark = 'N'";
    QByteArray big5 = tcpsrv::encodeBig5(QString::fromUtf8(
        "VQ35ORDERB00A01\t1\t牛肉麵\t2\t120\t加辣\t不要香菜\t外帶\t餐飲系統測試訂單\t"));
    QByteArray invalid = big5;
    // One byte is overwritten with 0xFF and a lone 0xA4 is appended, so this text has a bad byte
    // inside it and an unfinished character at its end.
    invalid[20] = '\xff';
    invalid.append('\xa4');
    const QByteArray large = big5.repeated(200);

    // These are decoded once up front, so the encode measurements below time encoding alone.
    const QString asciiText = tcpsrv::decodeBig5(ascii);
    const QString big5Text = tcpsrv::decodeBig5(big5);
    const QString largeText = tcpsrv::decodeBig5(large);

    measure("decode ascii request", ascii.size(), rounds, [&] { return tcpsrv::decodeBig5(ascii).size(); });
    measure("decode big5 request", big5.size(), rounds, [&] { return tcpsrv::decodeBig5(big5).size(); });
    measure("decode big5 with invalid bytes", invalid.size(), rounds, [&] { return tcpsrv::decodeBig5(invalid).size(); });
    measure("decode 20 KB big5", large.size(), rounds / 100, [&] { return tcpsrv::decodeBig5(large).size(); });
    measure("encode ascii reply", ascii.size(), rounds, [&] { return tcpsrv::encodeBig5(asciiText).size(); });
    measure("encode big5 reply", big5.size(), rounds, [&] { return tcpsrv::encodeBig5(big5Text).size(); });
    measure("encode 20 KB big5", large.size(), rounds / 100, [&] { return tcpsrv::encodeBig5(largeText).size(); });
    // This is the yardstick: a fresh Qt decoder is built for every call, set against the codec's
    // decodeBig5 above.
    measure("plain QStringDecoder per call", big5.size(), rounds, [&] {
        QStringDecoder decoder("Big5");
        return QString(decoder.decode(big5)).size();
    });
    return 0;
}
