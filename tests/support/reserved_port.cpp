/*
 * Reserves a loopback port by binding a socket to port 0 and reading back the number the kernel
 * chose. The same descriptor later becomes the listener and passes to the caller.
 */
#include "reserved_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ReservedPort::ReservedPort() {
    // No SO_REUSEADDR: nothing else can bind the port while it is held.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    // When socket, bind or getsockname fails, port_ stays 0.
    port_ = ntohs(address.sin_port);
}

ReservedPort::~ReservedPort() {
    if (fd_ >= 0) ::close(fd_);
}

int ReservedPort::listen() {
    if (fd_ < 0 || ::listen(fd_, 64) != 0) return -1;
    const int fd = fd_;
    // Clearing fd_ stops the destructor from closing the caller's socket and makes a second
    // listen() return -1.
    fd_ = -1;
    return fd;
}
