// Encoding and decoding one 30 ms frame of G.723.1 (240 samples, 24 bytes), and the
// voice detector over one frame. At exit the codec's cost is printed as a fraction of real
// time on one core; target: below 1 % (the intercom codes a frame every 30 ms while it
// talks and decodes one every 30 ms while it listens).
#include "audio/Fvad.h"
#include "audio/G7231.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the G.723.1 codec", "no second program, the figure is its own: the frame's cost against its own 30 ms of real time on one core"), true);

struct CodecTimings
{
    std::map<std::string, double> ns;  // per frame

    ~CodecTimings()
    {
        auto it = ns.find("G723EncodeDecode");
        if (it == ns.end())
            return;
        const double fraction = it->second / 30e6;
        std::printf("\nG.723.1 encode+decode of one 30 ms frame: %.1f us = %.3f %% of real time on one core "
                    "(target < 1 %%) %s\n",
                    it->second / 1000, fraction * 100, fraction < 0.01 ? "ok" : "SLOWER THAN TARGET");
        if (auto v = ns.find("VoiceDetector"); v != ns.end())
            std::printf("Voice detector over one 30 ms frame: %.1f us = %.3f %% of real time\n", v->second / 1000,
                        v->second / 30e6 * 100);
    }
};

CodecTimings g_Timings;

std::vector<int16_t> Speechlike(int frames)
{
    std::vector<int16_t> s(static_cast<size_t>(frames) * 240);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = static_cast<double>(i) / 8000;
        s[i] = static_cast<int16_t>(4000 * std::sin(2 * M_PI * 180 * t) * (1 + std::sin(2 * M_PI * 3 * t)) +
                                    1500 * std::sin(2 * M_PI * 1250 * t));
    }
    return s;
}

template <class F>
void Measure(benchmark::State& state, const char* name, F&& body)
{
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    long long n = 0;
    for (auto _ : state)
    {
        body();
        ++n;
    }
    const auto t1 = Clock::now();
    if (n > 0)
        g_Timings.ns[name] = std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(n);
}

void G723EncodeDecode(benchmark::State& state)
{
    CG723Coder coder;
    CG723Decoder decoder;
    coder.Init();
    decoder.Init();
    const std::vector<int16_t> in = Speechlike(64);
    int16_t out[240];
    unsigned char slot[24];
    size_t k = 0;
    Measure(state, "G723EncodeDecode", [&] {
        coder.Coder(&in[(k % 64) * 240], slot);
        decoder.Decod(slot, out);
        ++k;
        benchmark::DoNotOptimize(out);
    });
}
BENCHMARK(G723EncodeDecode);

void VoiceDetector(benchmark::State& state)
{
    CVoiceDetector vad(3);
    const std::vector<int16_t> in = Speechlike(64);
    size_t k = 0;
    Measure(state, "VoiceDetector", [&] {
        benchmark::DoNotOptimize(vad.Process(&in[(k % 64) * 240], 240));
        ++k;
    });
}
BENCHMARK(VoiceDetector);

}  // namespace
