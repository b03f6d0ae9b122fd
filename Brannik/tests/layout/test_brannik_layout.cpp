// The node tool's window in both languages, before a search and with the stand-in node's
// units in its tree, and the node panels it opens (every page of the Ethernet dialog): each
// fits the screen and every text is whole.
#include "BrannikApp.h"
#include "BrannikRes.h"
#include "MainFrame.h"
#include "MmiNode.h"
#include "ParamETH.h"
#include "PanelDrv.h"
#include "TreeDev.h"

#include "bus/Slot.h"
#include "bus/UM.h"

#include "layout/LayoutCheck.h"
#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/notebook.h>

#include <cstdlib>
#include <filesystem>

wxIMPLEMENT_APP_NO_MAIN(Application);

namespace {

[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new tooltest::ToolkitEnv);

class BrannikLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys(m_Home.Path());
        char tmpl[] = "/tmp/brannik-layout-XXXXXX";
        m_Dir = ::mkdtemp(tmpl);
        ::setenv("TAVR_SERIAL_DIR", m_Dir.c_str(), 1);
        m_Node = std::make_unique<CMmiNode>(m_Dir, "usb-STM32_node-if00");
        m_Node->m_Node.AddSlot(0, 1).m_TypDev = 1;
        m_Node->m_Node.AddSlot(0, 2).m_TypDev = 39;
        m_Node->m_Node.AddSlot(5, 3).m_TypDev = 5;
        m_Node->m_Node.AddSlot(12, 0).m_TypDev = 53;
        m_Node->m_Node.AddSlot(5, 4).m_TypDev = 44;  // a CEU
        m_Node->Start();
    }
    void TearDown() override
    {
        m_Node.reset();
        ::unsetenv("TAVR_SERIAL_DIR");
        std::filesystem::remove_all(m_Dir);
    }
    void Check(const std::string& shot)
    {
        tooltest::PumpFor(200);
        tavrlayout::LayoutShot(wxGetApp().Frame(), shot);
        const std::vector<std::string> problems = tavrlayout::CheckShownWindows();
        EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                      << tavrlayout::Describe(problems);
    }

    tavrtest::ScopedHome m_Home;
    TavrMessageBoxScript m_Boxes;
    std::string m_Dir;
    std::unique_ptr<CMmiNode> m_Node;
    tooltest::CommandLine m_Args;
};

TEST_F(BrannikLayout, WindowFitsTheScreenWithEveryTextWhole)
{
    for (const bool english : tavrlayout::Languages()) {
        m_Args.Set(wxGetApp(), english ? std::vector<std::string>{"Brannik", "enu"} : std::vector<std::string>{"Brannik"});
        g_StringENU = false;
        ASSERT_TRUE(wxGetApp().OnInit());
        MainFrame* frame = wxGetApp().Frame();
        ASSERT_NE(frame, nullptr);
        const std::string lang = english ? "-enu" : "-rus";
        Check("Brannik-start" + lang);

        wxCommandEvent click(wxEVT_BUTTON);
        frame->OnBtnFind(click);
        while (!wxGetApp().Core().m_DataReceived && !frame->tryList.empty()) {
            frame->TryTick();
            tooltest::PumpUntil([&] { return wxGetApp().Core().m_DataReceived.load(); }, 1500);
        }
        ASSERT_TRUE(wxGetApp().Core().m_DataReceived);
        CTreeDev* tree = frame->driverPage->m_Tree;
        ASSERT_TRUE(tooltest::PumpUntil([&] { return tree->GetCount() >= 5; }, 10000)) << tree->GetCount();
        tree->ExpandAll();
        EXPECT_TRUE(tree->IsShownOnScreen());
        Check("Brannik-units" + lang);

        // The panels the tree opens, each checked while it is shown with the node's answers.
        struct Panel
        {
            int id, unit, slot;
            const char* name;
        };
        for (const Panel& p : {Panel{IDS_PARAM_CLB, 0, 1, "clb"}, Panel{IDS_PANEL_CLB, 0, 1, "bus"},
                               Panel{IDS_PAR_SLOT, 5, 4, "slot"}, Panel{IDS_PARAM_CEU, 5, 4, "ceu"},
                               Panel{IDS_LINK_ADR, 0, 2, "eth"}})
        {
            SCOPED_TRACE(p.name);
            bool seen = false;
            wxGetApp().CallAfter([&] {
                wxDialog* d = nullptr;
                for (wxWindow* w : wxTopLevelWindows)
                    if (auto* m = wxDynamicCast(w, wxDialog); m && m->IsModal())
                        d = m;
                if (d == nullptr)
                    return;
                seen = true;
                tooltest::PumpFor(500);  // the panel's first requests and the node's answers
                Check(std::string("Brannik-panel-") + p.name + lang);
                if (auto* eth = dynamic_cast<CParamETH*>(d))
                    for (size_t page = 1; page < eth->m_Book->GetPageCount(); ++page)
                    {
                        eth->m_Book->SetSelection(page);
                        Check(std::string("Brannik-panel-") + p.name + std::to_string(page) + lang);
                    }
                d->EndModal(wxID_CANCEL);
            });
            CSlot* slot = nullptr;
            {
                std::lock_guard lk(wxGetApp().Core().m_StructLock);
                slot = wxGetApp().Core().Pult()->m_TabUM.FindBlok(p.unit, p.slot);
            }
            ASSERT_NE(slot, nullptr);
            tree->Command(p.id, slot);
            EXPECT_TRUE(seen) << "a panel was shown";
        }

        frame->Destroy();
        tooltest::Pump();
        wxGetApp().OnExit();
        g_StringENU = false;
    }
}

}  // namespace
