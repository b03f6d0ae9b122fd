// Building the driver page's device tree for a bus network of 64 subnets of 32 units of 16
// slots (35,000 items), against libxml2 parsing the structure document alone, and the
// structure's own loading. Needs an X display (the tree is a real control).

#include "network/DispCfg.h"
#include "shell/MerovaxApp.h"
#include "strings/MerovaxRes.h"
#include "network/TreeDev.h"

#include "base/AppStart.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/init.h>

// Registers MerovaxApp as the class wxEntryStart creates and defines wxGetApp(), but writes no
// main(), so the toolkit starts only when a fixture asks for it.
wxIMPLEMENT_APP_NO_MAIN(MerovaxApp);

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the driver page tree", "libxml2 parsing the structure document alone"), true);

const std::string& Doc()
{
    // Built once and then reused, so the bare parse and the structure's loading read the same
    // bytes. It holds 64 Pult, 2048 Um and 32,768 Slot elements, 34,880 in all below the Disp
    // root.
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Disp Number=\"1\" Name=\"Zevr\">";
        char buf[256];
        const int types[] = {1, 22, 13, 1};
        for (int p = 1; p <= 64; ++p)
        {
            std::snprintf(buf, sizeof buf, "<Pult Number=\"%d\" Name=\"Subnet %02d\" IntervTstR=\"30\">", p, p);
            s += buf;
            for (int u = 0; u < 32; ++u)
            {
                std::snprintf(buf, sizeof buf, "<Um Number=\"%d\" Note=\"House %d\">", u, u);
                s += buf;
                for (int n = 0; n < 16; ++n)
                {
                    // Types rotate with the unit, so neighbouring units differ: unit 1, slot 3
                    // takes types[0], which is 1. Slot 8 of unit 0 is the exception with type 4,
                    // once in each Pult.
                    const int t = u == 0 && n == 8 ? 4 : types[(u + n) % 4];
                    std::snprintf(buf, sizeof buf, "<Slot Number=\"%d\" TypSlot=\"%d\"/>", n, t);
                    s += buf;
                }
                s += "</Um>";
            }
            s += "</Pult>";
        }
        s += "</Disp>\n";
        return s;
    }();
    return text;
}

// The tree's page: a save's outcome is not timed here.
struct NoPage final : CTreeDevHost
{
    void TakeServers(const std::string&, const std::string&, bool) override {}
};

struct Fixture
{
    Fixture()
    {
        char tmpl[] = "/tmp/tavr-merovax-bench-tree.XXXXXX";
        // mkdtemp fills in the X's in place, and HOME must point to the new directory before the
        // toolkit starts.
        home = ::mkdtemp(tmpl);
        ::setenv("HOME", home.c_str(), 1);
        // Static storage keeps the arguments valid after the constructor returns; the array ends
        // in a null pointer as main's does.
        static char arg0[] = "bench";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        if (!wxEntryStart(argc, argv))
            std::abort();
        CAppStart::FillLibTables();
        Merovax_rc();
        MerovaxENU_rc();
        // The application's structure has to exist before it is dereferenced below; the document
        // is loaded into this same object.
        wxGetApp().m_DispCfg = std::make_unique<CDispCfg>();
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
        tree = new CTreeDev(frame, page);
        tree->Init();
        frame->Show();
        CDispCfg& d = *wxGetApp().m_DispCfg;
        // Keep these calls and their order the same as in LoadOnce, so that the structure the tree
        // shows is loaded by the very steps timed there. AddParam runs twice, before XMLPostLoad
        // and again after SetLink.
        d.XMLLoadStr(Doc().c_str());
        d.AddParam(false);
        d.XMLPostLoad();
        d.SetLink();
        d.AddParam(false);
    }
    std::string home;
    NoPage page;
    wxFrame* frame = nullptr;
    CTreeDev* tree = nullptr;
};

Fixture& Fix()
{
    // The first call starts the toolkit and loads the structure; later calls return the same
    // object.
    static Fixture f;
    return f;
}

double Seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double ParseOnce()
{
    // Taken before the clock starts, so generating the text is not counted as parsing.
    const std::string& s = Doc();
    const auto t0 = std::chrono::steady_clock::now();
    xmlDoc* d = xmlReadMemory(s.data(), static_cast<int>(s.size()), nullptr, nullptr, XML_PARSE_OLD10);
    // Read before xmlFreeDoc, so the returned time covers building the libxml2 document but not
    // releasing it.
    const double t = Seconds(t0);
    xmlFreeDoc(d);
    return t;
}

double LoadOnce()
{
    // A fresh structure for each call, separate from the application's, so the one behind the tree
    // is untouched. It is constructed before the clock starts and destroyed after the time is
    // taken.
    CDispCfg d;
    const auto t0 = std::chrono::steady_clock::now();
    d.XMLLoadStr(Doc().c_str());
    d.AddParam(false);
    d.XMLPostLoad();
    d.SetLink();
    d.AddParam(false);
    return Seconds(t0);
}

double TreeOnce()
{
    Fixture& f = Fix();
    const auto t0 = std::chrono::steady_clock::now();
    // Only the rebuilding of the items is timed; no Update() follows to force a repaint, and the
    // structure was loaded beforehand by the fixture.
    f.tree->ReInsertTree(nullptr);
    return Seconds(t0);
}

void BM_LibxmlParseOnly(benchmark::State& state)
{
    // The library's own time spans the whole call, freeing included. The narrower value ParseOnce
    // returns counts only in BM_TreeVersusParse; here DoNotOptimize just keeps it from being
    // discarded.
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseOnce());
}
BENCHMARK(BM_LibxmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_LoadStructure(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadOnce());
}
BENCHMARK(BM_LoadStructure)->Unit(benchmark::kMillisecond);

void BM_BuildDeviceTree(benchmark::State& state)
{
    // Makes the fixture outside the timed loop, or the first iteration would include starting the
    // toolkit and loading the structure.
    Fix();
    for (auto _ : state)
        benchmark::DoNotOptimize(TreeOnce());
    state.counters["items"] = static_cast<double>(Fix().tree->GetCount());
}
BENCHMARK(BM_BuildDeviceTree)->Unit(benchmark::kMillisecond);

// The figure the target is stated in: best-of-N tree building over best-of-N parse.
void BM_TreeVersusParse(benchmark::State& state)
{
    Fix();
    double parse = 1e9, tree = 1e9;
    for (auto _ : state)
    {
        // All parses run before the first tree build, so the two kinds of work do not alternate,
        // and the best of five is kept for each.
        for (int i = 0; i < 5; ++i)
            parse = std::min(parse, ParseOnce());
        for (int i = 0; i < 5; ++i)
            tree = std::min(tree, TreeOnce());
    }
    state.counters["parse_ms"] = parse * 1000;
    state.counters["tree_ms"] = tree * 1000;
    // Both values are still in seconds, so the ratio needs no scaling: a 90 ms tree over a 30 ms
    // parse gives 3.
    state.counters["ratio"] = tree / parse;
    std::printf("device tree of %u items: %.1f ms; document parse: %.1f ms; ratio %.2f (target 3)\n",
                static_cast<unsigned>(Fix().tree->GetCount()), tree * 1000, parse * 1000, tree / parse);
}
// A single iteration already holds five runs of each kind, and fixing it keeps the summary from
// being printed for trial runs.
BENCHMARK(BM_TreeVersusParse)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
