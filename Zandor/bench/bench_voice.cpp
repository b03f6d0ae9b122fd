// The intercom's mouth-to-ear delay on the loopback path: a click played into a null sink of
// PulseAudio (the mouth) is captured from its monitor by the console's software intercom
// (speaking), coded, sent to the stand-in server, which sends every payload straight back,
// decoded and played into the default null sink (the ear). Two listeners, one on each
// monitor, time the click and its echo; the distance between the two is the delay (the two
// listeners' own delays are the same and cancel). The intercom does not hear its own
// playback, so nothing echoes twice. At exit it is printed with its parts: the packing of four frames into
// one message (120 ms), the network (the round trip of a voice message through the console's
// session and the stand-in, measured apart), and what the console's buffers add (the rest;
// target below 100 ms). Needs a PulseAudio daemon: PULSE_SERVER, or scripts/pulse-test start
// DIR and PULSE_SERVER=unix:DIR/native.
#include "DispServer.h"
#include "gui/LiveConsole.h"

#include "disp/ConnectCFG.h"
#include "ZandorCore.h"
#include "session/ConsoleCore.h"
#include "voice/ConsoleVoice.h"

#include "audio/Pcm.h"
#include "base/ErrorXML.h"
#include "support/TestHome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the intercom delay", "no second program, the figure is its own: the click's delay with its parts, the packing and the network measured apart"), true);

using Clock = std::chrono::steady_clock;

struct NoEvents : IConsoleEvents
{
    void PostClrConnect(int) override {}
    void PostRedraw() override {}
    void PostProgress(void*, long long) override {}
};

// Hands the session's voice to the console's voice object and notes when echoes arrive.
struct Timed : ISessionVoice
{
    CConsoleVoice* voice = nullptr;
    std::mutex m;
    std::vector<Clock::time_point> arrivals;
    bool VoiceIsPlaying() override { return voice->VoiceIsPlaying(); }
    bool VoiceIsRecording() override { return voice->VoiceIsRecording(); }
    void VoicePlay(int n, const unsigned char* d) override { voice->VoicePlay(n, d); }
    void VoiceStopPlay() override { voice->VoiceStopPlay(); }
    void VoiceRecord(int n, const unsigned char* d) override { voice->VoiceRecord(n, d); }
    void VoiceIntercom(int lift, int n, const unsigned char* d) override
    {
        {
            std::lock_guard lk(m);
            arrivals.push_back(Clock::now());
        }
        voice->VoiceIntercom(lift, n, d);
    }
    void BusyGGS() override { voice->BusyGGS(); }
    DBGUID TeamGuid() override { return voice->TeamGuid(); }
    size_t Count()
    {
        std::lock_guard lk(m);
        return arrivals.size();
    }
};

struct Results
{
    std::vector<double> totalMs;
    double networkMs = -1;
    std::string skipped;
    ~Results()
    {
        if (!skipped.empty())
        {
            std::printf("\nIntercom mouth-to-ear delay: not measured (%s)\n", skipped.c_str());
            return;
        }
        if (totalMs.empty() || networkMs < 0)
            return;
        std::vector<double> t = totalMs;
        std::sort(t.begin(), t.end());
        const double median = t[t.size() / 2];
        const double packing = 120.0;
        const double buffers = median - packing - networkMs;
        std::printf("\nIntercom mouth-to-ear delay over the loopback path (median of %zu clicks, %.1f .. %.1f ms): "
                    "%.1f ms = packing %.1f ms + network %.2f ms + our buffers %.1f ms (target < 100 ms) %s\n",
                    t.size(), t.front(), t.back(), median, packing, networkMs, buffers,
                    buffers < 100 ? "ok" : "OVER TARGET");
    }
};
Results g_Results;

void BM_IntercomMouthToEar(benchmark::State& state)
{
    if (std::getenv("PULSE_SERVER") == nullptr)
    {
        g_Results.skipped = "PULSE_SERVER is not set; start scripts/pulse-test";
        state.SkipWithError(g_Results.skipped.c_str());
        return;
    }
    tavrtest::ScopedHome home;
    // The mouth's sink, and ALSA devices for it and its monitor (read from this HOME).
    std::string module;
    if (FILE* p = ::popen("pactl load-module module-null-sink sink_name=tavr_mouth rate=8000 channels=1", "r"))
    {
        char line[64] = {};
        if (std::fgets(line, sizeof line, p) != nullptr)
            module = std::to_string(std::atoi(line));
        ::pclose(p);
    }
    if (module.empty() || module == "0")
    {
        g_Results.skipped = "pactl could not add the mouth's sink";
        state.SkipWithError(g_Results.skipped.c_str());
        return;
    }
    if (FILE* f = std::fopen((home.Path() + "/.asoundrc").c_str(), "w"))
    {
        std::fputs("pcm.mouth { type pulse device \"tavr_mouth\" }\n"
                   "pcm.mouthmon { type pulse device \"tavr_mouth.monitor\" }\n"
                   "pcm.earmon { type pulse device \"tavr_null.monitor\" }\n",
                   f);
        std::fclose(f);
    }
    zandorgui::LiveConsole live;
    std::string error;
    if (!live.StartServer("gen teams=1 rooms=1 streets=1 houses=1 lifts=2", error))
    {
        state.SkipWithError(("the stand-in did not start: " + error).c_str());
        return;
    }
    live.server->Execute("voice mode=echo");
    live.WriteList();
    NoEvents events;
    if (!live.Connect(&events, {"Zandor"}))
    {
        state.SkipWithError("no connection to the stand-in");
        return;
    }
    CZandorCore* zc = live.zc.get();
    CConsoleCore* core = live.console.get();
    zc->Connects->NumWavIn = L"mouthmon";
    zc->Connects->NumWavOut = L"pulse";
    CConsoleVoice::Env env;
    env.log = zc->BadLog.get();
    env.pool = zc->Pool.get();
    env.list = zc->Connects.get();
    env.session = [&]() -> CModelSession* { return core->Session(); };
    env.team = [&]() -> CTeam* { return core->Model()->m_team; };
    auto voice = std::make_unique<CConsoleVoice>(std::move(env));
    Timed timed;
    timed.voice = voice.get();
    core->SetVoice(&timed);
    CTeam* team = core->Model()->m_team;
    const int liftId = team->m_LiftList.front()->m_IdDB;
    team->OnGGS(nullptr, 1);

    // The network: voice messages of the conversation sent through the session and echoed.
    {
        int point = 0;
        DBGUID guid;
        team->GetGGS(point, guid);
        unsigned char payload[97] = {};
        std::vector<double> rtt;
        for (int i = 0; i < 50; ++i)
        {
            CMesDisp m;
            m.Create_VoiceExt(liftId, 0, 97, payload, point, guid);
            const size_t before = timed.Count();
            const auto t0 = Clock::now();
            voice->SendVoice(m);
            while (timed.Count() == before && Clock::now() - t0 < std::chrono::seconds(1))
                std::this_thread::yield();
            rtt.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::sort(rtt.begin(), rtt.end());
        g_Results.networkMs = rtt[rtt.size() / 2];
    }

    try
    {
        voice->StartTalk(liftId);
    }
    catch (ErrorXML& e)
    {
        g_Results.skipped = e.m_Text.ToStr();
        state.SkipWithError("the sound devices did not open");
        core->SetVoice(nullptr);
        return;
    }
    MultiGGS::s_Direct = MultiGGS::s_Speak;

    // The listeners: each monitor, with the time of every sample.
    std::atomic<bool> run{true};
    struct Listener
    {
        std::mutex m;
        std::vector<double> onsets;  // ms on the steady clock
    };
    Listener mouthEar, echoEar;
    auto listen = [&run](const char* device, Listener& l) {
        CAlsaPcm in;
        unsigned rate = 8000;
        if (in.Open(device, SND_PCM_STREAM_CAPTURE) < 0 || in.SetParams(SND_PCM_FORMAT_S16_LE, 1, rate, 80, 1600) < 0)
            return;
        int16_t buf[80];
        size_t quiet = 0;
        while (run)
        {
            const long n = in.ReadI(buf, 80);
            const auto at = Clock::now();
            if (n == -EPIPE)
            {
                in.Prepare();
                continue;
            }
            if (n <= 0)
                break;
            for (long i = 0; i < n; ++i)
            {
                if (std::abs(static_cast<int>(buf[i])) >= 3000)
                {
                    if (quiet >= 4000)
                    {
                        // The sample's time: the read's end less the samples after it.
                        const double ms = std::chrono::duration<double, std::milli>(at.time_since_epoch()).count() -
                                          static_cast<double>(n - 1 - i) / 8.0;
                        std::lock_guard lk(l.m);
                        l.onsets.push_back(ms);
                    }
                    quiet = 0;
                }
                else
                    ++quiet;
            }
        }
    };
    std::thread earA(listen, "mouthmon", std::ref(mouthEar));
    std::thread earB(listen, "earmon", std::ref(echoEar));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The mouth: silence, and every 1.5 s a burst of 30 ms at 1 kHz.
    CAlsaPcm out;
    unsigned rate = 8000;
    out.Open("mouth", SND_PCM_STREAM_PLAYBACK);
    out.SetParams(SND_PCM_FORMAT_S16_LE, 1, rate, 80, 800);
    out.SetStartThreshold(1);
    const int clicks = 8;
    for (auto _ : state)
    {
        const size_t period = 80;
        std::vector<int16_t> chunk(period);
        size_t written = 0;
        const size_t every = 12000;  // samples between clicks
        const size_t total = every * static_cast<size_t>(clicks) + 8000;
        while (written < total)
        {
            for (size_t i = 0; i < period; ++i)
            {
                const size_t pos = (written + i) % every;
                chunk[i] = pos >= 4000 && pos < 4240
                               ? static_cast<int16_t>(20000 * std::sin(2 * M_PI * 1000 * static_cast<double>(pos) / 8000))
                               : 0;
            }
            if (out.WriteI(chunk.data(), period) == -EPIPE)
            {
                out.Prepare();
                out.WriteI(chunk.data(), period);
            }
            written += period;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        state.SetIterationTime(1);
    }
    out.Drain();
    out.Close();
    run = false;
    earA.join();
    earB.join();
    voice->StopTalk();
    core->SetVoice(nullptr);
    // Only the mouth's sink goes; the daemon's own stays.
    if (std::system(("pactl unload-module " + module + " > /dev/null 2>&1").c_str()) != 0)
        std::fprintf(stderr, "the mouth's sink (module %s) could not be removed\n", module.c_str());

    // Each click of the mouth and the first echo after it.
    for (double click : mouthEar.onsets)
        for (double echo : echoEar.onsets)
            if (echo > click && echo - click < 1000)
            {
                g_Results.totalMs.push_back(echo - click);
                break;
            }
    state.counters["clicks"] = static_cast<double>(g_Results.totalMs.size());
}
BENCHMARK(BM_IntercomMouthToEar)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
