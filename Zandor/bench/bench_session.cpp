// The console's connection core against the stand-in server with 5,000 lifts, the server
// running in a process of its own: the time from the connect to the model loaded and the
// lift states applied. (The event pump is measured with the main frame, in bench_views.)
#include "BenchConsole.h"

#include "ZandorPaths.h"
#include "connect/ConnectRules.h"
#include "session/ConsoleCore.h"
#include "support/TestHome.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the console session", "no second program, the figure is its own: the time from the connect to the model loaded and the states applied"), true);

struct Events : IConsoleEvents
{
    std::atomic<int> redraw{0};
    void PostClrConnect(int) override {}
    void PostRedraw() override { ++redraw; }
    void PostProgress(void*, long long) override {}
};

// One temporary HOME, one server in a process of its own and one connection list for the
// whole run.
struct World
{
    std::unique_ptr<zbench::Server> server;

    World()
    {
        zbench::MakeHome();
        server = std::make_unique<zbench::Server>("gen teams=1 rooms=10 streets=50 houses=1000 lifts=5000");
        if (server->Ok())
            zbench::WriteList(*server);
    }
    static World& Get()
    {
        static World w;
        return w;
    }
};

// A console connected to the bench server.
struct Console
{
    std::unique_ptr<CZandorCore> zc = std::make_unique<CZandorCore>();
    Events events;
    std::unique_ptr<CConsoleCore> core;

    Console()
    {
        tavrtest::ResetStringTables();
        const char* argv[] = {"Zandor"};
        zc->Start(1, argv, "C.UTF-8");
        core = std::make_unique<CConsoleCore>(*zc, &events);
        CModelHost::Set(core.get());
        CServerCFG* entry = zc->Connects->FindServer(0);
        entry->ConvertToIP();
        core->SetConnectRequest(ConnectPageRules::BuildRequest(*entry, 0, L"disp", L"Pass-12"));
    }
    ~Console()
    {
        core->Exit();
        CModelHost::Set(nullptr);
    }
};

double g_LoadMs = 0;

void BM_ConnectLoadAndStatus(benchmark::State& state)
{
    if (!World::Get().server->Ok())
    {
        state.SkipWithError("the stand-in server did not start");
        return;
    }
    for (auto _ : state)
    {
        Console c;
        std::filesystem::remove(c.core->NameFileStruct());
        auto t0 = std::chrono::steady_clock::now();
        if (!c.core->Connect(nullptr))
        {
            state.SkipWithError("connect failed");
            break;
        }
        while (c.events.redraw == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        g_LoadMs = s * 1000;
        benchmark::DoNotOptimize(c.core->Model()->m_team);
    }
}
BENCHMARK(BM_ConnectLoadAndStatus)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

struct Report
{
    ~Report()
    {
        if (g_LoadMs > 0)
            std::printf("session, 5000 lifts: first answer to model loaded and status applied %.1f ms\n", g_LoadMs);
    }
} g_Report;

}  // namespace
