// The node tool's window in both languages, before a search and with the stand-in node's
// units in its tree: it fits the screen and every text is whole.
#include "BrannikApp.h"
#include "MainFrame.h"
#include "MmiNode.h"
#include "PanelDrv.h"
#include "TreeDev.h"

#include "layout/LayoutCheck.h"
#include "support/TestHome.h"
#include "testing/ToolGuiTest.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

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

        frame->Destroy();
        tooltest::Pump();
        wxGetApp().OnExit();
        g_StringENU = false;
    }
}

}  // namespace
