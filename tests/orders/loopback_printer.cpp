/*
 * Runs a fake receipt printer on a loopback socket: the constructor takes the listening descriptor
 * from the reserved port and starts a thread in run() that accepts one connection at a time and
 * stores everything read from it as one ticket. That thread and the test's calls share tickets_,
 * taken_ and the condition variable arrived_, all under mutex_. receive() hands out tickets in
 * order and advances taken_, while all() and allWhenQuiet() return every stored ticket whatever
 * taken_ says. The destructor shuts the socket down so the blocked accept() fails, joins the
 * thread, and only then closes the descriptor.
 */
#include "loopback_printer.h"

#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

LoopbackPrinter::LoopbackPrinter(ReservedPort& port) : fd_(port.listen()) {
    // listening stays false, and no thread is started, when listen() returned a negative
    // descriptor.
    listening = fd_ >= 0;
    if (listening) thread_ = std::thread([this] { run(); });
}

LoopbackPrinter::~LoopbackPrinter() {
    // shutdown makes the accept() blocked in run() fail, so the join below can return. Closing
    // comes after the join so the thread never uses a closed descriptor.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

void LoopbackPrinter::run() {
    for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;  // shut down
        QByteArray bytes;
        char buffer[4096];
        // The server closes the connection after the ticket (or dies in the middle of it).
        for (;;) {
            pollfd p{c, POLLIN, 0};
            // A ticket ends when the peer closes (read returns 0), on a read error, or after 10 s
            // with no data; what was read up to then is kept.
            if (::poll(&p, 1, 10000) <= 0) break;
            const ssize_t n = ::read(c, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, n);
        }
        ::close(c);
        // Every accepted connection is stored, including one that sent nothing, which becomes an
        // empty ticket.
        std::lock_guard lock(mutex_);
        tickets_ << bytes;
        arrived_.notify_all();
    }
}

QList<QByteArray> LoopbackPrinter::receive(int n) {
    std::unique_lock lock(mutex_);
    while (tickets_.size() < taken_ + n)
        if (arrived_.wait_for(lock, 20s) == std::cv_status::timeout) break;
    // After a timeout fewer than n may be ready. For example, with 3 stored, taken_ 1 and n 5,
    // count is 2.
    const int count = std::min<int>(n, int(tickets_.size()) - taken_);
    QList<QByteArray> out = tickets_.mid(taken_, count);
    taken_ += count;
    return out;
}

bool LoopbackPrinter::more() {
    std::unique_lock lock(mutex_);
    // The predicate looks only at untaken tickets, so this returns true at once when one is
    // already waiting.
    return arrived_.wait_for(lock, 500ms, [&] { return tickets_.size() > taken_; });
}

QList<QByteArray> LoopbackPrinter::all() {
    std::lock_guard lock(mutex_);
    return tickets_;
}

QList<QByteArray> LoopbackPrinter::allWhenQuiet(int quietMs, int maxMs) {
    std::unique_lock lock(mutex_);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    for (;;) {
        // Each round waits for the count to change from its current value. It returns when quietMs
        // pass with no new ticket, or when a wake comes after the deadline. The deadline is
        // checked only after a wait, so the call can last up to quietMs past maxMs.
        const qsizetype before = tickets_.size();
        const bool arrived =
            arrived_.wait_for(lock, std::chrono::milliseconds(quietMs), [&] { return tickets_.size() != before; });
        if (!arrived || std::chrono::steady_clock::now() >= end) return tickets_;
    }
}
