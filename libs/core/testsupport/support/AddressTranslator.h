// A small address translator for process tests: a unit talks to its inner socket, the
// program sees the unit at the outer one, and the outer socket's address and port change
// when the test says so (a mobile network's new address, a NAT renewing its mapping).
// Datagrams from the program go to the unit from the inner socket; the unit's go to the
// program (the last sender the outer socket heard) from the outer socket.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace tavrtest {

class AddressTranslator
{
public:
    // The unit at (unitAddr, unitPort), IPv4; the outer socket on outerAddr.
    AddressTranslator(const char* unitAddr, int unitPort, const char* outerAddr)
    {
        m_Unit = Addr(unitAddr, unitPort);
        m_Inner = Open("127.0.0.1");
        m_Outer = Open(outerAddr);
        m_Thread = std::thread([this] { Run(); });
    }
    AddressTranslator(const AddressTranslator&) = delete;
    AddressTranslator& operator=(const AddressTranslator&) = delete;
    ~AddressTranslator()
    {
        m_Stop = true;
        m_Thread.join();
        ::close(m_Inner);
        ::close(m_Outer);
    }
    int OuterPort() const { return m_OuterPort; }
    // The outer socket moves to this address (on a port of its own); what the program sends
    // to the old one goes nowhere.
    void Rebind(const char* outerAddr)
    {
        const int fd = Open(outerAddr);
        std::lock_guard lk(m_Mutex);
        ::close(m_Outer);
        m_Outer = fd;
    }
    int Forwarded() const { return m_Forwarded; }

private:
    static sockaddr_in Addr(const char* addr, int port)
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, addr, &sa.sin_addr);
        return sa;
    }
    int Open(const char* addr)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa = Addr(addr, 0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        m_OuterPort = ntohs(sa.sin_port);
        return fd;
    }
    void Run()
    {
        unsigned char buf[2048];
        while (!m_Stop)
        {
            int inner = 0, outer = 0;
            {
                std::lock_guard lk(m_Mutex);
                inner = m_Inner;
                outer = m_Outer;
            }
            pollfd p[2] = {{inner, POLLIN, 0}, {outer, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            std::lock_guard lk(m_Mutex);
            if (outer != m_Outer)
                continue;  // moved meanwhile
            if (p[1].revents & POLLIN)
            {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(outer, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n > 0)
                {
                    m_Program = from;
                    m_HasProgram = true;
                    ::sendto(inner, buf, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&m_Unit),
                             sizeof m_Unit);
                    ++m_Forwarded;
                }
            }
            if (p[0].revents & POLLIN)
            {
                const ssize_t n = ::recv(inner, buf, sizeof buf, 0);
                if (n > 0 && m_HasProgram)
                {
                    ::sendto(outer, buf, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&m_Program),
                             sizeof m_Program);
                    ++m_Forwarded;
                }
            }
        }
    }

    std::mutex m_Mutex;
    int m_Inner = -1;
    int m_Outer = -1;
    std::atomic<int> m_OuterPort{0};
    sockaddr_in m_Unit{};
    sockaddr_in m_Program{};
    bool m_HasProgram = false;
    std::atomic<int> m_Forwarded{0};
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

}  // namespace tavrtest
