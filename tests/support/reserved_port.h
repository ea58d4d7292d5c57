#pragma once

// A loopback TCP port held for the whole life of a test. It is bound but not listening, so a
// connection to it is refused (a dead printer) and no other test, running at the same time,
// can be given the same port; listen() makes a live printer of it on the same socket, so the
// port is never free in between.
class ReservedPort {
public:
    ReservedPort();
    ~ReservedPort();
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    int port() const { return port_; }
    // Starts listening and hands the socket over (the caller closes it); -1 when it failed
    // or was handed over before.
    int listen();

private:
    int fd_ = -1;
    int port_ = 0;
};
