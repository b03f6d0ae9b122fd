// The console at the scale of a large team, each console in a process of its own against
// the stand-in server: from the start of the connect to the status window painted, at
// 20,000 and at 50,000 lifts (a structure too large for the bulk channel, which then comes
// in Config parts); target at most 2.6 times the time at 20,000 (linear), and at 50,000 at
// most 1.3 times the plain exchange of its parts (two processes, no cipher) plus the same
// connect from the structure cache, which is the connect without its transfer. The three
// connects and the plain exchange run in turn, several times, and the medians are given.
// Beside them the
// same pair with both in Config parts, which parts the step between the two paths from the
// console's own growth, and 50,000 lifts with GUIDs random, numbered at the head, at the tail
// and after a common prefix. Beside them the resident
// memory once settled, per lift above the bare frame (target at most 2 KB), and
// the peak during the connect against the settled figure (target at most 1.3), and the same
// at 50,000 lifts once more from the structure cache the cold run wrote.
// Needs an X display (Xvfb) of at least 1600x1000, the screen scripts/test starts: on a
// smaller one a room of 5,000 lifts does not fit the status window.
#include "BenchConsole.h"

#include "frame/ZandorFrame.h"
#include "ui/MessageBox.h"
#include "views/StatusWnd.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gdk/gdk.h>
#include <wx/gdicmn.h>
#include <wx/utils.h>

namespace {

using namespace zbench;

StatusWnd* FindStatus(wxWindow* w)
{
    if (auto* v = dynamic_cast<StatusWnd*>(w))
        return v;
    for (wxWindow* c : w->GetChildren())
        if (StatusWnd* v = FindStatus(c))
            return v;
    return nullptr;
}

// The peak resident memory of this process so far, in KiB.
long PeakKiB()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Watches the resident memory from a thread of its own, so that a report can say when the
// peak came (during the fetch, the load, the windows' building or the settling after).
class CPeakWatch
{
public:
    explicit CPeakWatch(std::chrono::steady_clock::time_point t0) : m_T0(t0)
    {
        m_Thread = std::thread([this] {
            while (!m_Stop.load(std::memory_order_acquire))
            {
                const long rss = ResidentKiB();
                if (rss > m_Peak)
                {
                    m_Peak = rss;
                    m_PeakAt = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_T0).count();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~CPeakWatch() { Stop(); }
    CPeakWatch(const CPeakWatch&) = delete;
    CPeakWatch& operator=(const CPeakWatch&) = delete;
    void Stop()
    {
        m_Stop.store(true, std::memory_order_release);
        if (m_Thread.joinable())
            m_Thread.join();
    }
    double PeakAt() const { return m_PeakAt; }

private:
    std::chrono::steady_clock::time_point m_T0;
    std::atomic<bool> m_Stop{false};
    long m_Peak = 0;
    double m_PeakAt = 0;
    std::thread m_Thread;
};

// A console, cold (no structure cache) unless ZANDOR_BENCH_WARM=1: connects, shows its frame
// and paints the status window; reports the time that took, then its memory once settled
// and its peak.
int ScaleRole()
{
    if (!StartToolkit())
    {
        std::printf("error=no display\nend\n");
        return 1;
    }
    TavrMessageBoxScript boxes;
    WindowConsole c;
    std::string error;
    const char* warm = std::getenv("ZANDOR_BENCH_WARM");
    const bool cold = warm == nullptr || std::strcmp(warm, "1") != 0;
    const auto t0 = std::chrono::steady_clock::now();
    CPeakWatch watch(t0);
    if (!c.Connect(cold, error))
    {
        watch.Stop();
        std::printf("error=%s: %s\nend\n", error.c_str(), boxes.LastText().utf8_string().c_str());
        return 1;
    }
    const double connected = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    StatusWnd* view = nullptr;
    // The window is up within a minute even at the largest structure; a status window that
    // is there but cannot lay out a room's lifts on this screen stays empty for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline)
    {
        Settle();
        if (view == nullptr && c.Frame() != nullptr)
            view = FindStatus(c.Frame());
        if (view != nullptr && view->IsReady())
            break;
        wxMilliSleep(1);
    }
    if (view == nullptr || !view->IsReady())
    {
        const wxSize screen = wxGetDisplaySize();
        std::printf("error=the status window was not painted%s (screen %dx%d)\nend\n",
                    view != nullptr ? ": it could not lay out the room's lifts" : "", screen.x, screen.y);
        return 1;
    }
    view->Update();
    gdk_display_sync(gdk_display_get_default());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    for (int i = 0; i < 300; ++i)
    {
        Settle();
        wxMilliSleep(10);
    }
    watch.Stop();
    std::printf("connect_ms=%.1f\nrss_kib=%ld\npeak_kib=%ld\npeak_at_ms=%.0f\nconnected_ms=%.0f\nend\n", ms, ResidentKiB(),
                PeakKiB(), watch.PeakAt(), connected);
    std::fflush(stdout);
    return 0;
}

const bool g_ScaleRole = RegisterRole("scale", &ScaleRole);

// One console against a stand-in server generating `gen`; `warm`: with the structure cache
// the run before left, which the server's checksum finds equal.
// `dataChannel` false: an entry without a data port, so the structure comes in Config parts.
std::map<std::string, std::string> RunScale(const std::string& gen, int& lifts, bool warm = false,
                                            bool dataChannel = true)
{
    Server server(gen);
    lifts = server.lifts;
    if (!server.Ok())
        return {{"error", "the stand-in server did not start"}};
    WriteList(server, dataChannel);
    return RunChild("scale", {warm ? "ZANDOR_BENCH_WARM=1" : "ZANDOR_BENCH_WARM=0"}, "the console");
}

void ConsoleConnectAtScale(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no X display");
        return;
    }
    MakeHome();
    // ZANDOR_BENCH_RUNS: how many times the connects are made in turn (at least one).
    const char* runsText = std::getenv("ZANDOR_BENCH_RUNS");
    const int runs = runsText != nullptr && std::atoi(runsText) > 0 ? std::atoi(runsText) : 3;
    const std::string gen20 = "gen teams=1 rooms=10 streets=200 houses=1000 lifts=20000";
    const std::string gen50 = "gen teams=1 rooms=10 streets=200 houses=1000 lifts=50000";
    for (auto _ : state)
    {
        int n0 = 0, n1 = 0, n2 = 0, n3 = 0;
        const std::string gen1 = "gen teams=1 rooms=1 streets=1 houses=1 lifts=1";
        const int parts = ConfigParts(gen50);
        // In turn, so that the machine's pace falls on each alike: the bare frame (one lift),
        // 20,000 lifts (over the bulk channel), 50,000 (in Config parts), 50,000 again from
        // the cache the cold run wrote (the connect without its transfer), and the plain
        // exchange of as many parts. The bare frame is measured every round, so that what a
        // round's lifts cost is its total less its own bare frame.
        std::map<std::string, std::string> bare, mid, big, warm;
        std::vector<double> bares, mids, bigs, warms, plains, ratios, liftRatios, against;
        for (int i = 0; i < runs; ++i)
        {
            bare = RunScale(gen1, n0);
            mid = RunScale(gen20, n1);
            big = RunScale(gen50, n2);
            warm = RunScale(gen50, n3, true);
            auto plain = PlainExchange(parts);
            for (auto* r : {&bare, &mid, &big, &warm, &plain})
                if (r->count("error") != 0)
                    std::printf("error: %s\n", (*r)["error"].c_str());
            bares.push_back(Num(bare, "connect_ms"));
            mids.push_back(Num(mid, "connect_ms"));
            bigs.push_back(Num(big, "connect_ms"));
            warms.push_back(Num(warm, "connect_ms"));
            plains.push_back(Num(plain, "ms"));
            ratios.push_back(bigs.back() / mids.back());
            liftRatios.push_back((bigs.back() - bares.back()) / (mids.back() - bares.back()));
            against.push_back(bigs.back() / (plains.back() + warms.back()));
            std::printf("  run %d: bare frame %.0f ms, %d lifts %.0f ms, %d lifts %.0f ms (%.2f; less the bare frame "
                        "%.2f); from the cache %.0f ms, plain exchange of %d parts %.0f ms (%.2f of the two)\n",
                        i + 1, bares.back(), n1, mids.back(), n2, bigs.back(), ratios.back(), liftRatios.back(),
                        warms.back(), parts, plains.back(), against.back());
            std::fflush(stdout);
        }
        const double ratio = Median(ratios);
        const double liftRatio = Median(liftRatios);
        const double ref = Median(against);
        auto verdict = [](double v, double target) { return v > 0 && v <= target ? "ok" : "ABOVE TARGET"; };
        std::printf("Reference: the same console and stand-in server with one lift (the bare frame, every round), "
                    "and the plain exchange of the Config parts without the console.\n");
        std::printf("\nConsole connect to the status window painted, cold start, medians of %d runs in turn: %d lifts "
                    "%.0f ms, %d lifts %.0f ms, ratio %.2f (target <= 2.6, linear 2.5) %s; bare frame %.0f ms; "
                    "what the lifts cost (each total less its round's bare frame): ratio %.2f for %.2fx the lifts "
                    "(target <= 2.75) %s\n",
                    runs, n1, Median(mids), n2, Median(bigs), ratio, verdict(ratio, 2.6), Median(bares), liftRatio,
                    static_cast<double>(n2) / n1, verdict(liftRatio, 2.75));
        std::printf("  %d lifts against the plain exchange of its %d parts (%.0f ms) plus the same connect from the "
                    "structure cache, without the transfer (%.0f ms): %.2f (target <= 1.3) %s\n",
                    n2, parts, Median(plains), Median(warms), ref, verdict(ref, 1.3));
        for (auto [r, n] : {std::pair{&mid, n1}, std::pair{&big, n2}})
        {
            const double per = (Num(*r, "rss_kib") - Num(bare, "rss_kib")) * 1024 / n;
            const double peak = Num(*r, "peak_kib") / Num(*r, "rss_kib");
            std::printf("  %d lifts: settled %.0f KiB, %.0f bytes per lift above the bare frame (target <= 2048) %s; "
                        "peak %.0f KiB, %.2f of settled (target <= 1.3) %s, reached %.0f ms after the start (connect done at %.0f ms)\n",
                        n, Num(*r, "rss_kib"), per, verdict(per, 2048), Num(*r, "peak_kib"), peak, verdict(peak, 1.3),
                        Num(*r, "peak_at_ms"), Num(*r, "connected_ms"));
        }
        const double warmPeak = Num(warm, "peak_kib") / Num(warm, "rss_kib");
        std::printf("  %d lifts again, from the structure cache the run before wrote: connect %.0f ms; settled %.0f KiB; "
                    "peak %.0f KiB, %.2f of settled (target <= 1.3) %s\n",
                    n3, Num(warm, "connect_ms"), Num(warm, "rss_kib"), Num(warm, "peak_kib"), warmPeak,
                    verdict(warmPeak, 1.3));
        // 20,000 lifts fit the bulk channel's 9,999,999 bytes and 50,000 do not, so the ratio
        // above holds the step from the one path to the other; the same pair with both in
        // Config parts shows how the console itself grows.
        int p1 = 0, p2 = 0;
        auto midParts = RunScale(gen20, p1, false, false);
        auto bigParts = RunScale(gen50, p2, false, false);
        for (auto* r : {&midParts, &bigParts})
            if (r->count("error") != 0)
                std::printf("console error: %s\n", (*r)["error"].c_str());
        const double partsRatio = Num(bigParts, "connect_ms") / Num(midParts, "connect_ms");
        std::printf("  both in Config parts (an entry without a data port): %d lifts %.0f ms, %d lifts %.0f ms, "
                    "ratio %.2f (target <= 2.6, linear 2.5) %s\n",
                    p1, Num(midParts, "connect_ms"), p2, Num(bigParts, "connect_ms"), partsRatio,
                    verdict(partsRatio, 2.6));
        state.counters["connect_ratio_parts"] = partsRatio;
        // The server's database numbers GUIDs as it pleases: 50,000 lifts with each kind,
        // against random ones (target at most 1.5).
        std::printf("  50,000 lifts by the kind of their GUIDs:");
        double random = -1;
        for (const char* kind : {"random", "head", "tail", "prefix"})
        {
            int n = 0;
            auto r = RunScale(std::string("gen teams=1 rooms=10 streets=200 houses=1000 lifts=50000 guids=") + kind, n);
            if (r.count("error") != 0)
                std::printf(" (%s: %s)", kind, r["error"].c_str());
            const double ms = Num(r, "connect_ms");
            if (random < 0)
                random = ms;
            const double against = random > 0 ? ms / random : -1;
            std::printf(" %s %.0f ms (%.2f, target <= 1.5) %s;", kind, ms, against, verdict(against, 1.5));
            std::fflush(stdout);
        }
        std::printf("\n");
        state.counters["connect_ratio"] = ratio;
        state.counters["against_plain_and_cache"] = ref;
        state.counters["connect_ms_50000"] = Num(big, "connect_ms");
        state.counters["peak_to_settled_50000"] = Num(big, "peak_kib") / Num(big, "rss_kib");
    }
}
BENCHMARK(ConsoleConnectAtScale)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
