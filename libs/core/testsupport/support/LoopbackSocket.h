// A UDP socket on the loopback address (::1) for the tests that play a peer or a stranger
// to a program's receiving socket, and the process's own figures a flood test records.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace tavrtest {

// The next datagram on the socket within `ms`, empty when none came.
inline std::vector<unsigned char> RecvDatagram(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return {};
    std::vector<unsigned char> b(2048);
    const ssize_t n = ::recv(fd, b.data(), b.size(), 0);
    b.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return b;
}

class LoopbackSocket
{
public:
    LoopbackSocket()
    {
        m_Fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_addr = in6addr_loopback;
        ::bind(m_Fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&sa), &len);
        m_Port = ntohs(sa.sin6_port);
    }
    ~LoopbackSocket() { ::close(m_Fd); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    // One datagram to `port` on ::1.
    void Send(const std::vector<unsigned char>& bytes, int port) const
    {
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_addr = in6addr_loopback;
        sa.sin6_port = htons(static_cast<uint16_t>(port));
        ::sendto(m_Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    // The next datagram within `ms`, empty when none came.
    std::vector<unsigned char> Recv(int ms = 2000) const { return RecvDatagram(m_Fd, ms); }
    int Port() const { return m_Port; }

protected:
    int m_Fd = -1;
    int m_Port = 0;
};

// A UDP socket on an IPv4 loopback address (127.0.0.1, or another of 127/8 that stands for
// another host), sending to 127.0.0.1: a peer, or a stranger, of a socket bound to any address.
class LoopbackSocket4
{
public:
    explicit LoopbackSocket4(const char* addr = "127.0.0.1")
    {
        m_Fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        ::inet_pton(AF_INET, addr, &sa.sin_addr);
        ::bind(m_Fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&sa), &len);
        m_Port = ntohs(sa.sin_port);
    }
    ~LoopbackSocket4() { ::close(m_Fd); }
    LoopbackSocket4(const LoopbackSocket4&) = delete;
    LoopbackSocket4& operator=(const LoopbackSocket4&) = delete;

    void Send(const std::vector<unsigned char>& bytes, int port) const
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(static_cast<uint16_t>(port));
        ::sendto(m_Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    std::vector<unsigned char> Recv(int ms = 2000) const { return RecvDatagram(m_Fd, ms); }
    int Port() const { return m_Port; }

private:
    int m_Fd = -1;
    int m_Port = 0;
};

// The two families a receiver bound to any address hears senders in, and how its lines are
// to name each sender: an IPv4 one, which reaches the IPv6 socket as an IPv4-mapped
// address, as IPv4.
struct SenderFamily
{
    const char* name;
    const char* from;       // the sender's address
    const char* to;         // the receiver's address it sends to
    const wchar_t* shown;   // the sender as the receiver's lines name it
};
inline constexpr SenderFamily kSenderFamilies[] = {
    {"IPv4", "127.0.0.2", "127.0.0.1", L"127.0.0.2"},
    {"IPv6", "::1", "::1", L"::1"},
};

// An IPv6 socket on a family's sender address, sending to its receiver's address (an IPv4
// one as IPv4-mapped) on `port`.
class FamilySocket
{
public:
    FamilySocket(const SenderFamily& family, int port)
    {
        m_Fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 own{};
        own.sin6_family = m_To.sin6_family = AF_INET6;
        Address(family.from, own.sin6_addr);
        Address(family.to, m_To.sin6_addr);
        m_To.sin6_port = htons(static_cast<uint16_t>(port));
        if (m_Fd < 0 || ::bind(m_Fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0)
            return;
        socklen_t len = sizeof own;
        if (::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&own), &len) == 0)
            m_Port = ntohs(own.sin6_port);
    }
    ~FamilySocket() { ::close(m_Fd); }
    FamilySocket(const FamilySocket&) = delete;
    FamilySocket& operator=(const FamilySocket&) = delete;

    // 0 when the socket could not be bound.
    int Port() const { return m_Port; }
    // True when the whole datagram left.
    bool Send(const std::vector<unsigned char>& bytes) const
    {
        return ::sendto(m_Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&m_To), sizeof m_To) ==
               static_cast<ssize_t>(bytes.size());
    }

private:
    static void Address(const char* text, in6_addr& addr)
    {
        in_addr four{};
        if (::inet_pton(AF_INET, text, &four) == 1) {
            addr = in6_addr{};
            addr.s6_addr[10] = addr.s6_addr[11] = 0xFF;
            std::memcpy(&addr.s6_addr[12], &four, 4);
        } else {
            ::inet_pton(AF_INET6, text, &addr);
        }
    }

    int m_Fd = -1;
    int m_Port = 0;
    sockaddr_in6 m_To{};
};

// Processor time the process has used, user and system, in seconds.
inline double CpuSecondsUsed()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A sanitizer's allocator keeps freed memory in quarantine: resident memory then says
// nothing of what the code under test holds, so bounds on it are for plain builds only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kResidentMemoryBounds = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kResidentMemoryBounds = false;
#else
inline constexpr bool kResidentMemoryBounds = true;
#endif
#else
inline constexpr bool kResidentMemoryBounds = true;
#endif

// The process's resident memory in KiB.
inline long ResidentMemoryKiB()
{
    std::ifstream f("/proc/self/statm");
    long pages = 0, rss = 0;
    f >> pages >> rss;
    return rss * (::sysconf(_SC_PAGESIZE) / 1024);
}

// `n` bytes from the generator.
template <class Random>
std::vector<unsigned char> RandomBytes(Random& rnd, std::size_t n)
{
    std::vector<unsigned char> out(n);
    for (auto& c : out)
        c = static_cast<unsigned char>(rnd());
    return out;
}

}  // namespace tavrtest
