/*
 * Stresses the order handler and then kills it mid-stream. Each of `terminals` threads logs in on
 * its own WireClient and sends orders built by `request` for fresh table names, one at a time. A
 * thread stops when a reply is not the acknowledgement. The main thread polls the atomic
 * acknowledgement counter, kills the server once enough have arrived, and joins the threads. The
 * list of acknowledged tables is shared under `mutex`; the counter and the failure flag are
 * atomics.
 */
#include "order_burst.h"

#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

OrderBurst orderBurstThenKill(OrderServer& srv, int terminals, int acksBeforeKill,
                              const std::function<QString(const QString& tblName)>& request) {
    OrderBurst burst;
    std::mutex mutex;
    std::atomic<int> acks{0};
    std::atomic<bool> failureReply{false};
    const int port = srv.server.port();
    std::vector<std::thread> threads;
    for (int t = 0; t < terminals; ++t)
        threads.emplace_back([&, t] {
            WireClient c;
            // A thread that cannot connect or log in adds nothing to the burst.
            if (!c.connectTo(port) || !c.login().startsWith(QStringLiteral("VQ35TCPCNT00"))) return;
            for (int n = 0;; ++n) {
                const QString tblName = QStringLiteral("K%1X%2").arg(t).arg(n);
                c.send(request(tblName));
                QString reply = c.readReply(20000);
                // A failure reply for an earlier order can arrive before this order's
                // acknowledgement. It is noted, and the following reply is read in its place.
                if (reply.startsWith(QStringLiteral("VQ35ORDERB12"))) {
                    failureReply = true;
                    reply = c.readReply(20000);
                }
                // An empty reply (a timeout or a closed socket) also ends the thread.
                if (reply != kAck) return;  // the server is gone
                std::lock_guard lock(mutex);
                burst.acknowledged << tblName;
                ++acks;
            }
        });
    // The wait checks every 5 ms for up to 60 s. The kill happens even when fewer acknowledgements
    // came.
    for (int waited = 0; acks < acksBeforeKill && waited < 60000; waited += 5) QThread::msleep(5);
    srv.server.process().kill();
    // Joining after the process has ended lets every pending readReply return, so no thread waits
    // out its 20 s.
    srv.server.process().waitForFinished(5000);
    for (auto& th : threads) th.join();
    burst.failureReply = failureReply;
    return burst;
}
