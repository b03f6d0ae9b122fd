// The console at the scale of a large team, each console in a process of its own against
// the stand-in server: from the start of the connect to the status window painted, at
// 20,000 and at 50,000 lifts (a structure too large for the bulk channel, which then comes
// in Config parts); target at most 2.6 times the time at 20,000 (linear), and at 50,000 at
// most 1.3 times the plain exchange of its parts (two processes, no cipher) plus the same
// connect from the structure cache, which is the connect without its transfer. The three
// connects and the plain exchange run in turn, seven times at least, and every verdict is
// said of the rounds' median, printed with its spread.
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
    const double fetched = std::chrono::duration<double, std::milli>(c.connected - t0).count();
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
    std::printf("connect_ms=%.1f\nrss_kib=%ld\npeak_kib=%ld\npeak_at_ms=%.0f\nconnected_ms=%.0f\nfetched_ms=%.1f\nend\n", ms,
                ResidentKiB(), PeakKiB(), watch.PeakAt(), connected, fetched);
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
    // ZANDOR_BENCH_RUNS: how many times the connects are made in turn (at least seven).
    const int runs = benchpairs::PairsWanted();
    const std::string gen20 = "gen teams=1 rooms=10 streets=200 houses=1000 lifts=20000";
    const std::string gen50 = "gen teams=1 rooms=10 streets=200 houses=1000 lifts=50000";
    const char* const kinds[] = {"random", "head", "tail", "prefix"};
    for (auto _ : state)
    {
        int n0 = 0, n1 = 0, n2 = 0, n3 = 0, p1 = 0, p2 = 0;
        const std::string gen1 = "gen teams=1 rooms=1 streets=1 houses=1 lifts=1";
        const int parts = ConfigParts(gen50);
        // In turn, so that the machine's pace falls on each alike: the bare frame (one lift),
        // 20,000 lifts (over the bulk channel), 50,000 (in Config parts), 50,000 again from
        // the cache the cold run wrote (the connect without its transfer), the plain exchange
        // of as many parts, both sizes in Config parts, and 50,000 lifts by the kind of their
        // GUIDs. The bare frame is measured every round, so that what a round's lifts cost is
        // its total less its own bare frame. Every verdict is said of the rounds' median.
        std::map<std::string, std::string> bare, mid, big, warm;
        std::vector<double> bares, mids, bigs, warms, plains, ratios, liftRatios, against, partsRatios, partsLiftRatios;
        std::vector<double> perMid, perBig, peakMid, peakBig, warmPeaks;
        // Where what the lifts cost goes: the connect itself (login, fetch, load) and the
        // windows after it (the frame, the status window painted), each less the bare frame's.
        std::vector<double> connMid, connBig, winMid, winBig;
        std::vector<std::vector<double>> byKind(std::size(kinds));
        for (int i = 0; i < runs; ++i)
        {
            bare = RunScale(gen1, n0);
            mid = RunScale(gen20, n1);
            big = RunScale(gen50, n2);
            warm = RunScale(gen50, n3, true);
            auto plain = PlainExchange(parts);
            // 20,000 lifts fit the bulk channel's 9,999,999 bytes and 50,000 do not, so the
            // ratio above holds the step from the one path to the other; the same pair with
            // both in Config parts shows how the console itself grows.
            auto midParts = RunScale(gen20, p1, false, false);
            auto bigParts = RunScale(gen50, p2, false, false);
            for (auto* r : {&bare, &mid, &big, &warm, &plain, &midParts, &bigParts})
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
            partsRatios.push_back(Num(bigParts, "connect_ms") / Num(midParts, "connect_ms"));
            partsLiftRatios.push_back((Num(bigParts, "connect_ms") - bares.back()) /
                                      (Num(midParts, "connect_ms") - bares.back()));
            auto lifted = [&](std::map<std::string, std::string>& r, std::vector<double>& conn,
                              std::vector<double>& win) {
                conn.push_back(Num(r, "fetched_ms") - Num(bare, "fetched_ms"));
                win.push_back((Num(r, "connect_ms") - Num(r, "fetched_ms")) -
                              (Num(bare, "connect_ms") - Num(bare, "fetched_ms")));
            };
            lifted(mid, connMid, winMid);
            lifted(big, connBig, winBig);
            perMid.push_back((Num(mid, "rss_kib") - Num(bare, "rss_kib")) * 1024 / n1);
            perBig.push_back((Num(big, "rss_kib") - Num(bare, "rss_kib")) * 1024 / n2);
            peakMid.push_back(Num(mid, "peak_kib") / Num(mid, "rss_kib"));
            peakBig.push_back(Num(big, "peak_kib") / Num(big, "rss_kib"));
            warmPeaks.push_back(Num(warm, "peak_kib") / Num(warm, "rss_kib"));
            double random = -1;
            for (size_t k = 0; k < std::size(kinds); ++k)
            {
                int n = 0;
                auto r = RunScale(std::string("gen teams=1 rooms=10 streets=200 houses=1000 lifts=50000 guids=") +
                                      kinds[k],
                                  n);
                if (r.count("error") != 0)
                    std::printf("error (%s): %s\n", kinds[k], r["error"].c_str());
                const double ms = Num(r, "connect_ms");
                if (k == 0)
                    random = ms;
                byKind[k].push_back(random > 0 && ms > 0 ? ms / random : -1);
            }
            std::printf("  run %d: bare frame %.0f ms, %d lifts %.0f ms, %d lifts %.0f ms (%.2f; less the bare frame "
                        "%.2f); from the cache %.0f ms, plain exchange of %d parts %.0f ms (%.2f of the two); both in "
                        "Config parts %.2f (less the bare frame %.2f)\n",
                        i + 1, bares.back(), n1, mids.back(), n2, bigs.back(), ratios.back(), liftRatios.back(),
                        warms.back(), parts, plains.back(), against.back(), partsRatios.back(), partsLiftRatios.back());
            std::fflush(stdout);
        }
        using benchpairs::VerdictOf;
        std::printf("Reference: the same console and stand-in server with one lift (the bare frame, every round), "
                    "and the plain exchange of the Config parts without the console.\n");
        std::printf("\nConsole connect to the status window painted, cold start, %d rounds in turn (%s): %d lifts "
                    "%.0f ms, %d lifts %.0f ms, ratio %s (linear 2.5); bare frame %.0f ms; what the lifts cost (each "
                    "total less its round's bare frame) for %.2fx the lifts: ratio %s\n",
                    runs, benchpairs::Load().c_str(), n1, Median(mids), n2, Median(bigs),
                    VerdictOf(ratios, 2.6).c_str(), Median(bares), static_cast<double>(n2) / n1,
                    VerdictOf(liftRatios, 2.75).c_str());
        std::printf("  where the lifts' cost goes, less the bare frame's: the connect (login, fetch, load) %s ms at "
                    "%d lifts, %s ms at %d; the frame and the status window after it %s ms, %s ms\n",
                    benchpairs::Spread(connMid, "%.0f").c_str(), n1, benchpairs::Spread(connBig, "%.0f").c_str(), n2,
                    benchpairs::Spread(winMid, "%.0f").c_str(), benchpairs::Spread(winBig, "%.0f").c_str());
        std::printf("  %d lifts against the plain exchange of its %d parts (%.0f ms) plus the same connect from the "
                    "structure cache, without the transfer (%.0f ms): %s\n",
                    n2, parts, Median(plains), Median(warms), VerdictOf(against, 1.3).c_str());
        std::printf("  %d lifts: settled %.0f KiB, bytes per lift above the bare frame %s; peak of settled %s\n", n1,
                    Num(mid, "rss_kib"), VerdictOf(perMid, 2048, "%.0f").c_str(), VerdictOf(peakMid, 1.3).c_str());
        std::printf("  %d lifts: settled %.0f KiB, bytes per lift above the bare frame %s; peak of settled %s, reached "
                    "%.0f ms after the start (connect done at %.0f ms)\n",
                    n2, Num(big, "rss_kib"), VerdictOf(perBig, 2048, "%.0f").c_str(), VerdictOf(peakBig, 1.3).c_str(),
                    Num(big, "peak_at_ms"), Num(big, "connected_ms"));
        std::printf("  %d lifts again, from the structure cache the run before wrote: connect %.0f ms; peak of "
                    "settled %s\n",
                    n3, Median(warms), VerdictOf(warmPeaks, 1.3).c_str());
        std::printf("  both in Config parts (an entry without a data port): %d lifts against %d, ratio %s (linear "
                    "2.5); what the lifts cost, less the bare frame: ratio %s\n",
                    p2, p1, VerdictOf(partsRatios, 2.6).c_str(), VerdictOf(partsLiftRatios, 2.75).c_str());
        std::printf("  50,000 lifts by the kind of their GUIDs, against random ones:\n");
        for (size_t k = 1; k < std::size(kinds); ++k)
            std::printf("    %s %s\n", kinds[k], VerdictOf(byKind[k], 1.5).c_str());
        state.counters["connect_ratio_parts"] = Median(partsRatios);
        state.counters["lift_ratio_parts"] = Median(partsLiftRatios);
        state.counters["connect_ratio"] = Median(ratios);
        state.counters["lift_ratio"] = Median(liftRatios);
        state.counters["against_plain_and_cache"] = Median(against);
        state.counters["connect_ms_50000"] = Median(bigs);
        state.counters["peak_to_settled_50000"] = Median(peakBig);
    }
}
BENCHMARK(ConsoleConnectAtScale)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
