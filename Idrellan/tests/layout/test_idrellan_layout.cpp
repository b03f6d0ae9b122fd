// The unit firmware programmer in both languages: its window with the pages read from the
// stand-in unit, as a tool starts it, and the connection dialog with a refusal on it, both
// as the user opens it and as a tool that fixes the address opens it. Each fits the screen
// and every text is whole.
#include "Connect.h"
#include "IdrellanApp.h"
#include "IdrellanFrame.h"

#include "layout/LayoutCheck.h"
#include "support/IdrellanUnit.h"
#include "support/TestHome.h"
#include "testing/ToolGuiTest.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(IdrellanApp);

namespace {

[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new tooltest::ToolkitEnv);

const char* const kKey = "00112233445566778899AABBCCDDEEFF";

class IdrellanLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        delete wxConfigBase::Set(nullptr);
        IdrellanFrame::s_WaitNetMs = 1500;
        IdrellanApp::s_Exit = [](int) {};
        m_Unit = idrellantest::StartUnit(kKey);
    }
    void TearDown() override
    {
        m_Unit->Stop();
        ::unsetenv("TAVR_UNIT_KEY");
        delete wxConfigBase::Set(nullptr);
    }

    tavrtest::ScopedHome m_Home;
    std::unique_ptr<CLiftUnit> m_Unit;
    TavrMessageBoxScript m_Boxes;
    tooltest::CommandLine m_Args;
};

TEST_F(IdrellanLayout, WindowAndConnectionDialogFitTheScreenWithEveryTextWhole)
{
    for (const bool english : tavrlayout::Languages()) {
        const std::string lang = english ? "-enu" : "-rus";
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        std::vector<std::string> args = {"Idrellan", "-d0", "-l::1", "-h" + std::to_string(m_Unit->Port()),
                                         "-i4321"};
        if (english)
            args.push_back("enu");
        m_Args.Set(wxGetApp(), args);
        ASSERT_TRUE(wxGetApp().OnInit());
        IdrellanFrame* frame = wxGetApp().m_Frame;
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(tooltest::PumpUntil([&] {
            return !frame->Page(0).IsRunning() && frame->Shared().s_TotlPage == 2 && frame->Page(1).m_Sost == 3;
        }));
        tooltest::PumpFor(200);
        EXPECT_EQ(tavrlayout::ShotAndCheck(frame, "Idrellan-pages" + lang), "");
        frame->Close(true);
        tooltest::PumpUntil([] { return wxGetApp().m_Frame == nullptr; }, 5000);
        tooltest::PumpFor(50);

        IdrellanApp& app = wxGetApp();
        for (const bool fixed : {false, true}) {
            app.m_CmdConnect = fixed;
            app.m_PresetKey = fixed ? kKey : "";
            auto* dlg = new CConnect(fixed);
            dlg->Show();
            dlg->InitDialog();
            tooltest::PumpFor(100);
            if (!fixed) {
                // A port out of range: the dialog stays and says why.
                dlg->m_pKind[1]->SetValue(true);
                dlg->m_TypConnect = 1;
                dlg->m_pAddr->SetValue("::1");
                dlg->m_pPort->SetValue("4999");
                EXPECT_FALSE(dlg->Connect());
            }
            tooltest::PumpFor(300);
            EXPECT_EQ(tavrlayout::ShotAndCheck(dlg, std::string("Idrellan-connect") + (fixed ? "-fixed" : "") + lang), "");
            dlg->Destroy();
            tooltest::PumpFor(50);
        }
        app.m_CmdConnect = false;
        app.m_PresetKey.clear();
        wxGetApp().OnExit();
        tavrtest::ResetStringTables();
    }
}

}  // namespace
