// The structure tree over 10,000 lifts (10 control rooms, 100 streets, 2,000 houses): the
// model load of the structure, the tree built from it (items, labels, pictures, sorting and
// the model's lists put into the tree's order), and one structure edit applied to it (a
// house inserted through its editor, with its item, its element and the model re-sorted
// by the tree). The tree build's counter "vs_load" is its time over the model load's.
// Needs an X display (Xvfb).
#include "StructGen.h"

#include "cmodel/CloudStrPult.h"
#include "tree/EditNode.h"
#include "tree/TreeDialogs.h"
#include "tree/TreeHost.h"
#include "tree/TreeStruct.h"
#include "ui/MessageBox.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/textctrl.h>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the structure tree", "the model's own load of the same structure (the tree build's vs_load)"), true);

class TreeBenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

bool StartTreeToolkit()
{
    static bool started = false;
    if (started || wxTheApp != nullptr)
        return started = true;
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    static char arg0[] = "Zandor_bench";
    static char* argv[] = {arg0, nullptr};
    wxApp::SetInstance(new TreeBenchApp);
    int argc = 1;
    started = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    return started;
}

const std::string& Structure10000()
{
    static const std::string text = [] {
        CGenSpec spec;
        spec.m_Rooms = 10;
        spec.m_Streets = 100;
        spec.m_Houses = 2000;
        spec.m_Lifts = 10000;
        CGenResult r;
        std::string error;
        GenerateStructure(spec, {}, r, error);
        return r.m_Text;
    }();
    return text;
}

std::unique_ptr<CCloud> LoadModel()
{
    auto root = std::make_unique<CCloud>();
    root->XMLLoadDispStructStr(Structure10000());
    root->m_team->SetStruct();
    return root;
}

double LoadSeconds()
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
    {
        const auto t0 = std::chrono::steady_clock::now();
        auto root = LoadModel();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// What the tree asks of the console, answered without a frame.
class BenchTreeHost final : public ITreeHost
{
public:
    explicit BenchTreeHost(CTeam* team) : m_Team(team) {}
    CTeam* Team() override { return m_Team; }
    int Mode() override { return 3; }
    bool GroupsPermitted() override { return false; }
    bool IsCustom() override { return false; }
    void ReDraw() override {}
    void ReInsertDoc() override
    {
        if (tree != nullptr)
            tree->LoadTreeOrder();
    }
    void DrawBookMark(bool) override {}
    void SetFrameTitle(const wxString&) override {}
    void SetViewCurLift(CLift*) override {}
    void ForgetNode(TAVRCloud::CNodeB*) override {}
    void RebuildFrame() override {}
    void QueueRedraw() override {}
    bool PlaceInGroup(CLift*, CHome*, CStreet*) override { return false; }
    void RefreshGroupView() override {}
    void DialDrivLift(CLift*) override {}
    void LiftCommand(wxWindow*, CLift*, int) override {}
    void PopupLiftWorkMenu(CLift*, wxWindow*) override {}
    void ViewDinamic(CLift*) override {}
    void WaitBetweenStarts(int) override {}
    void ShowOnMap(double, double) override {}
    void PutLogMes(int, int, int, int, const DBString&) override {}

    TreeStruct* tree = nullptr;

private:
    CTeam* m_Team;
};

}  // namespace

static void BM_ModelLoad10000(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto root = LoadModel();
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_ModelLoad10000)->Unit(benchmark::kMillisecond);

static void BM_TreeBuild10000(benchmark::State& state)
{
    if (!StartTreeToolkit())
    {
        state.SkipWithError("no display");
        return;
    }
    const double load = LoadSeconds();
    auto root = LoadModel();
    CCloud::s_Main = root.get();
    BenchTreeHost host(root->m_team);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    frame->Show();
    double built = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        auto* tree = new TreeStruct(frame, host);
        tree->Init();
        built += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(tree->GetCount());
        tree->Destroy();
    }
    state.counters["items"] = static_cast<double>(root->m_team->TotalLift() + 10 + 100 + 2000);
    state.counters["model_load_ms"] = load * 1000;
    state.counters["vs_load"] = built / static_cast<double>(state.iterations()) / load;
    frame->Destroy();
    CCloud::s_Main = nullptr;
}
BENCHMARK(BM_TreeBuild10000)->Unit(benchmark::kMillisecond);

static void BM_TreeInsertHouse10000(benchmark::State& state)
{
    if (!StartTreeToolkit())
    {
        state.SkipWithError("no display");
        return;
    }
    auto root = LoadModel();
    CCloud::s_Main = root.get();
    BenchTreeHost host(root->m_team);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    frame->Show();
    auto* tree = new TreeStruct(frame, host);
    host.tree = tree;
    tree->Init();
    CStreet* street = root->m_team->Punct(5)->Street(3);
    int n = 0;
    // The house editor is filled and closed as a person would; "Save ?" is answered Yes.
    SetDialogRunner([&n](wxDialog& d) {
        if (auto* e = dynamic_cast<CEditNode*>(&d))
            e->NameEntry()->SetValue(wxString::Format("bench %d", ++n));
        d.Close();
        return d.GetReturnCode();
    });
    for (auto _ : state)
    {
        TavrMessageBoxScript boxes({wxYES});
        tree->SetCurNode(street);
        wxCommandEvent insert(wxEVT_MENU, 30129);
        tree->ProcessWindowEvent(insert);
        state.PauseTiming();
        // Taken out again, so every round edits the same structure.
        CHome* made = static_cast<CHome*>(street->m_Child.back());
        boxes.Answer(wxYES);
        tree->SetCurNode(made);
        wxCommandEvent remove(wxEVT_MENU, 30137);
        tree->ProcessWindowEvent(remove);
        state.ResumeTiming();
    }
    SetDialogRunner(nullptr);
    frame->Destroy();
    CCloud::s_Main = nullptr;
}
BENCHMARK(BM_TreeInsertHouse10000)->Unit(benchmark::kMillisecond);
