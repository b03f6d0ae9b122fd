// A full Disp datagram (L = 511) encoded and decoded with a session cipher, against the
// IDEA encipherment and decipherment of the same 65 blocks alone. At exit the time ratio
// is printed; target: the packet work adds at most 30% to the cipher.
#include "disp/PackDisp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct DispTimings
{
    std::map<std::string, double> ns;

    ~DispTimings()
    {
        auto a = ns.find("DispPackEncodeDecode"), b = ns.find("DispIdeaOnly");
        if (a == ns.end() || b == ns.end() || b->second <= 0)
            return;
        const double r = a->second / b->second;
        std::printf("\nDisp packet encode+decode / IDEA alone, 511-byte packet: %.3f (target <= 1.3) %s\n", r,
                    r <= 1.3 ? "ok" : "SLOWER THAN TARGET");
    }
};

DispTimings g_DispTimings;

template <class F>
void MeasureDisp(benchmark::State& state, const char* name, F&& body)
{
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    for (auto _ : state)
        body();
    const auto t1 = Clock::now();
    state.SetBytesProcessed(int64_t(state.iterations()) * 520);
    if (state.iterations() > 0)
        g_DispTimings.ns[name] =
            std::chrono::duration<double, std::nano>(t1 - t0).count() / double(state.iterations());
}

CIdeaCtx& Ctx()
{
    static CIdeaCtx ctx = [] {
        CIdeaCtx c;
        const unsigned char key[16] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
        c.Key(key);
        return c;
    }();
    return ctx;
}

// Two large messages and two reply idents: L = 511.
CPackDisp FullPacket()
{
    std::vector<unsigned char> block(486, 0x5A);
    CMesDisp a, b;
    a.Create_ChangeUser(255, block.data());  // 259 bytes
    b.Create_FragSQLAsk(0, 2, 239, block.data());  // 246 bytes
    CPackDisp p(a);
    p.AddMes(b);
    const unsigned char ids[2] = {1, 2};
    p.AddReply(ids, 2);
    p.SetIdent(7);
    return p;
}

void DispPackEncodeDecode(benchmark::State& state)
{
    CPackDisp p = FullPacket();
    if (p.Len() != 511)
    {
        state.SkipWithError("packet is not 511 bytes long");
        return;
    }
    CPackDisp q;
    unsigned char wire[CPackDisp::MaxDatagram];
    MeasureDisp(state, "DispPackEncodeDecode", [&] {
        const int n = p.Encoding(wire, sizeof wire, &Ctx());
        q.Decoding(wire, n, &Ctx());
        benchmark::DoNotOptimize(q.IsValid());
        benchmark::ClobberMemory();
    });
    if (!q.IsValid())
        state.SkipWithError("decoding failed");
}

void DispIdeaOnly(benchmark::State& state)
{
    CPackDisp p = FullPacket();
    unsigned char wire[520], back[520];
    MeasureDisp(state, "DispIdeaOnly", [&] {
        Ctx().Encrypt(p.Data(), wire, 65);
        Ctx().Decrypt(wire, back, 65);
        benchmark::DoNotOptimize(back);
        benchmark::ClobberMemory();
    });
}

}  // namespace

BENCHMARK(DispPackEncodeDecode);
BENCHMARK(DispIdeaOnly);
