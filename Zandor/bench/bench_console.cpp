// The running console against the stand-in server (each in a process of its own), measured
// as a person runs it: connected, the main frame shown, the event loop running.
//   - resident memory per lift: a console with 20,000 lifts against one with a single lift
//     (the bare frame), after a cold start (no structure cache) and a warm one; target at
//     most 2 KB per lift; beside it where the memory goes: the heap in use, taken apart by
//     freeing the structure document (parked by then, as the console parks it when idle),
//     then the windows, then the session with its model, and the heap freed but still
//     resident;
//   - CPU while idle and while the mouse moves over the status window (100 moves a second),
//     of the whole process and of the window thread; targets under 1% and under 10% of one
//     core, with the figures of a 60-lift console beside them.
// Needs an X display (Xvfb). This file also holds the program's main(): a child started
// with ZANDOR_BENCH_ROLE runs that role instead of the benchmarks.
#include "BenchConsole.h"

#include "cmodel/CloudStrPult.h"
#include "frame/ConsoleWindows.h"
#include "frame/ZandorFrame.h"
#include "session/ConsoleCore.h"
#include "ui/MessageBox.h"
#include "views/StatusWnd.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the running console", "the same console with a single lift (the bare frame)"), true);

using namespace zbench;

StatusWnd* FindView(wxWindow* w)
{
    if (auto* v = dynamic_cast<StatusWnd*>(w))
        return v;
    for (wxWindow* c : w->GetChildren())
        if (StatusWnd* v = FindView(c))
            return v;
    return nullptr;
}

struct Load
{
    double process = 0, window = 0;  // percent of one core
};

// Runs the console's event loop for `seconds`; with `mouse` the pointer crosses the status
// window in 10 ms steps meanwhile.
Load RunLoop(double seconds, StatusWnd* mouse)
{
    wxGUIEventLoop loop;
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    wxTimer move;
    wxUIActionSimulator sim;
    int step = 0;
    if (mouse != nullptr)
    {
        const wxRect area = mouse->GetScreenRect();
        move.Bind(wxEVT_TIMER, [&, area](wxTimerEvent&) {
            const int n = 200;
            const int i = step++ % (2 * n);
            const int k = i < n ? i : 2 * n - i;
            sim.MouseMove(area.x + 5 + (area.width - 10) * k / n, area.y + 5 + (area.height - 10) * ((k * 7) % n) / n);
        });
        move.Start(10);
    }
    stop.StartOnce(static_cast<int>(seconds * 1000));
    const auto w0 = std::chrono::steady_clock::now();
    const double p0 = ProcessCpu(), t0 = ThreadCpu();
    loop.Run();
    const double p1 = ProcessCpu(), t1 = ThreadCpu();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    move.Stop();
    return {100 * (p1 - p0) / wall, 100 * (t1 - t0) / wall};
}

// The console in a child: connects, shows its frame, lets the first paints and the status
// fetch settle, then reports its resident memory and, when asked, its CPU load.
int ConsoleRole()
{
    if (!StartToolkit())
    {
        std::printf("error=no display\nend\n");
        return 1;
    }
    const bool cold = std::getenv("ZANDOR_BENCH_COLD") != nullptr;
    const char* cpu = std::getenv("ZANDOR_BENCH_CPU");
    // No box waits for a person here: a failure is reported with the box's text.
    TavrMessageBoxScript boxes;
    WindowConsole c;
    std::string error;
    if (!c.Connect(cold, error))
    {
        std::printf("error=%s: %s\nend\n", error.c_str(), boxes.LastText().utf8_string().c_str());
        return 1;
    }
    RunLoop(3, nullptr);
    std::printf("rss_kib=%ld\n", ResidentKiB());
    if (CCloud* model = c.core->Model())
        std::printf("parked=%d\nparked_bytes=%zu\n", model->XMLParked() ? 1 : 0, model->XMLParkedSize());
    const struct mallinfo2 heap = mallinfo2();
    std::printf("heap_used=%zu\nheap_free=%zu\n", heap.uordblks, heap.fordblks);
    if (cpu != nullptr)
    {
        const double seconds = std::atof(cpu);
        const Load idle = RunLoop(seconds, nullptr);
        StatusWnd* view = c.Frame() != nullptr ? FindView(c.Frame()) : nullptr;
        const Load mouse = RunLoop(seconds, view);
        std::printf("idle_process=%.2f\nidle_window=%.2f\nmouse_process=%.2f\nmouse_window=%.2f\nview=%d\n",
                    idle.process, idle.window, mouse.process, mouse.window, view != nullptr ? 1 : 0);
    }
    if (std::getenv("ZANDOR_BENCH_PARTS") != nullptr)
    {
        // The heap each part holds: what freeing it gives back.
        auto used = [] { return static_cast<long long>(mallinfo2().uordblks); };
        const long long all = used();
        if (CCloud* model = c.core->Model())
        {
            model->Lock();
            model->XMLRelease();
            model->Unlock();
        }
        const long long noDocument = used();
        c.windows->Stop();
        if (c.Frame() != nullptr)
            c.Frame()->Destroy();
        Settle();
        c.windows.reset();
        Settle();
        const long long noWindows = used();
        c.core->Exit();
        CModelHost::Set(nullptr);
        c.core.reset();
        const long long noSession = used();
        std::printf("part_document=%lld\npart_windows=%lld\npart_session=%lld\npart_rest=%lld\n", all - noDocument,
                    noDocument - noWindows, noWindows - noSession, noSession);
    }
    std::printf("end\n");
    std::fflush(stdout);
    return 0;
}

const bool g_ConsoleRole = RegisterRole("console", &ConsoleRole);

std::map<std::string, std::string> RunConsole(bool cold, double cpuSeconds, bool parts = true)
{
    std::vector<std::string> env;
    if (parts)
        env.push_back("ZANDOR_BENCH_PARTS=1");
    if (cold)
        env.push_back("ZANDOR_BENCH_COLD=1");
    if (cpuSeconds > 0)
        env.push_back("ZANDOR_BENCH_CPU=" + std::to_string(cpuSeconds));
    Child child("console", env);
    auto r = child.Result();
    child.Finish();
    return r;
}

void ConsoleMemoryAndCpu(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no X display");
        return;
    }
    MakeHome();
    const double seconds = 10;
    for (auto _ : state)
    {
        Server bare("gen teams=1 rooms=1 streets=1 houses=1 lifts=1");
        Server small("gen teams=1 rooms=2 streets=6 houses=20 lifts=60");
        Server big("gen teams=1 rooms=10 streets=200 houses=1000 lifts=20000");
        if (!bare.Ok() || !small.Ok() || !big.Ok())
        {
            state.SkipWithError("the stand-in server did not start");
            return;
        }
        WriteList(small);
        auto smallWarm = (RunConsole(true, 0, false), RunConsole(false, seconds, false));

        // Rounds in turn: the bare frame and the large console, cold and warm; every verdict
        // is said of the rounds' median, with its spread.
        const int rounds = benchpairs::PairsWanted();
        const double lifts = big.lifts;
        std::map<std::string, std::string> bareCold, bareWarm, bigCold, bigWarm;
        std::vector<double> perCold, perWarm, idle, mouse;
        for (int i = 0; i < rounds; ++i)
        {
            WriteList(bare);
            bareCold = RunConsole(true, 0);
            bareWarm = RunConsole(false, 0);
            WriteList(big);
            bigCold = RunConsole(true, 0);
            bigWarm = RunConsole(false, seconds);
            for (auto* r : {&bareCold, &bareWarm, &smallWarm, &bigCold, &bigWarm})
                if (r->count("error") != 0)
                    std::printf("console error: %s\n", (*r)["error"].c_str());
            perCold.push_back((Num(bigCold, "rss_kib") - Num(bareCold, "rss_kib")) * 1024 / lifts);
            perWarm.push_back((Num(bigWarm, "rss_kib") - Num(bareWarm, "rss_kib")) * 1024 / lifts);
            idle.push_back(Num(bigWarm, "idle_process"));
            mouse.push_back(Num(bigWarm, "mouse_process"));
        }
        using benchpairs::VerdictOf;
        state.counters["bytes_per_lift_cold"] = Median(perCold);
        state.counters["bytes_per_lift_warm"] = Median(perWarm);
        std::printf("\nConsole with %d lifts, %d rounds in turn (%s), resident memory above the bare frame (%.0f KiB "
                    "cold, %.0f KiB warm):\n",
                    big.lifts, rounds, benchpairs::Load().c_str(), Num(bareCold, "rss_kib"), Num(bareWarm, "rss_kib"));
        std::printf("  cold start: %.0f KiB, bytes per lift %s\n", Num(bigCold, "rss_kib"),
                    VerdictOf(perCold, 2048, "%.0f").c_str());
        std::printf("  warm start: %.0f KiB, bytes per lift %s\n", Num(bigWarm, "rss_kib"),
                    VerdictOf(perWarm, 2048, "%.0f").c_str());
        // Bytes per lift above the bare frame's of the same start (the last round's).
        auto per = [&](std::map<std::string, std::string>& big, std::map<std::string, std::string>& bare, const char* key) {
            return (Num(big, key) - Num(bare, key)) / lifts;
        };
        std::printf("  the structure document is %s (%.0f / %.0f bytes per lift of compressed text, cold / warm)\n",
                    Num(bigCold, "parked") == 1 && Num(bigWarm, "parked") == 1 ? "parked" : "NOT PARKED",
                    Num(bigCold, "parked_bytes") / lifts, Num(bigWarm, "parked_bytes") / lifts);
        std::printf("  where it goes, bytes per lift (cold / warm, the last round):\n");
        for (const char* key : {"heap_used", "part_document", "part_session", "part_windows", "part_rest", "heap_free"})
            std::printf("    %-14s %6.0f / %6.0f\n", key, per(bigCold, bareCold, key), per(bigWarm, bareWarm, key));
        std::printf("    (heap_used is the sum of the parts: the structure document, the session with its model,\n"
                    "     the windows, the rest; heap_free is freed heap the allocator keeps in its arenas,\n"
                    "     resident only where not yet given back)\n");
        std::printf("Console CPU, percent of one core over %.0f s (process):\n", seconds);
        std::printf("  %d lifts, idle: %s\n", big.lifts, VerdictOf(idle, 1).c_str());
        std::printf("  %d lifts, mouse moving over the status window: %s\n", big.lifts, VerdictOf(mouse, 10).c_str());
        std::printf("  60 lifts, idle: %.2f / %.2f; mouse moving: %.2f / %.2f (process / window thread, for "
                    "reference)\n",
                    Num(smallWarm, "idle_process"), Num(smallWarm, "idle_window"), Num(smallWarm, "mouse_process"),
                    Num(smallWarm, "mouse_window"));
        if (Num(bigWarm, "view") != 1)
            std::printf("  (the status window was not found: the mouse did not move over it)\n");
        state.counters["idle_cpu_pct"] = Median(idle);
        state.counters["mouse_cpu_pct"] = Median(mouse);
    }
}
BENCHMARK(ConsoleMemoryAndCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    if (const char* role = std::getenv("ZANDOR_BENCH_ROLE"))
        return zbench::RunRole(role);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
