/*
 * Finds a loopback port that a test can bind later, by drawing random ports just below the
 * system's automatic range and trying to bind each one. A port is accepted only when TCP and UDP
 * binds succeed on both ::1 and 127.0.0.1. The trial sockets are closed again, so nothing holds
 * the port for the caller.
 */
#include "support/LaterPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>

namespace tavrtest {

namespace {

// The first port the system gives to sockets bound to port 0 or connected unbound.
int AutomaticPortsFrom()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0, high = 0;
    if (range >> low >> high && low > 0)
        return low;
    // Used when the range cannot be read; it is the usual Linux default for the lower end.
    return 32768;
}

bool FreeOn(int family, int type, int port)
{
    const int fd = ::socket(family, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok;
    if (family == AF_INET6) {
        int only = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        a.sin6_port = htons(static_cast<uint16_t>(port));
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace

int PortForLater()
{
    const int top = AutomaticPortsFrom() - 1;
    // With a range from 32768, top is 32767 and bottom 24767. The floor of 1025 keeps clear of the
    // privileged ports.
    const int bottom = top - 8000 > 1024 ? top - 8000 : 1025;
    if (top <= bottom)
        return 0;
    // Seeded from the system, so that test processes running side by side are unlikely to try the
    // same ports in the same order.
    std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> any(bottom, top);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = any(pick);
        if (FreeOn(AF_INET6, SOCK_STREAM, port) && FreeOn(AF_INET, SOCK_STREAM, port) &&
            FreeOn(AF_INET6, SOCK_DGRAM, port) && FreeOn(AF_INET, SOCK_DGRAM, port))
            return port;
    }
    return 0;
}

}  // namespace tavrtest
