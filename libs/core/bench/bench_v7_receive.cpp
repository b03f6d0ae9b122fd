// The monitor's V7 receive path under a flood: 200,000 data packets of a unit, coded with
// the receiver's system key, sent over loopback to a V7 receiver with the unit's link (the
// receive procedure, the decoding, the link's rules, the packet handed to the program).
// Beside it the reference: a bare loop on a plain socket that reads the same datagrams,
// undoes the same channel coding with the table held in a local array and checks both
// checks. The sender keeps at most 64 datagrams ahead of what the receiver has taken, so
// that nothing is dropped. What is timed is the receiving thread's own processor time for
// the flood (its reads, its decoding, its rules), so that a sender slowed by a busy machine
// does not hide the receiver's cost. The two run in turn, in pairs; the ratio printed is
// the median of the pairs' ratios with its spread (target at most 1.3).
#include "base/InstallKeys.h"
#include "base/PoolThread.h"
#include "support/BenchPairs.h"
#include "support/LoopbackSocket.h"
#include "support/TestHome.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the V7 receive", "a bare loop on a plain socket that reads, undoes the channel coding and checks the same datagrams"), true);

constexpr int kDatagrams = 200000;
constexpr int kAhead = 64;
constexpr double kTarget = 1.3;
const wchar_t* kKey = L"00112233445566778899AABBCCDDEEFF";

class FloodLink : public CSendV7
{
public:
    FloodLink(BasePoolThread* pool, CReceivV7* recv) : CSendV7(pool), m_Recv(recv) { SetSink(&m_Quiet); }
    ~FloodLink() override { StopOnly(); }
    void IsNoLink() override {}
    CReceivV7* GetReceiv() override { return m_Recv; }
private:
    CReceivV7* m_Recv;
    CNullLinkSink m_Quiet;
};

class FloodReceiver : public CReceivV7
{
public:
    explicit FloodReceiver(BasePoolThread* pool) : CReceivV7(pool)
    {
        m_BindAddr = in6addr_loopback;
        SetSink(&m_Quiet);
    }
    ~FloodReceiver() override { Stop(); }
    void HandlingData(const CPackV7&, const CSendV7*) override
    {
        if (!m_HasClock.load(std::memory_order_relaxed))
        {
            pthread_getcpuclockid(pthread_self(), &m_Clock);
            m_HasClock.store(true, std::memory_order_release);
        }
        m_Taken.fetch_add(1, std::memory_order_release);
    }
    CSendV7* GetSend(const CIdentV7& node) override { return node.GetNode() == m_LinkNode ? m_Link : nullptr; }
    CSendV7* m_Link = nullptr;
    int m_LinkNode = 0;
    std::atomic<long> m_Taken{0};
    std::atomic<bool> m_HasClock{false};
    clockid_t m_Clock{};

private:
    CNullLinkSink m_Quiet;
};

double CpuMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Sends the datagram `count` times to port, never more than kAhead beyond what `taken`
// says has come; the receiving thread's processor milliseconds (on `clock`) from the first
// send until the last has been taken.
template <class Taken>
double Flood(const tavrtest::LoopbackSocket& peer, const std::vector<unsigned char>& datagram, int port, long count,
             clockid_t clock, Taken&& taken)
{
    const long start = taken();
    const double t0 = CpuMs(clock);
    for (long sent = 0; sent < count; ++sent)
    {
        while (sent - (taken() - start) >= kAhead)
            std::this_thread::yield();
        peer.Send(datagram, port);
    }
    while (taken() - start < count)
        std::this_thread::yield();
    return CpuMs(clock) - t0;
}

// The bare loop: read, undo the coding (the table read once into an array), check.
class BareLoop
{
public:
    explicit BareLoop(const unsigned char* key)
    {
        std::memcpy(m_Key.data(), key, 16);
        CInstallKeys::Get(CInstallKeys::s_V7Table, m_S.data(), 256);
        CInstallKeys::Get(CInstallKeys::s_V7Init, &m_Init, 1);
        for (int i = 0; i < 256; ++i)
        {
            unsigned c8 = static_cast<unsigned>(i);
            unsigned c16 = static_cast<unsigned>(i) << 8;
            for (int b = 0; b < 8; ++b)
            {
                c8 = (c8 & 0x80) ? ((c8 << 1) ^ 0x43) & 0xFF : (c8 << 1) & 0xFF;
                c16 = (c16 & 0x8000) ? ((c16 << 1) ^ 0x1021) & 0xFFFF : (c16 << 1) & 0xFFFF;
            }
            m_Crc8[static_cast<size_t>(i)] = static_cast<unsigned char>(c8);
            m_Crc16[static_cast<size_t>(i)] = static_cast<unsigned short>(c16);
        }
        m_Socket = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        socklen_t len = sizeof a;
        ::bind(m_Socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&a), &len);
        m_Port = ntohs(a.sin6_port);
        std::atomic<bool> started{false};
        m_Thread = std::thread([this, &started] {
            pthread_getcpuclockid(pthread_self(), &m_Clock);
            started = true;
            Run();
        });
        while (!started)
            std::this_thread::yield();
    }
    ~BareLoop()
    {
        m_Stop = true;
        ::shutdown(m_Socket, SHUT_RDWR);
        m_Thread.join();
        ::close(m_Socket);
    }
    int Port() const { return m_Port; }
    long Taken() const { return m_Taken.load(std::memory_order_acquire); }
    clockid_t Clock() const { return m_Clock; }

private:
    void Run()
    {
        unsigned char buf[1024];
        while (!m_Stop)
        {
            pollfd p{m_Socket, POLLIN, 0};
            if (::poll(&p, 1, 100) != 1)
                continue;
            const ssize_t n = ::recv(m_Socket, buf, sizeof buf, 0);
            if (n >= 15 && Decode(buf, static_cast<int>(n)))
                m_Taken.fetch_add(1, std::memory_order_release);
        }
    }
    bool Decode(unsigned char* m, int t)
    {
        unsigned char d = m_Init;
        int q = 4;
        for (int j = t - 1; j >= 0; --j)
        {
            const unsigned char e = static_cast<unsigned char>(m_S[m_Key[static_cast<size_t>(q)]] ^ m[j]);
            m[j] = static_cast<unsigned char>(d ^ e);
            d = e;
            q = (q + 1) & 15;
        }
        unsigned char c8 = 0;
        for (int j = 0; j < t - 1; ++j)
            c8 = m_Crc8[c8 ^ m[j]];
        const unsigned char s = static_cast<unsigned char>(c8 ^ m[t - 1]);
        int p = ((s << 2) | (s >> 6)) & 15;
        unsigned char c = s;
        for (int j = 0; j <= t - 2; ++j)
        {
            const unsigned char b = m[j];
            m[j] = static_cast<unsigned char>(m_Key[static_cast<size_t>(p)] ^ b ^ c);
            c = static_cast<unsigned char>(b ^ m_Key[static_cast<size_t>(p)]);
            p = (b + 1) & 15;
        }
        const int len = t - 3;
        unsigned short crc = 0;
        for (int j = 0; j < len; ++j)
            crc = static_cast<unsigned short>((crc << 8) ^ m_Crc16[((crc >> 8) ^ m[j]) & 0xFF]);
        return m[len] == (crc & 0xFF) && m[len + 1] == (crc >> 8);
    }

    std::array<unsigned char, 16> m_Key{};
    std::array<unsigned char, 256> m_S{};
    unsigned char m_Init = 0;
    std::array<unsigned char, 256> m_Crc8{};
    std::array<unsigned short, 256> m_Crc16{};
    int m_Socket = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<long> m_Taken{0};
    clockid_t m_Clock{};
    std::thread m_Thread;
};

void V7ReceiveVersusBareLoop(benchmark::State& state)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    BasePoolThread pool("v7flood");
    FloodReceiver recv(&pool);
    recv.m_Ident.Set(10000005, 0);
    recv.m_Key.Set(kKey);
    FloodLink link(&pool, &recv);
    link.m_Ident.Set(77, 0);
    link.m_AddrLU = in6addr_loopback;
    // The unit speaks from where its link knows it.
    tavrtest::LoopbackSocket unit;
    link.m_PortLU = unit.Port();
    recv.m_Link = &link;
    recv.m_LinkNode = 77;
    recv.Start();
    link.Start();
    BareLoop bare(recv.m_Key.Data());

    // A unit's state notification without ident: taken every time it comes.
    CPackV7 p(link.m_Ident, recv.m_Ident);
    const unsigned char b[8] = {1, 0, 3, 0, 5, 0, 7, 0};
    p.SetData(10, b, sizeof b);
    std::vector<unsigned char> datagram(1024);
    datagram.resize(static_cast<size_t>(p.ChanCod(datagram.data(), 1024, recv.m_Key.Data())));

    // One datagram first: the receiving thread's clock is known from it on.
    Flood(unit, datagram, recv.BoundPort(), 1, CLOCK_MONOTONIC, [&] { return recv.m_Taken.load(); });
    while (!recv.m_HasClock.load(std::memory_order_acquire))
        std::this_thread::yield();
    for (auto _ : state)
    {
        const benchpairs::Pairs pairs = benchpairs::Interleave(
            benchpairs::PairsWanted(),
            [&] { return Flood(unit, datagram, bare.Port(), kDatagrams, bare.Clock(), [&] { return bare.Taken(); }); },
            [&] {
                return Flood(unit, datagram, recv.BoundPort(), kDatagrams, recv.m_Clock,
                             [&] { return recv.m_Taken.load(); });
            });
        std::printf("V7 receive under a flood of %d datagrams, %d pairs in turn (%s):\n"
                    "  bare loop (read, undo the coding, both checks) %s ms of its thread's processor time\n"
                    "  the receive path (receiver, link, the program's handler) %s ms of its thread's processor time\n"
                    "  %s\n",
                    kDatagrams, pairs.Count(), benchpairs::Load().c_str(), pairs.Reference().c_str(),
                    pairs.Measured().c_str(), pairs.Verdict(kTarget).c_str());
        state.counters["bare_ms"] = pairs.ReferenceMedian();
        state.counters["path_ms"] = pairs.MeasuredMedian();
        state.counters["ratio"] = pairs.RatioMedian();
    }
    link.StopOnly();
    recv.Stop();
    pool.Stop();
}
BENCHMARK(V7ReceiveVersusBareLoop)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
