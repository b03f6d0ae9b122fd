#include "CloudRelay.h"

#include "v7/PackV7.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

CCloudRelay::CCloudRelay(const Options& opt) : m_Opt(opt)
{
    if (m_Opt.key.IsEmpty())
        m_Opt.key.SetDefault();
}

CCloudRelay::~CCloudRelay() { Stop(); }

void CCloudRelay::Start(int port)
{
    m_ProgFds = peerudp::BindPair(port, "cloud service");
    try {
        int unused = 0;
        m_UnitFd = peerudp::Bind(in6addr_loopback, 0, unused, "cloud service");
    } catch (...) {
        ::close(m_ProgFds.fd6);
        ::close(m_ProgFds.fd4);
        throw;
    }
    m_Port = m_ProgFds.port;
    m_Running = true;
    m_Thread = std::thread([this] { Loop(); });
}

void CCloudRelay::Stop()
{
    if (!m_Running.exchange(false))
        return;
    if (m_Thread.joinable())
        m_Thread.join();
    for (int fd : {m_ProgFds.fd6, m_ProgFds.fd4, m_UnitFd})
        ::close(fd);
    m_ProgFds = {};
    m_UnitFd = -1;
}

CCloudRelay::Stats CCloudRelay::GetStats()
{
    std::lock_guard lk(m_Mutex);
    return m_Stats;
}

void CCloudRelay::Loop()
{
    unsigned char buf[2048];
    while (m_Running) {
        pollfd fds[3] = {{m_ProgFds.fd6, POLLIN, 0}, {m_ProgFds.fd4, POLLIN, 0}, {m_UnitFd, POLLIN, 0}};
        if (::poll(fds, 3, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            sockaddr_in6 from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fds[i].fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n > 0)
                FromProgram(buf, static_cast<int>(n), from);
        }
        if (fds[2].revents & POLLIN) {
            const ssize_t n = ::recv(m_UnitFd, buf, sizeof buf, 0);
            if (n > 0)
                FromUnit(buf, static_cast<int>(n));
        }
    }
}

void CCloudRelay::ToProgram(const unsigned char* data, int n)
{
    if (!m_HaveProg)
        return;
    ::sendto(peerudp::For(m_ProgFds, m_Prog.sin6_addr), data, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&m_Prog), sizeof m_Prog);
    ++m_Stats.toProgram;
}

void CCloudRelay::FromProgram(const unsigned char* data, int n, const sockaddr_in6& from)
{
    std::lock_guard lk(m_Mutex);
    ++m_Stats.fromProgram;
    CPackV7 pack;
    unsigned char key[16] = {};
    const bool decoded = m_Opt.mode == byButtons ? pack.ChanDecod(data, n, m_Opt.key.Data())
                                                 : pack.ChanCloudProDecod(data, n, key);
    if (!decoded) {
        ++m_Stats.undecoded;
        return;
    }
    const bool first = !m_HaveProg || std::memcmp(&m_Prog.sin6_addr, &from.sin6_addr, 16) != 0 ||
                       m_Prog.sin6_port != from.sin6_port;
    m_Prog = from;
    m_HaveProg = true;
    m_ProgIdent = pack.Src();
    if (m_Opt.mode == byKey)
        std::memcpy(m_ProgKey, key, 16);
    unsigned char out[2048];
    if (first) {
        // The cloud tells the program it is there.
        CPackV7 hello(CIdentV7(m_Opt.mode == byButtons ? 9999998 : 9999997, 0), m_ProgIdent.GetNodeIdent());
        if (m_Opt.mode == byButtons) {
            hello.SetLink(0, nullptr, 0);
            const int k = hello.ChanCod(out, sizeof out, m_Opt.key.Data());
            ToProgram(out, k);
        } else {
            hello.SetLink(CPackV7::typCloseLink, nullptr, 0);
            const int k = hello.ChanCloudProCod(out, sizeof out, m_ProgKey);
            ToProgram(out, k);
        }
    }
    if (!m_Forward)
        return;
    sockaddr_in6 unit{};
    unit.sin6_family = AF_INET6;
    unit.sin6_addr = in6addr_loopback;
    unit.sin6_port = htons(static_cast<uint16_t>(m_Opt.unitPort));
    if (m_Opt.mode == byButtons) {
        ::sendto(m_UnitFd, data, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&unit), sizeof unit);
    } else {
        const int k = pack.ChanCod(out, sizeof out, key);
        if (k <= 0)
            return;
        ::sendto(m_UnitFd, out, static_cast<size_t>(k), 0, reinterpret_cast<sockaddr*>(&unit), sizeof unit);
    }
    ++m_Stats.toUnit;
}

void CCloudRelay::FromUnit(const unsigned char* data, int n)
{
    std::lock_guard lk(m_Mutex);
    if (m_Opt.mode == byButtons) {
        ToProgram(data, n);
        return;
    }
    CPackV7 pack;
    if (!pack.ChanDecod(data, n, m_Opt.key.Data())) {
        ++m_Stats.undecoded;
        return;
    }
    unsigned char out[2048];
    const int k = pack.ChanCloudProCod(out, sizeof out, m_Opt.key.Data());
    if (k > 0)
        ToProgram(out, k);
}
