#pragma once
// Datagram sockets of the stand-ins on this computer's loopback: one on ::1 and one on
// 127.0.0.1 (an IPv6 socket bound to the IPv4-mapped address), both on the same port, so a
// program given "::1", "127.0.0.1" or "localhost" reaches the stand-in whichever address
// its resolver puts first. Nothing listens on any other address.

#include <netinet/in.h>

#include <string>

namespace peerudp {

// ::ffff:127.0.0.1
in6_addr V4Loopback();
bool IsV4Mapped(const in6_addr& a);

// One datagram socket bound to addr:port (0: a port the system chooses); the bound port
// goes to `bound`. Throws std::runtime_error naming `who`, the address and the system error.
int Bind(const in6_addr& addr, int port, int& bound, const std::string& who);

struct Pair
{
    int fd6 = -1;  // ::1
    int fd4 = -1;  // 127.0.0.1
    int port = 0;
};

// Both loopback sockets on `port`; with port 0 a port free on both is chosen. Throws
// std::runtime_error (nothing left open).
Pair BindPair(int port, const std::string& who);

// The socket of the pair that reaches `to`.
inline int For(const Pair& p, const in6_addr& to) { return IsV4Mapped(to) && p.fd4 >= 0 ? p.fd4 : p.fd6; }

}  // namespace peerudp
