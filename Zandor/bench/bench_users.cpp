// The users window over a team of 2,000 users (every tenth an heir, chains three deep) and
// 10,000 lifts in 32 lift groups: opening the window as a user sees it (built, shown and
// painted until the X server has drawn it), beside building it alone; and
// recomputing one heir's effective rights (its masks with its prototypes', then the rights
// the rule gives it on every lift), also with the tree of the lifts it reaches as the
// "Available lifts" window builds it. Needs an X display (Xvfb).
#include "cmodel/AccessRule.h"
#include "cmodel/CloudStrPult.h"
#include "users/TreeUsers.h"
#include "users/UserStruct.h"
#include "users/UsersHost.h"

#include "BenchConsole.h"
#include "BenchToolkit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gdk/gdk.h>
#include <glib.h>
#include <wx/app.h>
#include <wx/init.h>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the users window", "building the same window alone, without showing it"), true);

using zandorbench::StartToolkit;

constexpr int s_Users = 2000;
constexpr int s_Lifts = 10000;

std::string Structure()
{
    std::string s = "<PULT Name=\"Bench\" IdDB=\"1\"><DISP Name=\"Room\" IdDB=\"2\" TypViewLift=\"6\">";
    char buf[256];
    int id = 1000;
    // 100 streets of 10 houses of 10 lifts; lift k in groups k % 32 + 1 and (k / 32) % 32 + 1.
    for (int st = 0; st < 100; ++st)
    {
        std::snprintf(buf, sizeof buf, "<STREET Name=\"Street %d\" IdDB=\"%d\">", st, 10 + st);
        s += buf;
        for (int h = 0; h < 10; ++h)
        {
            std::snprintf(buf, sizeof buf, "<HOME Name=\"%d\" IdDB=\"%d\">", h + 1, 100000 + st * 100 + h);
            s += buf;
            for (int l = 0; l < 10; ++l, ++id)
            {
                const unsigned access = rights::GroupBit(id % 32 + 1) | rights::GroupBit((id / 32) % 32 + 1);
                std::snprintf(buf, sizeof buf, "<LIFT Name=\"%d\" ID=\"%d\" IdDB=\"%d\" Access=\"%d\"/>", l + 1, id, id,
                              static_cast<int>(access));
                s += buf;
            }
            s += "</HOME>";
        }
        s += "</STREET>";
    }
    s += "</DISP><TabUserDisp>";
    for (int u = 0; u < s_Users; ++u)
    {
        // Every user reaches four groups with a few rights; every tenth is the heir of the
        // user ten before it, so chains run up to three deep.
        std::string access;
        for (int t = 0; t < 23; ++t)
        {
            const unsigned m = t == 0 ? (rights::GroupBit(u % 32 + 1) | rights::GroupBit((u * 7) % 32 + 1) |
                                         rights::GroupBit((u * 13) % 32 + 1) | rights::GroupBit((u * 5) % 32 + 1))
                                      : (t % 5 == u % 5 ? rights::GroupBit(u % 32 + 1) : 0u);
            access += (t ? "," : "") + std::to_string(static_cast<int>(m));
        }
        const int src = u % 10 == 9 && (u / 10) % 3 != 0 ? 500000 + u - 10 : 0;
        std::snprintf(buf, sizeof buf, "<User IdDB=\"%d\" IdDBSrc=\"%d\" Name=\"user%04d\" Access=\"", 500000 + u,
                      src, u);
        s += buf;
        s += access + "\"/>";
    }
    s += "</TabUserDisp><TabGroupDisp>";
    for (int n = 1; n <= 32; ++n)
    {
        std::snprintf(buf, sizeof buf, "<Group IdDB=\"%d\" Number=\"%d\" Name=\"Group %d\"/>", 9000 + n, n, n);
        s += buf;
    }
    s += "</TabGroupDisp></PULT>";
    return s;
}

class BenchHost : public users::CUsersHost
{
public:
    CTeam* team = nullptr;
    CTeam* Team() override { return team; }
    int Mode() override { return 3; }
    int TypServer() override { return 1; }
    bool IsAdmin() override { return true; }
};

struct Scene
{
    std::unique_ptr<CCloud> root;
    BenchHost host;
    TAVRCloud::CUserTeam* heir = nullptr;

    Scene()
    {
        root = std::make_unique<CCloud>();
        root->XMLLoadDispStructStr(Structure());
        root->m_team->SetStruct();
        host.team = root->m_team;
        // The deepest heir: the last user whose number ends in 9 with two prototypes above.
        for (size_t i = 0; i < root->m_team->m_TabUser.Count(); ++i)
            if (root->m_team->m_TabUser.User(i)->LevelInherit() >= 2)
                heir = root->m_team->m_TabUser.User(i);
    }
};

Scene* TheScene()
{
    static std::unique_ptr<Scene> scene;
    if (!scene)
        scene = std::make_unique<Scene>();
    return scene.get();
}

// Milliseconds per opening, wall and window thread, of the last run of each form.
struct OpenTimings
{
    double shownMs = -1, shownCpuMs = -1, builtMs = -1;
    ~OpenTimings()
    {
        if (shownMs < 0)
            return;
        std::printf("\nUsers window, %d users and %d lifts: built, shown and painted %.1f ms wall, %.1f ms of the "
                    "window thread; built without showing (reference) %.1f ms\n",
                    s_Users, s_Lifts, shownMs, shownCpuMs, builtMs);
    }
} g_OpenTimings;

// Shows the window and returns once the toolkit has painted it and the X server has drawn
// what it was told; false if no paint came within five seconds.
bool ShowAndPaint(wxWindow* window)
{
    bool painted = false;
    auto onPaint = [&painted](wxPaintEvent& e) {
        painted = true;
        e.Skip();
    };
    window->Bind(wxEVT_PAINT, onPaint);
    window->Show();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!painted && std::chrono::steady_clock::now() < deadline)
    {
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(100);
    }
    window->Unbind(wxEVT_PAINT, onPaint);
    // The rest of the frame (the tree draws in the same pass) and the X server's drawing.
    window->Update();
    gdk_display_sync(gdk_display_get_default());
    return painted;
}

template <class F>
void TimeOpenings(benchmark::State& state, double& wallMs, double* cpuMs, F&& open)
{
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const double c0 = zbench::ThreadCpu();
    for (auto _ : state)
        if (!open())
        {
            state.SkipWithError("the window was not painted");
            return;
        }
    const double n = static_cast<double>(state.iterations());
    wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / n;
    if (cpuMs != nullptr)
    {
        *cpuMs = (zbench::ThreadCpu() - c0) * 1e3 / n;
        state.counters["thread_cpu_ms"] = *cpuMs;
    }
    state.counters["users"] = s_Users;
    state.counters["lifts"] = s_Lifts;
}

// The window as the console opens it: built, shown and painted, then closed.
void BM_UsersWindowShownAndPainted(benchmark::State& state)
{
    if (!StartToolkit())
    {
        state.SkipWithError("no X display");
        return;
    }
    Scene* s = TheScene();
    TimeOpenings(state, g_OpenTimings.shownMs, &g_OpenTimings.shownCpuMs, [s] {
        auto* window = new users::DialTreeUsers(nullptr, s->host);
        const bool painted = ShowAndPaint(window);
        benchmark::DoNotOptimize(window->Tree()->GetCount());
        window->Hide();
        delete window;
        zbench::Settle();
        return painted;
    });
}
BENCHMARK(BM_UsersWindowShownAndPainted)->Unit(benchmark::kMillisecond);

// The reference: the same window built (its whole tree) and closed without being shown.
void BM_UsersWindowBuiltOnly(benchmark::State& state)
{
    if (!StartToolkit())
    {
        state.SkipWithError("no X display");
        return;
    }
    Scene* s = TheScene();
    TimeOpenings(state, g_OpenTimings.builtMs, nullptr, [s] {
        auto* window = new users::DialTreeUsers(nullptr, s->host);
        benchmark::DoNotOptimize(window->Tree()->GetCount());
        delete window;
        return true;
    });
}
BENCHMARK(BM_UsersWindowBuiltOnly)->Unit(benchmark::kMillisecond);

void BM_OneUsersEffectiveRights(benchmark::State& state)
{
    Scene* s = TheScene();
    if (s->heir == nullptr)
    {
        state.SkipWithError("no heir");
        return;
    }
    CTeam* team = s->root->m_team;
    int reached = 0;
    for (auto _ : state)
    {
        unsigned masks[23];
        users::ChainMasks(*s->heir, masks);
        reached = 0;
        for (TAVRCloud::CLiftB* lift : team->m_LiftList)
            reached += rights::Granted(masks, static_cast<unsigned>(lift->m_Access)) != 0;
        benchmark::DoNotOptimize(reached);
    }
    state.counters["lifts_reached"] = reached;
    state.counters["chain"] = s->heir->LevelInherit();
}
BENCHMARK(BM_OneUsersEffectiveRights)->Unit(benchmark::kMicrosecond);

void BM_OneUsersLiftTree(benchmark::State& state)
{
    if (!StartToolkit())
    {
        state.SkipWithError("no X display");
        return;
    }
    Scene* s = TheScene();
    bool chosen[23] = {true};
    for (auto _ : state)
    {
        auto* dialog = new users::CUserStruct(s->root->m_team, s->heir, users::reachAll, chosen, nullptr);
        benchmark::DoNotOptimize(dialog->Tree()->GetCount());
        delete dialog;
    }
}
BENCHMARK(BM_OneUsersLiftTree)->Unit(benchmark::kMillisecond);

}  // namespace
