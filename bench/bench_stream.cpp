// Streaming client: fetches one large SELECT as a record stream while a second connection
// sends small SELECTs, and reports the stream's time and the small requests' latency.
// Plain blocking sockets and no copy of the stream's bytes, so the client costs as little
// as the database's own command-line client writing to /dev/null.
//   bench_stream PORT "SQL" "SMALL SQL" [PASSWORD]
// Prints: stream_seconds, stream_bytes, records, probes, probe_p50_ms, probe_p99_ms; with
// BENCH_STREAM_PROBES=FILE also appends every probe's milliseconds to FILE.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "loopback_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// Reads one reply up to its terminator; returns its size (-1 when the connection ends) and
// keeps its last bytes (the end marker) in `tail`.
long long readReply(int fd, std::string* tail) {
    static thread_local std::vector<char> buffer(256 * 1024);
    long long total = 0;
    tail->clear();
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        total += n;
        const size_t keep = std::min<size_t>(size_t(n), 64);
        tail->append(buffer.data() + n - keep, keep);
        if (tail->size() > 128) tail->erase(0, tail->size() - 64);
        if (buffer[size_t(n) - 1] == '\x03') return total;
    }
}

int connectAndLogin(int port, const std::string& password) {
    const int fd = connectLoopback(port);
    if (fd < 0) return -1;
    std::string reply;
    if (!sendAll(fd, "VQ35TCPCNT00" + password + '\x03') || readReply(fd, &reply) < 0 ||
        reply.find("TCPCNT00") == std::string::npos) {
        ::close(fd);
        return -1;
    }
    return fd;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_stream PORT \"SQL\" \"SMALL SQL\" [PASSWORD]\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::string sql = argv[2];
    const std::string small = argv[3];
    const std::string password = argc > 4 ? argv[4] : "4826";

    const int stream = connectAndLogin(port, password);
    const int probe = connectAndLogin(port, password);
    if (stream < 0 || probe < 0) {
        std::fprintf(stderr, "cannot log in on port %d\n", port);
        return 1;
    }

    std::atomic<bool> streaming{true};
    std::vector<double> probesMs;
    int probeFailures = 0;
    std::thread prober([&] {
        std::string tail;
        while (streaming.load()) {
            const Clock::time_point start = Clock::now();
            if (!sendAll(probe, "VQ35SELECT00" + small + '\x03') || readReply(probe, &tail) < 0) {
                ++probeFailures;
                return;
            }
            if (tail.find("RECORD_") == std::string::npos) ++probeFailures;
            probesMs.push_back(msSince(start));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    const Clock::time_point start = Clock::now();
    std::string tail;
    const long long bytes = sendAll(stream, "VQ35SELECT00" + sql + '\x03') ? readReply(stream, &tail) : -1;
    const double seconds = msSince(start) / 1000;
    streaming.store(false);
    prober.join();

    // Every probe's time, one per line, for figures over several runs.
    if (const char* path = std::getenv("BENCH_STREAM_PROBES")) {
        if (FILE* out = std::fopen(path, "a")) {
            for (double ms : probesMs) std::fprintf(out, "%.3f\n", ms);
            std::fclose(out);
        }
    }

    const size_t marker = tail.rfind("RECORD_");
    const std::string records = marker == std::string::npos ? "?" : tail.substr(marker + 7, tail.size() - marker - 8);
    std::printf("stream_seconds=%.3f stream_bytes=%lld records=%s probes=%zu probe_failures=%d "
                "probe_p50_ms=%.2f probe_p99_ms=%.2f\n",
                seconds, bytes, records.c_str(), probesMs.size(), probeFailures, percentile(probesMs, 0.50),
                percentile(probesMs, 0.99));
    ::close(stream);
    ::close(probe);
    return bytes < 0 ? 1 : 0;
}
