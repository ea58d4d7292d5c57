// Load client of the protocol path, on plain blocking sockets (one thread per connection), so
// that the same client can also drive a redis server as the yardstick.
//   bench_load echosv PORT CONNECTIONS ROUNDS [PASSWORD]   ECHOSV round trips after a login
//   bench_load redis PORT CONNECTIONS ROUNDS                redis PING round trips
//   bench_load mixed PORT CONNECTIONS ROUNDS [PASSWORD]     ECHOSV and SERVER (an UPDATE of one row)
//   bench_load idle PORT SERVER_PID IDLE ROUNDS [PASSWORD]  server CPU per ECHOSV while IDLE other
//                                                           connections are open and silent
//   bench_load PORT CONNECTIONS ROUNDS [PASSWORD]           the same as mixed
// The round-trip modes print requests per second and p50/p99 latency; idle prints the
// server's CPU time per ECHOSV (all its threads, from /proc).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <barrier>
#include <chrono>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "loopback_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

// One request and its reply: the reply ends with `end` (character 3, or CR LF for redis).
bool roundTrip(int fd, const std::string& request, const std::string& end, std::string* reply) {
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) return false;
    reply->clear();
    char buffer[4096];
    while (reply->size() < end.size() || reply->compare(reply->size() - end.size(), end.size(), end) != 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        reply->append(buffer, size_t(n));
    }
    return true;
}

struct Protocol {
    std::string end;
    std::string login;                  // sent once before the timed run (empty: none)
    std::vector<std::string> requests;  // sent in turn
    std::string okAt10;                 // expected reply bytes at offset 10 ("" = check the whole reply)
    std::string okReply;
};

Protocol protocolFor(const std::string& mode, const std::string& password) {
    const std::string t(1, '\x03');
    if (mode == "redis") return {"\r\n", "", {"PING\r\n"}, "", "+PONG\r\n"};
    Protocol p{t, "VQ35TCPCNT00" + password + t, {"VQ35ECHOSV00" + t}, "00", ""};
    if (mode == "mixed")
        p.requests.push_back("VQ35SERVER00update xxPARAM set ParamValue = ParamValue where ParamID = 'OPDATE'" + t);
    return p;
}

bool replyOk(const Protocol& p, const std::string& reply) {
    if (!p.okReply.empty()) return reply == p.okReply;
    return reply.compare(10, p.okAt10.size(), p.okAt10) == 0;
}

int runLoad(const std::string& mode, int port, int connections, int rounds, const std::string& password) {
    const Protocol protocol = protocolFor(mode, password);
    std::mutex mutex;
    std::vector<double> latenciesMs;
    int failures = 0;
    std::barrier ready(connections + 1);
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&] {
            std::string reply;
            const int fd = connectLoopback(port);
            const bool loggedIn = fd >= 0 && (protocol.login.empty() || roundTrip(fd, protocol.login, protocol.end, &reply));
            ready.arrive_and_wait();
            std::vector<double> mine;
            int bad = loggedIn ? 0 : 1;
            if (loggedIn) {
                mine.reserve(size_t(rounds) * protocol.requests.size());
                for (int i = 0; i < rounds; ++i) {
                    for (const std::string& request : protocol.requests) {
                        const auto start = Clock::now();
                        if (!roundTrip(fd, request, protocol.end, &reply) || !replyOk(protocol, reply)) ++bad;
                        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                    }
                }
            }
            if (fd >= 0) ::close(fd);
            std::lock_guard lock(mutex);
            latenciesMs.insert(latenciesMs.end(), mine.begin(), mine.end());
            failures += bad;
        });
    }
    ready.arrive_and_wait();
    const auto start = Clock::now();
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latenciesMs.begin(), latenciesMs.end());
    auto pct = [&](double p) {
        return latenciesMs.empty() ? 0.0 : latenciesMs[std::min(latenciesMs.size() - 1, size_t(p * latenciesMs.size()))];
    };
    std::printf("mode=%s connections=%d requests=%zu failures=%d seconds=%.2f req/s=%.0f p50=%.3fms p99=%.3fms\n",
                mode.c_str(), connections, latenciesMs.size(), failures, seconds, latenciesMs.size() / seconds, pct(0.50),
                pct(0.99));
    return failures ? 1 : 0;
}

// CPU time of every thread of a process so far, in nanoseconds.
double processCpuNs(int pid) {
    double total = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(dir.c_str());
    if (!tasks) return -1;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(dir + "/" + entry->d_name + "/schedstat");
        double ns = 0;
        if (in >> ns) total += ns;
    }
    closedir(tasks);
    return total;
}

int openDescriptors(int pid) {
    int count = 0;
    DIR* fds = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!fds) return -1;
    while (const dirent* entry = readdir(fds))
        if (entry->d_name[0] != '.') ++count;
    closedir(fds);
    return count;
}

int runIdle(int port, int pid, int idle, int rounds, const std::string& password) {
    const int serverFds = openDescriptors(pid);
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> silent;
    silent.reserve(size_t(idle));
    for (int i = 0; i < idle; ++i) {
        const int fd = connectLoopback(port);
        if (fd < 0) {
            std::fprintf(stderr, "bench_load: only %d idle connections opened\n", i);
            break;
        }
        silent.push_back(fd);
    }
    const Protocol protocol = protocolFor("echosv", password);
    std::string reply;
    const int fd = connectLoopback(port);
    if (fd < 0 || !roundTrip(fd, protocol.login, protocol.end, &reply)) {
        std::fprintf(stderr, "bench_load: the active connection was not served\n");
        return 1;
    }
    // Let the server finish taking the idle connections before measuring.
    // (a few descriptors of the server come and go: a margin of ten)
    for (int waited = 0; waited < 1200 && openDescriptors(pid) < serverFds + int(silent.size()) - 10; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int failures = 0;
    for (int i = 0; i < 200; ++i) roundTrip(fd, protocol.requests[0], protocol.end, &reply);  // warm-up
    const double before = processCpuNs(pid);
    const auto start = Clock::now();
    // At most 20 s: a server that pays for every idle connection may be slow indeed.
    int done = 0;
    for (; done < rounds && Clock::now() - start < std::chrono::seconds(20); ++done)
        if (!roundTrip(fd, protocol.requests[0], protocol.end, &reply) || !replyOk(protocol, reply)) ++failures;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpuUs = (processCpuNs(pid) - before) / 1000.0 / done;
    std::printf("mode=idle idle=%zu requests=%d failures=%d req/s=%.0f cpu_per_request=%.1fus\n", silent.size(), done,
                failures, done / seconds, cpuUs);
    ::close(fd);
    for (int s : silent) ::close(s);
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && std::isdigit(static_cast<unsigned char>(args[0][0]))) args.insert(args.begin(), "mixed");
    const std::string mode = args.empty() ? "" : args[0];
    if (mode == "idle" && args.size() >= 5)
        return runIdle(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), std::atoi(args[3].c_str()),
                       std::atoi(args[4].c_str()), args.size() > 5 ? args[5] : "4826");
    if ((mode == "echosv" || mode == "redis" || mode == "mixed") && args.size() >= 4)
        return runLoad(mode, std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), std::atoi(args[3].c_str()),
                       args.size() > 4 ? args[4] : "4826");
    std::fprintf(stderr,
                 "usage: bench_load echosv|redis|mixed PORT CONNECTIONS ROUNDS [PASSWORD]\n"
                 "       bench_load idle PORT SERVER_PID IDLE ROUNDS [PASSWORD]\n");
    return 2;
}
