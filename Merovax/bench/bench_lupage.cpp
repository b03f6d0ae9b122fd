// The lift-unit page with 20,000 units: filling the list from the unit array, and one
// re-sort by the note column (the sort plus the list control's refresh), against std::sort
// of the same keys plus the refresh alone. Needs an X display (the list is a real control).

#include "documents/ConfigDomain.h"
#include "strings/LURes.h"
#include "shell/MerovaxApp.h"
#include "strings/MerovaxRes.h"
#include "pages/PanelLU.h"

#include "base/AppStart.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/init.h>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the lift-unit page", "std::sort of the same keys plus the list control's refresh alone"), true);

constexpr int kUnits = 20000;

// Built once through Fix() and shared by the benchmarks below, so they all work on the same list
// and the same units.
struct LUFixture
{
    LUFixture()
    {
        // A fixture elsewhere in the program may have started wxWidgets already. Then only the
        // steps after this block run, because wxEntryStart must not create a second application
        // object.
        if (wxTheApp == nullptr)
        {
            char tmpl[] = "/tmp/tavr-merovax-bench-lu.XXXXXX";
            // mkdtemp writes the directory's name over the X's, so tmpl has to be a writable
            // array. HOME is switched before wxEntryStart, so paths looked up through it during
            // start-up already lead to the new directory.
            home = ::mkdtemp(tmpl);
            ::setenv("HOME", home.c_str(), 1);
            // Static, because the toolkit may look at the argument array after this constructor
            // has returned.
            static char arg0[] = "bench";
            static char* argv[] = {arg0, nullptr};
            int argc = 1;
            if (!wxEntryStart(argc, argv))
                std::abort();
            CAppStart::FillLibTables();
            Merovax_rc();
            MerovaxENU_rc();
        }
        // Outside the block above, so this page's strings are loaded whoever started the toolkit.
        MerovaxLU_rc();
        MerovaxApp& app = wxGetApp();
        app.m_Domain = std::make_unique<CConfigDomain>();
        app.m_Units7 = std::make_unique<Unit7Array>();
        // The seed is fixed and the standard defines the generator's sequence, so each run sorts
        // the same units.
        std::mt19937 random(7);
        for (int i = 0; i < kUnits; ++i)
        {
            auto* u = new Unit7();
            u->Ident.SetNode(1000 + static_cast<int>(random() % 9000000));
            // The note is the sort key. Its number is drawn at random, so array order is not note
            // order; unit 9, for example, ends in "lift 2" (9 % 7).
            u->Note = DBString(("House " + std::to_string(random() % 100000) + ", lift " + std::to_string(i % 7)).c_str());
            u->TypDev = 14;
            // The low byte stays 72 and the next byte varies from 0 to 19: a draw of 3 gives 72 |
            // 768 = 840.
            u->VersSoft = 72 | static_cast<int>((random() % 20) << 8);
            u->Flags = static_cast<int>(random() % 16);
            u->IPAddr = static_cast<int>(random());
            u->UDPPort = 48000 + static_cast<int>(random() % 1000);
            app.m_Units7->push_back(u);
        }
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 800));
        list = new LUList(frame);
        list->Init();
        frame->Show();
    }
    std::string home;
    wxFrame* frame = nullptr;
    LUList* list = nullptr;
};

LUFixture& Fix()
{
    // Constructed on the first call, not during static initialisation, so the display is not
    // needed until a benchmark that uses it runs.
    static LUFixture f;
    return f;
}

double Seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double FillOnce()
{
    // Fetched before the clock starts, so a first call does not time the fixture's construction.
    LUFixture& f = Fix();
    const auto t0 = std::chrono::steady_clock::now();
    f.list->ReInit();
    // Update() paints the invalidated area at once. No event loop runs here, so without it the
    // painting would be left out of the figure.
    f.list->Update();
    return Seconds(t0);
}

double ResortOnce()
{
    LUFixture& f = Fix();
    // Refilling comes before the clock starts, so the returned time holds only the sort and the
    // repaint.
    f.list->ReInit();
    const auto t0 = std::chrono::steady_clock::now();
    // Column 1 must stay the index that KeysOnce reads from Texts(), or the two sorts would
    // compare different keys.
    f.list->SortRows(1);
    f.list->Update();
    return Seconds(t0);
}

// std::sort of the same note texts the list compares.
double KeysOnce()
{
    // The keys are collected anew on each call and before the clock starts, so std::sort gets them
    // in array order, not already sorted by the call before.
    std::vector<wxString> keys;
    keys.reserve(kUnits);
    for (const Unit7* u : *wxGetApp().m_Units7)
        keys.push_back(Fix().list->Texts(u)[1]);
    const auto t0 = std::chrono::steady_clock::now();
    std::sort(keys.begin(), keys.end());
    return Seconds(t0);
}

// The list control's refresh of every row alone.
double RefreshOnce()
{
    LUFixture& f = Fix();
    const auto t0 = std::chrono::steady_clock::now();
    // Both bounds are inclusive, hence the - 1: with 20,000 rows the last index is 19,999.
    f.list->RefreshItems(0, f.list->GetItemCount() - 1);
    f.list->Update();
    return Seconds(t0);
}

void BM_FillUnitList(benchmark::State& state)
{
    Fix();
    for (auto _ : state)
        benchmark::DoNotOptimize(FillOnce());
    state.counters["rows"] = static_cast<double>(Fix().list->GetItemCount());
}
BENCHMARK(BM_FillUnitList)->Unit(benchmark::kMillisecond);

void BM_ResortUnitList(benchmark::State& state)
{
    // Set-up is done here, ahead of the loop, because the library times everything inside it. Its
    // time per iteration therefore also spans the refill in ResortOnce, which the returned value
    // leaves out.
    Fix();
    for (auto _ : state)
        benchmark::DoNotOptimize(ResortOnce());
}
BENCHMARK(BM_ResortUnitList)->Unit(benchmark::kMillisecond);

// The figures the target is stated in: best-of-N fill, re-sort and bare key sort.
void BM_ResortVersusKeySort(benchmark::State& state)
{
    Fix();
    // Start values in seconds, far above a real measurement, so the first round replaces them.
    double fill = 1e9, resort = 1e9, keys = 1e9, refresh = 1e9;
    for (auto _ : state)
    {
        // The smallest of five rounds is kept, since other load on the machine can only lengthen a
        // run.
        for (int i = 0; i < 5; ++i)
        {
            fill = std::min(fill, FillOnce());
            resort = std::min(resort, ResortOnce());
            keys = std::min(keys, KeysOnce());
            refresh = std::min(refresh, RefreshOnce());
        }
    }
    state.counters["fill_ms"] = fill * 1000;
    state.counters["resort_ms"] = resort * 1000;
    state.counters["keysort_ms"] = keys * 1000;
    state.counters["refresh_ms"] = refresh * 1000;
    // The ratio sets the whole re-sort against its two bare parts: 60 ms over 20 ms of sorting
    // plus 20 ms of refresh prints 1.50.
    std::printf("unit list of %d units: fill %.1f ms; re-sort by note %.1f ms; std::sort of the keys %.1f ms plus "
                "the list's refresh %.1f ms; ratio %.2f (target 2)\n",
                kUnits, fill * 1000, resort * 1000, keys * 1000, refresh * 1000, resort / (keys + refresh));
}
// One iteration is fixed because the body does its own repeating. Left to choose a count, the
// library could call the function several times and print the line each time.
BENCHMARK(BM_ResortVersusKeySort)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
