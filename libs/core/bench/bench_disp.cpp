// A full Disp datagram (L = 511) encoded and decoded with a session cipher, against the
// IDEA encipherment and decipherment of the same 65 blocks alone. The two are timed in
// turn, in short rounds, many times over, so that a change in the machine's speed falls on
// both alike; at the end the medians and the median of the rounds' ratios are printed.
// Target: the packet work adds at most 30% to the cipher.
#include "disp/PackDisp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the Disp packet", "the IDEA encipherment and decipherment of the same 65 blocks alone"), true);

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

// One datagram through the packet coder: encoded, then decoded and checked.
struct Framing
{
    CPackDisp p = FullPacket();
    CPackDisp q;
    unsigned char wire[CPackDisp::MaxDatagram];
    bool Run()
    {
        const int n = p.Encoding(wire, sizeof wire, &Ctx());
        q.Decoding(wire, n, &Ctx());
        benchmark::DoNotOptimize(q.IsValid());
        benchmark::ClobberMemory();
        return q.IsValid();
    }
};

// The same 65 blocks through the cipher alone.
struct IdeaOnly
{
    CPackDisp p = FullPacket();
    unsigned char wire[520], back[520];
    bool Run()
    {
        Ctx().Encrypt(p.Data(), wire, 65);
        Ctx().Decrypt(wire, back, 65);
        benchmark::DoNotOptimize(back);
        benchmark::ClobberMemory();
        return true;
    }
};

void DispPackEncodeDecode(benchmark::State& state)
{
    Framing f;
    if (f.p.Len() != 511)
    {
        state.SkipWithError("packet is not 511 bytes long");
        return;
    }
    for (auto _ : state)
        if (!f.Run())
            state.SkipWithError("decoding failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * 520);
}
BENCHMARK(DispPackEncodeDecode);

void DispIdeaOnly(benchmark::State& state)
{
    IdeaOnly i;
    for (auto _ : state)
        i.Run();
    state.SetBytesProcessed(int64_t(state.iterations()) * 520);
}
BENCHMARK(DispIdeaOnly);

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Nanoseconds per run of `work` over `count` runs.
template <class W>
double PerRun(W& work, int count)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        work.Run();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / count;
}

void DispFramingVersusIdea(benchmark::State& state)
{
    constexpr int kRounds = 41, kPerRound = 4000;
    Framing f;
    IdeaOnly i;
    std::vector<double> framing, idea, ratio;
    for (auto _ : state)
    {
        PerRun(f, kPerRound);  // warm
        PerRun(i, kPerRound);
        for (int r = 0; r < kRounds; ++r)
        {
            // Which goes first alternates, so neither always follows the other.
            double a = 0, b = 0;
            if (r % 2)
            {
                a = PerRun(f, kPerRound);
                b = PerRun(i, kPerRound);
            }
            else
            {
                b = PerRun(i, kPerRound);
                a = PerRun(f, kPerRound);
            }
            framing.push_back(a);
            idea.push_back(b);
            ratio.push_back(a / b);
        }
    }
    const double r = Median(ratio);
    state.counters["framing_ns"] = Median(framing);
    state.counters["idea_ns"] = Median(idea);
    state.counters["ratio"] = r;
    std::printf("\nDisp packet encode+decode / IDEA alone, 511-byte packet, medians of %d interleaved rounds: "
                "%.0f ns / %.0f ns, ratio %.3f (target <= 1.3) %s\n",
                kRounds, Median(framing), Median(idea), r, r <= 1.3 ? "ok" : "SLOWER THAN TARGET");
}
BENCHMARK(DispFramingVersusIdea)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
