// The intercom's capture path for one 120 ms pack while the dispatcher speaks: four frames
// coded and each gated by the voice detector. At exit its cost is printed as a fraction of
// the pack's 120 ms on one core (target: below 10 %, so the capture thread keeps pace on a
// loaded machine).
#include "KordaleGGS.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the intercom capture", "no second program, the figure is its own: the pack's cost against its own 120 ms of speech on one core"), true);

double g_PackNs = 0;

struct Report
{
    ~Report()
    {
        if (g_PackNs <= 0)
            return;
        const double fraction = g_PackNs / 120e6;
        std::printf("\nSpeaking pack (code 4 frames, gate 4 frames): %.1f us = %.3f %% of its 120 ms (target < 10 %%) %s\n",
                    g_PackNs / 1000, fraction * 100, fraction < 0.10 ? "ok" : "SLOWER THAN TARGET");
    }
} g_Report;

void SpeakingPack(benchmark::State& state)
{
    std::vector<int16_t> s(CVoicePayload::s_Samples * 8);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / 8000;
        // Speech-like bursts with pauses, so the gate takes both ways.
        const double on = std::sin(2 * M_PI * 2 * t) > 0 ? 1 : 0.01;
        s[i] = static_cast<int16_t>(on * (4000 * std::sin(2 * M_PI * 180 * t) + 1500 * std::sin(2 * M_PI * 1250 * t)));
    }
    CG723Coder coder;
    coder.Init();
    CVoiceDetector vad(CKordaleGGS::s_VadMode);
    int countNul = 0, silentRun = 0;
    unsigned char payload[CVoicePayload::s_Len];
    size_t pack = 0;
    const auto t0 = std::chrono::steady_clock::now();
    long long n = 0;
    for (auto _ : state) {
        CKordaleGGS::Payload(coder, &vad, s.data() + (pack % 8) * CVoicePayload::s_Samples, true, countNul, silentRun,
                             payload);
        benchmark::DoNotOptimize(payload);
        ++pack;
        ++n;
    }
    if (n > 0)
        g_PackNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / n;
}
BENCHMARK(SpeakingPack);

} // namespace
