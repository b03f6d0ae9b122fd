// The console at the scale of a large team, each console in a process of its own against
// the stand-in server: from the start of the connect to the status window painted. What the
// lifts cost (each total less its round's bare frame, the same console with one lift) is
// judged over one path at a time: in Config parts at 20,000 and 50,000 lifts, and over the
// bulk channel at 8,000 and 20,000, the largest pair of 2.5 times the lifts whose structure
// fits the channel's 9,999,999 bytes (that of 50,000 lifts does not); target at most 2.75
// for 2.5 times the lifts, and the totals at most 2.6. 20,000 over the bulk channel against
// 50,000 in Config parts is printed beside them as information only: it holds the step from
// one path to the other. Each figure is parted between the connect (login, fetch, load)
// and the windows after it. At 50,000 lifts, at most 1.3 times the plain exchange of its
// parts (two processes, no cipher) plus the same connect from the structure cache, which is
// the connect without its transfer. Everything runs in turn, seven rounds at least, and
// every verdict is said of the rounds' median, printed with its spread.
// Beside them 50,000 lifts with GUIDs random, numbered at the head, at the tail and after a
// common prefix; the resident memory once settled, per lift above the bare frame (target at
// most 2 KB), and the peak during the connect against the settled figure (target at most
// 1.3), and the same at 50,000 lifts once more from the structure cache the cold run wrote.
// Needs an X display (Xvfb) of at least 1600x1000, the screen scripts/test starts: on a
// smaller one a room of 5,000 lifts does not fit the status window.
#include "BenchConsole.h"

#include "disp/BulkTCP.h"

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
    const std::string gen8 = "gen teams=1 rooms=10 streets=200 houses=1000 lifts=8000";
    const std::string gen20 = "gen teams=1 rooms=10 streets=200 houses=1000 lifts=20000";
    const std::string gen50 = "gen teams=1 rooms=10 streets=200 houses=1000 lifts=50000";
    const char* const kinds[] = {"random", "head", "tail", "prefix"};
    for (auto _ : state)
    {
        int n0 = 0, n1 = 0, n2 = 0, n3 = 0, p1 = 0, p2 = 0, b1 = 0;
        const std::string gen1 = "gen teams=1 rooms=1 streets=1 houses=1 lifts=1";
        const int parts = ConfigParts(gen50);
        // One pair of sizes over each path, both of a pair over the same one.
        struct Pair
        {
            std::vector<double> ratios, liftRatios, connSmall, connLarge, winSmall, winLarge;
        };
        Pair inParts, overBulk, mixed;
        // In turn, so that the machine's pace falls on each alike: the bare frame (one lift),
        // 20,000 lifts (over the bulk channel), 50,000 (in Config parts), 50,000 again from
        // the cache the cold run wrote (the connect without its transfer), the plain exchange
        // of as many parts, both sizes in Config parts, 8,000 lifts over the bulk channel,
        // and 50,000 lifts by the kind of their GUIDs. The bare frame is measured every
        // round, so that what a round's lifts cost is its total less its own bare frame.
        std::map<std::string, std::string> bare, mid, big, warm;
        std::vector<double> bares, bareConn, mids, bigs, warms, plains, against;
        std::vector<double> perMid, perBig, peakMid, peakBig, warmPeaks;
        std::vector<std::vector<double>> byKind(std::size(kinds));
        for (int i = 0; i < runs; ++i)
        {
            bare = RunScale(gen1, n0);
            mid = RunScale(gen20, n1);
            big = RunScale(gen50, n2);
            warm = RunScale(gen50, n3, true);
            auto plain = PlainExchange(parts);
            auto midParts = RunScale(gen20, p1, false, false);
            auto bigParts = RunScale(gen50, p2, false, false);
            auto smallBulk = RunScale(gen8, b1);
            for (auto* r : {&bare, &mid, &big, &warm, &plain, &midParts, &bigParts, &smallBulk})
                if (r->count("error") != 0)
                    std::printf("error: %s\n", (*r)["error"].c_str());
            bares.push_back(Num(bare, "connect_ms"));
            bareConn.push_back(Num(bare, "fetched_ms"));
            mids.push_back(Num(mid, "connect_ms"));
            bigs.push_back(Num(big, "connect_ms"));
            warms.push_back(Num(warm, "connect_ms"));
            plains.push_back(Num(plain, "ms"));
            against.push_back(bigs.back() / (plains.back() + warms.back()));
            // What the lifts cost, less the bare frame, as a whole and by the connect (login,
            // fetch, load) and the windows after it (the frame, the status window painted).
            auto pair = [&](Pair& p, std::map<std::string, std::string>& small, std::map<std::string, std::string>& large) {
                const double b = Num(bare, "connect_ms"), bc = Num(bare, "fetched_ms");
                const double s = Num(small, "connect_ms"), l = Num(large, "connect_ms");
                p.ratios.push_back(l / s);
                p.liftRatios.push_back((l - b) / (s - b));
                p.connSmall.push_back(Num(small, "fetched_ms") - bc);
                p.connLarge.push_back(Num(large, "fetched_ms") - bc);
                p.winSmall.push_back((s - Num(small, "fetched_ms")) - (b - bc));
                p.winLarge.push_back((l - Num(large, "fetched_ms")) - (b - bc));
            };
            pair(inParts, midParts, bigParts);
            pair(overBulk, smallBulk, mid);
            pair(mixed, mid, big);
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
            std::printf("  run %d: bare frame %.0f ms; in Config parts %d lifts %.0f ms, %d lifts %.0f ms (less the "
                        "bare frame %.2f); over the bulk channel %d lifts %.0f ms, %d lifts %.0f ms (less the bare "
                        "frame %.2f); %d lifts in Config parts from the cache %.0f ms, plain exchange of %d parts "
                        "%.0f ms (%.2f of the two)\n",
                        i + 1, bares.back(), p1, Num(midParts, "connect_ms"), p2, Num(bigParts, "connect_ms"),
                        inParts.liftRatios.back(), b1, Num(smallBulk, "connect_ms"), n1, mids.back(),
                        overBulk.liftRatios.back(), n3, warms.back(), parts, plains.back(), against.back());
            std::fflush(stdout);
        }
        using benchpairs::Spread;
        using benchpairs::VerdictOf;
        std::printf("Reference: the same console and stand-in server with one lift (the bare frame, every round), "
                    "and the plain exchange of the Config parts without the console.\n");
        std::printf("\nConsole connect to the status window painted, cold start, %d rounds in turn (%s); bare frame "
                    "%s ms, of which the connect %s ms. What the lifts cost is each total less its round's bare "
                    "frame, for 2.5 times the lifts over one path:\n",
                    runs, benchpairs::Load().c_str(), Spread(bares, "%.0f").c_str(), Spread(bareConn, "%.1f").c_str());
        auto said = [&](const char* path, int small, int large, Pair& p, bool verdict) {
            if (verdict)
                std::printf("  %s, %d lifts against %d: ratio %s (linear 2.5); what the lifts cost: ratio %s\n", path,
                            large, small, VerdictOf(p.ratios, 2.6).c_str(), VerdictOf(p.liftRatios, 2.75).c_str());
            else
                std::printf("  %s, %d lifts against %d: ratio %s; what the lifts cost: ratio %s\n", path, large,
                            small, Spread(p.ratios).c_str(), Spread(p.liftRatios).c_str());
            std::printf("    where it goes, less the bare frame's: the connect (login, fetch, load) %s ms at %d lifts, "
                        "%s ms at %d; the frame and the status window after it %s ms, %s ms\n",
                        Spread(p.connSmall, "%.0f").c_str(), small, Spread(p.connLarge, "%.0f").c_str(), large,
                        Spread(p.winSmall, "%.0f").c_str(), Spread(p.winLarge, "%.0f").c_str());
        };
        said("in Config parts (an entry without a data port)", p1, p2, inParts, true);
        said("over the bulk channel", b1, n1, overBulk, true);
        std::printf("  %d lifts do not fit the bulk channel (at most %d bytes; their structure comes in %d Config "
                    "parts), so no pair at 20,000 and 50,000 goes over it. For information only, not a verdict, "
                    "as it holds the step from one path to the other:\n",
                    n2, CReceiveData::s_MaxLen, parts);
        said("20,000 over the bulk channel against 50,000 in Config parts", n1, n2, mixed, false);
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
        std::printf("  50,000 lifts by the kind of their GUIDs, against random ones:\n");
        for (size_t k = 1; k < std::size(kinds); ++k)
            std::printf("    %s %s\n", kinds[k], VerdictOf(byKind[k], 1.5).c_str());
        state.counters["connect_ratio_parts"] = Median(inParts.ratios);
        state.counters["lift_ratio_parts"] = Median(inParts.liftRatios);
        state.counters["connect_ratio_bulk"] = Median(overBulk.ratios);
        state.counters["lift_ratio_bulk"] = Median(overBulk.liftRatios);
        state.counters["lift_ratio_mixed"] = Median(mixed.liftRatios);
        state.counters["against_plain_and_cache"] = Median(against);
        state.counters["connect_ms_50000"] = Median(bigs);
        state.counters["peak_to_settled_50000"] = Median(peakBig);
    }
}
BENCHMARK(ConsoleConnectAtScale)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
