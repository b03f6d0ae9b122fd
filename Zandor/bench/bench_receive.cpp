// The console's receive path on loopback: the session's UDP end and the session as the
// console builds them (the packet log open at its default, every packet logged), fed by a
// sender that speaks for the server: numbered, enciphered packets of one state
// notification each, at most 64 in flight, so that nothing is dropped. The rate is the
// packets handled (their records in the input queue) per second; every packet must reach
// the queue and every ident must come back acknowledged. Beside it the reference: a bare
// receive loop on a plain socket fed the same way. At exit the rates and their ratio are
// printed.
#include "BenchConsole.h"

#include "ZandorCore.h"
#include "ZandorLogs.h"
#include "common/EventQueue.h"
#include "session/RemoteDisp.h"

#include "disp/PackDisp.h"
#include "support/TestHome.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the console receive", "a bare receive loop on a plain socket fed the same way"), true);

constexpr int kPackets = 200000;
constexpr int kInFlight = 64;

// What the session needs of the console, with the console's logs.
class BenchHost : public ISessionHost
{
public:
    explicit BenchHost(CZandorCore& core) : m_Core(core) {}
    CBadLog* BadLog() override { return m_Core.BadLog.get(); }
    CUserLog* UserLog() override { return m_Core.UserLog.get(); }
    CInpEventQueue& Queue() override { return m_Queue; }
    bool IsClosing() override { return false; }
    bool IsConnected() override { return true; }
    bool IsAdmin() override { return false; }
    bool IsCancelConnect() override { return false; }
    int PortData() override { return 0; }
    int TypServer() override { return 0; }
    void SetServerParams(const int*, int) override {}
    void SetServerClosed() override {}
    void PostClrConnect(int) override {}
    void PostRedraw() override {}
    void PostProgress(void*, long long) override {}
    void Refused(const DBString&) override {}
    CCloud* Model() override { return nullptr; }

private:
    CZandorCore& m_Core;
    CInpEventQueue m_Queue;
};

// A session keyed like the console's, whose cipher the sender borrows.
class KeySource : public CSendRemoteDisp
{
public:
    using CSendRemoteDisp::CSendRemoteDisp;
    const CIdeaCtx& Ctx() const { return m_Ctx; }
};

int BoundSocket(int& port)
{
    const int s = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    {
        if (s >= 0)
            ::close(s);
        return -1;
    }
    port = ntohs(a.sin6_port);
    return s;
}

sockaddr_in6 Loopback(int port)
{
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    a.sin6_port = htons(static_cast<uint16_t>(port));
    return a;
}

// The packets the server would send: one icon notification each, numbered 1..255 in turn.
std::vector<std::vector<unsigned char>> MakePackets(const CIdeaCtx& ctx, int count)
{
    std::vector<std::vector<unsigned char>> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const unsigned char data[2] = {static_cast<unsigned char>(i % 2 == 0 ? 9 : 0), 1};
        CMesDisp m;
        m.Create_Notif(1, 1001 + i % 5000, 2, data);
        CPackDisp p(m);
        p.SetIdent(i % 255 + 1);
        unsigned char wire[CPackDisp::MaxDatagram];
        const int n = p.Encoding(wire, sizeof wire, const_cast<CIdeaCtx*>(&ctx));
        out.emplace_back(wire, wire + (n > 0 ? n : 0));
    }
    return out;
}

struct Result
{
    double rate = 0;       // packets per second
    int handled = 0;
    long acked = 0;
    double cpuUs = 0;      // CPU time of the whole process per packet handled, microseconds
};

// Sends every packet to `to` keeping at most kInFlight unhandled; `handled` counts what
// the receiving side has done; acknowledgements arriving at the sender are counted.
Result Feed(int sock, int to, const std::vector<std::vector<unsigned char>>& packets,
            const std::function<int()>& handled, const CIdeaCtx* ctx)
{
    const sockaddr_in6 dest = Loopback(to);
    long acked = 0;
    auto drainAcks = [&] {
        unsigned char buf[600];
        for (;;)
        {
            const ssize_t n = ::recv(sock, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0)
                break;
            if (ctx == nullptr)
                continue;
            CPackDisp p;
            p.Decoding(buf, static_cast<int>(n), const_cast<CIdeaCtx*>(ctx));
            int count = 0;
            if (p.IsValid() && p.GetReply(count) != nullptr)
                acked += count;
        }
    };
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = zbench::ProcessCpu();
    auto progress = t0;
    int sent = 0, done = 0;
    while (done < static_cast<int>(packets.size()))
    {
        while (sent < static_cast<int>(packets.size()) && sent - done < kInFlight)
        {
            const auto& p = packets[static_cast<size_t>(sent)];
            if (::sendto(sock, p.data(), p.size(), 0, reinterpret_cast<const sockaddr*>(&dest), sizeof dest) < 0)
                break;
            ++sent;
        }
        drainAcks();
        const int now = handled();
        if (now == done)
        {
            // Nothing new for a second: the rest was dropped.
            if (std::chrono::steady_clock::now() - progress > std::chrono::seconds(1))
                break;
            // A short sleep, not a spin: the sender's CPU is not taken from the receiver's.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            continue;
        }
        done = now;
        progress = std::chrono::steady_clock::now();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = zbench::ProcessCpu() - cpu0;
    // The last acknowledgements.
    for (int i = 0; i < 50 && ctx != nullptr && acked < done; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        drainAcks();
    }
    return {done / s, done, acked, done > 0 ? cpu * 1e6 / done : 0};
}

double g_Console = 0, g_Bare = 0, g_ConsoleCpu = 0, g_BareCpu = 0;
int g_Handled = 0;
long g_Acked = 0;

void ConsoleReceivePath(benchmark::State& state)
{
    zbench::MakeHome();
    tavrtest::ResetStringTables();
    CZandorCore core;
    const char* argv[] = {"Zandor"};
    core.Start(1, argv, "C.UTF-8");
    BenchHost host(core);
    CSendRemoteDisp session(&host, core.Pool.get());
    CReceivRemoteDisp receiver(&session, core.Pool.get());
    session.SetReceiver(&receiver);
    KeySource keys(&host, core.Pool.get());
    int senderPort = 0;
    const int sender = BoundSocket(senderPort);
    in6_addr loop = in6addr_loopback;
    session.SetPeer(loop, senderPort);
    receiver.Start();
    session.Connect(L"", L"disp", L"Pass-12", L"");
    keys.Connect(L"", L"disp", L"Pass-12", L"");
    session.GenIDConnect();
    const auto packets = MakePackets(keys.Ctx(), kPackets);
    int handled = 0;
    for (auto _ : state)
    {
        const Result r = Feed(sender, receiver.BoundPort(), packets,
                              [&] {
                                  EventPult rec;
                                  while (host.Queue().Read(rec))
                                      ++handled;
                                  return handled;
                              },
                              &keys.Ctx());
        g_Console = r.rate;
        g_ConsoleCpu = r.cpuUs;
        g_Handled = r.handled;
        g_Acked = r.acked;
        state.counters["packets_per_s"] = r.rate;
    }
    receiver.Stop();
    session.Stop();
    ::close(sender);
    core.UserLog->Close();
}
BENCHMARK(ConsoleReceivePath)->Iterations(1)->Unit(benchmark::kMillisecond);

void BareReceiveLoop(benchmark::State& state)
{
    int port = 0, senderPort = 0;
    const int sock = BoundSocket(port);
    const int sender = BoundSocket(senderPort);
    std::atomic<int> received{0};
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        unsigned char buf[CReceivDisp::s_BufSize];
        pollfd pfd{sock, POLLIN, 0};
        while (!stop)
        {
            if (::poll(&pfd, 1, 50) <= 0)
                continue;
            sockaddr_in6 from{};
            socklen_t len = sizeof from;
            if (::recvfrom(sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len) > 0)
                ++received;
        }
    });
    CIdeaCtx ctx;
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ctx.Key(key);
    const auto packets = MakePackets(ctx, kPackets);
    for (auto _ : state)
    {
        received = 0;
        const Result r = Feed(sender, port, packets, [&] { return received.load(); }, nullptr);
        g_Bare = r.rate;
        g_BareCpu = r.cpuUs;
        state.counters["packets_per_s"] = r.rate;
    }
    stop = true;
    loop.join();
    ::close(sock);
    ::close(sender);
}
BENCHMARK(BareReceiveLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

struct ReceiveReport
{
    ~ReceiveReport()
    {
        if (g_Console <= 0 || g_Bare <= 0)
            return;
        std::printf("\nReceive path on loopback, %d packets, at most %d in flight:\n", kPackets, kInFlight);
        std::printf("  console session, packet log at its default: %.0f packets/s; %d of %d handled, %ld "
                    "acknowledged%s\n",
                    g_Console, g_Handled, kPackets, g_Acked,
                    g_Handled == kPackets && g_Acked >= kPackets ? "" : " (SOME LOST)");
        // Before, the receiving thread made both dumps of every packet and answered each one
        // itself: this benchmark gave 24k packets/s against 128k/s of the bare loop (0.188).
        const double before = 0.188;
        const double ratio = g_Console / g_Bare;
        std::printf("  bare receive loop: %.0f packets/s; console / bare %.3f, %.1fx the ratio before (%.3f; "
                    "target >= 4x) %s\n",
                    g_Bare, ratio, ratio / before, before, ratio / before >= 4 ? "ok" : "BELOW TARGET");
        std::printf("  CPU of the whole process per packet (sender included): console %.2f us, bare %.2f us\n",
                    g_ConsoleCpu, g_BareCpu);
    }
} g_ReceiveReport;

}  // namespace
