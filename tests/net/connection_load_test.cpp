// Many connections at once and the process's descriptor limit, end to end against the real
// server.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QThread>
#include <memory>
#include <vector>
#include "qstring_printer.h"
#include "server_process.h"
#include "wire_client.h"

namespace {

const QString kLoggedIn = QStringLiteral("VQ35TCPCNT00000000");
const QString kEcho = QStringLiteral("VQ35ECHOSV00000000127.0.0.1");

// CPU time of every thread of a process so far, in clock ticks (user + system).
long long cpuTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

int openDescriptors(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

TEST(ConnectionLoadTest, ManyIdleConnectionsDoNotHoldUpAnActiveOne) {
    TempHome home;
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("MaxClients"), QStringLiteral("500"));
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<WireClient>> idle;
    for (int i = 0; i < 400; ++i) {
        auto c = std::make_unique<WireClient>();
        ASSERT_TRUE(c->connectTo(server.port())) << i;
        idle.push_back(std::move(c));
    }
    WireClient active;
    ASSERT_TRUE(active.connectTo(server.port()));
    ASSERT_EQ(active.login(), kLoggedIn);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(active.request(QStringLiteral("VQ35ECHOSV00")), kEcho) << i;
    EXPECT_EQ(active.request(QStringLiteral("VQ35SELECT00select n from (select 7 as n) t")),
              QStringLiteral("VQ35SELECT00000000n;7;RECORD_1"));
    // The idle ones are served as well, each on its own connection, in order.
    for (int i = 0; i < int(idle.size()); i += 40) {
        EXPECT_EQ(idle[i]->request(QStringLiteral("VQ35ECHOSV00")), QStringLiteral("VQ35ECHOSV01000000連線密碼錯誤")) << i;
        EXPECT_EQ(idle[i]->login(), kLoggedIn) << i;
        EXPECT_EQ(idle[i]->request(QStringLiteral("VQ35ECHOSV00")), kEcho) << i;
    }
}

// Requests sent back to back in one packet are each answered, in order, whether they are
// answered at once (ECHOSV, refusals) or run on a worker (login, SELECT).
TEST(ConnectionLoadTest, MixedRequestsInOnePacketAreAnsweredInOrder) {
    TempHome home;
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    const QStringList requests{QStringLiteral("VQ35ECHOSV00"), QStringLiteral("VQ35TCPCNT004826"), QStringLiteral("VQ35ECHOSV00"),
                               QStringLiteral("VQ35SELECT00select n from (select 5 as n) t"), QStringLiteral("VQ35NOSUCH00"),
                               QStringLiteral("XXXXECHOSV00"), QStringLiteral("VQ35ECHOSV00")};
    QByteArray packet;
    for (int round = 0; round < 20; ++round)
        for (const QString& r : requests) packet += toBig5(r) + QByteArray(1, '\x03');
    client.sendRaw(packet);
    const QStringList expected{QStringLiteral("VQ35ECHOSV01000000連線密碼錯誤"), kLoggedIn, kEcho,
                               QStringLiteral("VQ35SELECT00000000n;5;RECORD_1"), QStringLiteral("VQ35NOSUCH05000000未知的訊息類型"),
                               QStringLiteral("XXXXECHOSV04000000系統代號錯誤"), kEcho};
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < expected.size(); ++i) {
            // After the first login the connection stays logged in.
            const QString want = round > 0 && i == 0 ? kEcho : expected[i];
            ASSERT_EQ(client.readReply(), want) << round << ' ' << i;
        }
    }
}

// At the descriptor limit the server neither spins on the pending connections nor stops
// accepting: it says so once and takes them when descriptors are free again.
TEST(ConnectionLoadTest, AtTheDescriptorLimitAcceptingWaitsWithoutSpinning) {
    TempHome home;
    ServerProcess server(home);
    ASSERT_TRUE(server.start());
    const qint64 pid = server.process().processId();
    WireClient first;
    ASSERT_TRUE(first.connectTo(server.port()));
    ASSERT_EQ(first.login(), kLoggedIn);

    // Room for two more connections only.
    const int open = openDescriptors(pid);
    ASSERT_GT(open, 0);
    rlimit original{};
    ASSERT_EQ(prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &original), 0);
    const rlimit limit{rlim_t(open + 2), original.rlim_max};
    ASSERT_EQ(prlimit(pid_t(pid), RLIMIT_NOFILE, &limit, nullptr), 0);
    std::vector<std::unique_ptr<WireClient>> clients;
    for (int i = 0; i < 6; ++i) {
        auto c = std::make_unique<WireClient>();
        ASSERT_TRUE(c->connectTo(server.port()));  // completed by the system, accepted or not
        clients.push_back(std::move(c));
    }
    QThread::msleep(500);
    const long long before = cpuTicks(pid);
    QThread::msleep(2000);
    const long long spent = cpuTicks(pid) - before;
    // A spinning accept loop burns the whole two seconds (200 ticks).
    EXPECT_LT(spent, 50) << spent;
    EXPECT_EQ(first.request(QStringLiteral("VQ35ECHOSV00")), kEcho);
    const QString log = server.errorOutput();
    EXPECT_EQ(log.count(QStringLiteral("cannot accept connections")), 1) << log.toStdString();

    // Descriptors become free again: every waiting connection is taken and served.
    ASSERT_EQ(prlimit(pid_t(pid), RLIMIT_NOFILE, &original, nullptr), 0);
    for (auto& c : clients) EXPECT_EQ(c->request(QStringLiteral("ECHOTCPCNT00")), QStringLiteral("ECHOTCPCNT00000000"));
}

}  // namespace
