// A structure in Config parts at the protocol's pace. The reference is the plainest pair of
// processes that can make the same exchange on the same loopback: one sends as many
// datagrams of 513 bytes (the largest plain Disp datagram) as the structure has parts, with
// at most seven unacknowledged, the other answers each with one datagram of its own; no
// cipher, no session, no log. Beside it the cipher's own cost of one part (its datagram
// enciphered and deciphered, and an acknowledgement's the same), and the parts' path of
// the system: the bare client's download of the same structure from the stand-in server
// (GetConfig alone, after the login and the parameters). The two pairs run in turn, the
// figures are medians, and the ratio is the median of the pairs' ratios (with its spread) against
// the plain exchange plus the cipher (target at most 1.4), on the machine as it is and again beside one
// busy loop per core. The plain exchange answers every datagram; the client's own count of
// datagrams sent is printed beside it (the protocol acknowledges several parts at once).
#include "BenchConsole.h"

#include "base/Idea.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zbench;
using Clock = std::chrono::steady_clock;

constexpr int kWindow = 7;          // datagrams in flight at most
constexpr int kDatagram = 513;      // the largest plain Disp datagram
constexpr int kAck = 8;             // one cipher block: the smallest acknowledgement
constexpr double kTarget = 1.4;     // the parts' path against plain + cipher, at most

double Ms(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

int EnvInt(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr ? std::atoi(v) : 0;
}

int LoopbackSocket(sockaddr_in6& bound)
{
    const int s = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    bound = {};
    bound.sin6_family = AF_INET6;
    bound.sin6_addr = in6addr_loopback;
    socklen_t len = sizeof bound;
    if (::bind(s, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &len) != 0)
    {
        ::close(s);
        return -1;
    }
    return s;
}

// Waits up to ms for a datagram; false when none came.
bool Readable(int s, int ms)
{
    pollfd p{s, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

// The sending end: told the count by a datagram of 4 bytes, it sends that many datagrams,
// numbered, keeping at most seven unacknowledged; an acknowledgement names the number it
// answers. Loopback loses nothing, but should it, what is unacknowledged after a second
// goes again (the exchange then shows in the figures as the stall it is). It serves one
// exchange after another until its parent closes its input, so that a pair of whole
// processes can be timed against another.
void PlainExchangeOnce(int s, uint32_t n, const sockaddr_in6& peer, socklen_t plen)
{
    unsigned char buf[kDatagram];
    for (int i = 0; i < kDatagram; ++i)
        buf[i] = static_cast<unsigned char>(i * 37 + 11);
    std::vector<char> acked(n, 0);
    uint32_t next = 0, base = 0, done = 0;
    auto send = [&](uint32_t k) {
        std::memcpy(buf, &k, 4);
        ::sendto(s, buf, kDatagram, 0, reinterpret_cast<const sockaddr*>(&peer), plen);
    };
    while (done < n)
    {
        while (next < n && next - base < kWindow)
            send(next++);
        if (!Readable(s, 1000))
        {
            for (uint32_t k = base; k < next; ++k)
                if (acked[k] == 0)
                    send(k);
            continue;
        }
        unsigned char ack[kAck];
        if (::recv(s, ack, sizeof ack, 0) < 4)
            continue;
        uint32_t k = 0;
        std::memcpy(&k, ack, 4);
        if (k < n && acked[k] == 0)
        {
            acked[k] = 1;
            ++done;
        }
        while (base < next && acked[base] != 0)
            ++base;
    }
}

int PlainServerRole()
{
    sockaddr_in6 self{};
    const int s = LoopbackSocket(self);
    if (s < 0)
    {
        std::printf("error=socket\nend\n");
        return 1;
    }
    std::printf("port=%d\nend\n", ntohs(self.sin6_port));
    std::fflush(stdout);
    for (;;)
    {
        pollfd p[2] = {{s, POLLIN, 0}, {0, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0)
            continue;
        if ((p[1].revents & (POLLIN | POLLHUP)) != 0)
        {
            char c;
            if (::read(0, &c, 1) <= 0)
                break;  // the parent is done
        }
        if ((p[0].revents & POLLIN) == 0)
            continue;
        unsigned char start[kAck];
        sockaddr_in6 peer{};
        socklen_t plen = sizeof peer;
        uint32_t n = 0;
        // A late acknowledgement of the exchange before is no start.
        if (::recvfrom(s, start, sizeof start, 0, reinterpret_cast<sockaddr*>(&peer), &plen) != 4)
            continue;
        std::memcpy(&n, start, 4);
        PlainExchangeOnce(s, n, peer, plen);
    }
    ::close(s);
    return 0;
}

const bool g_PlainServer = RegisterRole("plain-server", &PlainServerRole);

// The receiving end: asks for ZANDOR_BENCH_PARTS datagrams and answers each with one.
int PlainClientRole()
{
    const int n = EnvInt("ZANDOR_BENCH_PARTS");
    sockaddr_in6 self{};
    const int s = LoopbackSocket(self);
    if (s < 0 || n <= 0)
    {
        std::printf("error=socket or count\nend\n");
        return 1;
    }
    sockaddr_in6 server{};
    server.sin6_family = AF_INET6;
    server.sin6_addr = in6addr_loopback;
    server.sin6_port = htons(static_cast<uint16_t>(EnvInt("ZANDOR_BENCH_PORT")));
    std::vector<char> seen(static_cast<size_t>(n), 0);
    int got = 0;
    const auto t0 = Clock::now();
    const uint32_t count = static_cast<uint32_t>(n);
    ::sendto(s, &count, 4, 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
    unsigned char buf[kDatagram + 16];
    while (got < n)
    {
        if (!Readable(s, 10000))
        {
            std::printf("error=the plain exchange stalled at %d of %d\nend\n", got, n);
            return 1;
        }
        sockaddr_in6 from{};
        socklen_t flen = sizeof from;
        if (::recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &flen) < 4)
            continue;
        uint32_t k = 0;
        std::memcpy(&k, buf, 4);
        if (k < count && seen[k] == 0)
        {
            seen[k] = 1;
            ++got;
        }
        unsigned char ack[kAck] = {};
        std::memcpy(ack, &k, 4);
        ::sendto(s, ack, sizeof ack, 0, reinterpret_cast<sockaddr*>(&from), flen);
    }
    std::printf("ms=%.1f\nend\n", Ms(t0));
    std::fflush(stdout);
    ::close(s);
    return 0;
}

const bool g_PlainClient = RegisterRole("plain-client", &PlainClientRole);

// The cipher's cost of one part, in microseconds: its datagram (65 blocks) enciphered by
// the server and deciphered by the client, and an acknowledgement of up to 5 blocks (the
// stamped empty packet with its reply idents) the other way; median of many rounds.
double CipherMicrosPerPart()
{
    CIdeaCtx ctx;
    const unsigned char key[16] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
    ctx.Key(key);
    unsigned char a[520] = {}, b[520] = {};
    std::vector<double> rounds;
    constexpr int kPer = 2000;
    for (int r = 0; r < 31; ++r)
    {
        const auto t0 = Clock::now();
        for (int i = 0; i < kPer; ++i)
        {
            ctx.Encrypt(a, b, 65);
            ctx.Decrypt(b, a, 65);
            ctx.Encrypt(a, b, 5);
            ctx.Decrypt(b, a, 5);
            benchmark::DoNotOptimize(a);
            benchmark::ClobberMemory();
        }
        rounds.push_back(Ms(t0) * 1000.0 / kPer);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

std::map<std::string, std::string> Bare(int port)
{
    return RunChild("fetch-bare", {"ZANDOR_BENCH_PORT=" + std::to_string(port)}, "the bare client");
}

// One thread per core spinning until it is told to stop: the pairs timed on a machine whose
// every core is taken, as a busy build server's are.
class BusyLoops
{
public:
    BusyLoops()
    {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            m_Threads.emplace_back([this] {
                volatile unsigned long x = 0;
                while (!m_Stop.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~BusyLoops()
    {
        m_Stop = true;
        for (std::thread& t : m_Threads)
            t.join();
    }
    size_t Count() const { return m_Threads.size(); }

private:
    std::atomic<bool> m_Stop{false};
    std::vector<std::thread> m_Threads;
};

void ConfigPartsVersusPlainExchange(benchmark::State& state)
{
    MakeHome();
    const int runs = benchpairs::PairsWanted();
    for (auto _ : state)
    {
        Server server("gen teams=1 rooms=10 streets=200 houses=1000 lifts=50000");
        if (!server.Ok())
        {
            state.SkipWithError("the stand-in server did not start");
            return;
        }
        // The first download tells the count of parts (and warms the server's text).
        auto first = Bare(server.port);
        const int parts = static_cast<int>(Num(first, "parts"));
        if (parts <= 0)
        {
            state.SkipWithError(("the bare client got no parts: " + first["error"]).c_str());
            return;
        }
        const double cipher = CipherMicrosPerPart();
        std::printf("Reference: two processes on loopback exchanging as many 513-byte datagrams, seven in flight, "
                    "each answered, plus the cipher's cost of a part; no session, no log.\n");
        // The pairs in turn, `runs` times; the medians of the plain exchange, of the parts'
        // path, of their ratios, and of the client's datagrams sent.
        struct Medians
        {
            double plain, path, ratio, sent;
            std::vector<double> ratios;
        };
        auto pairs = [&](const char* what) {
            std::vector<double> plain, path, ratio, sent;
            for (int i = 0; i < runs; ++i)
            {
                // Which goes first turns about from pair to pair.
                std::map<std::string, std::string> p, b;
                if (i % 2 == 0)
                {
                    p = PlainExchange(parts);
                    b = Bare(server.port);
                }
                else
                {
                    b = Bare(server.port);
                    p = PlainExchange(parts);
                }
                for (auto* r : {&p, &b})
                    if (r->count("error") != 0)
                        std::printf("error: %s\n", (*r)["error"].c_str());
                const double ref = Num(p, "ms") + parts * cipher / 1000.0;
                plain.push_back(Num(p, "ms"));
                path.push_back(Num(b, "parts_ms"));
                ratio.push_back(Num(b, "parts_ms") / ref);
                sent.push_back(Num(b, "sent"));
                std::printf("  %s run %d: plain exchange %.0f ms, parts' path %.0f ms (%.2f of plain + cipher), the "
                            "client sent %.0f datagrams\n",
                            what, i + 1, Num(p, "ms"), Num(b, "parts_ms"), ratio.back(), sent.back());
                std::fflush(stdout);
            }
            return Medians{Median(plain), Median(path), Median(ratio), Median(sent), ratio};
        };
        const Medians quiet = pairs("quiet");
        Medians busy{};
        size_t loops = 0;
        {
            const BusyLoops spin;
            loops = spin.Count();
            busy = pairs("busy");
        }
        const double ref = quiet.plain + parts * cipher / 1000.0;
        std::printf("\n%d lifts in %d Config parts, %d pairs in turn (%s):\n"
                    "  plain exchange (two processes, loopback, %d in flight, %d-byte datagrams, one answer each) "
                    "%.0f ms, %.1f us a part\n"
                    "  cipher of a part and of one acknowledgement %.2f us; plain + cipher %.0f ms, %.1f us a part\n"
                    "  parts' path (bare client and stand-in server, GetConfig alone) %.0f ms, %.1f us a part: "
                    "of plain + cipher %s; the client sent %.0f datagrams for the %d parts (its acknowledgements "
                    "answer several parts at once)\n"
                    "  beside %zu busy loops (one a core): plain exchange %.0f ms, parts' path %.0f ms: of plain "
                    "+ cipher %s\n",
                    server.lifts, parts, runs, benchpairs::Load().c_str(), kWindow, kDatagram, quiet.plain,
                    quiet.plain * 1000 / parts, cipher, ref, ref * 1000 / parts, quiet.path, quiet.path * 1000 / parts,
                    benchpairs::VerdictOf(quiet.ratios, kTarget).c_str(), quiet.sent, parts, loops, busy.plain,
                    busy.path, benchpairs::VerdictOf(busy.ratios, kTarget).c_str());
        state.counters["plain_ms"] = quiet.plain;
        state.counters["path_ms"] = quiet.path;
        state.counters["ratio"] = quiet.ratio;
        state.counters["busy_ratio"] = busy.ratio;
    }
}
BENCHMARK(ConfigPartsVersusPlainExchange)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

namespace zbench {

std::map<std::string, std::string> PlainExchange(int parts)
{
    Child server("plain-server", {});
    auto s = server.Result();
    if (s.count("port") == 0)
        return {{"error", "the plain server did not start"}};
    auto r = RunChild("plain-client", {"ZANDOR_BENCH_PORT=" + s["port"], "ZANDOR_BENCH_PARTS=" + std::to_string(parts)},
                      "the plain client");
    server.Finish();
    return r;
}

int ConfigParts(const std::string& gen)
{
    Server server(gen);
    if (!server.Ok())
        return -1;
    auto r = Bare(server.port);
    return static_cast<int>(Num(r, "parts"));
}

}  // namespace zbench
