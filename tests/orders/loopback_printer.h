#pragma once
// A network receipt printer on a loopback port: each connection is one ticket, recorded as it
// arrives by a thread of its own (so it takes tickets while the test does other things).
#include <QByteArray>
#include <QList>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "support/reserved_port.h"

class LoopbackPrinter {
public:
    // Starts listening on the reserved port (which it then owns).
    explicit LoopbackPrinter(ReservedPort& port);
    ~LoopbackPrinter();
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    // The next `n` tickets not yet taken (fewer when none arrives for 20 s).
    QList<QByteArray> receive(int n);
    // True when another ticket arrives within half a second.
    bool more();
    // Every ticket so far, taken or not.
    QList<QByteArray> all();
    // Waits until no ticket has arrived for `quietMs`, at most `maxMs`; every ticket so far.
    QList<QByteArray> allWhenQuiet(int quietMs, int maxMs);

    bool listening = false;

private:
    void run();

    int fd_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    QList<QByteArray> tickets_;
    int taken_ = 0;
};
