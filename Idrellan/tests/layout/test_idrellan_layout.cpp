// The unit firmware programmer in both languages: its window with the pages read from the
// stand-in unit, as a tool starts it, and the connection dialog with a refusal on it, both
// as the user opens it and as a tool that fixes the address opens it. Each fits the screen
// and every text is whole.
#include "Connect.h"
#include "IdrellanApp.h"
#include "IdrellanFrame.h"

#include "IdrellanRes.h"
#include "DeviceSilence.h"
#include "layout/LayoutCheck.h"
#include "layout/RealInput.h"
#include "testsupport/FirmwareImage.h"
#include "ui/WxText.h"
#include "support/IdrellanUnit.h"
#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <chrono>
#include <sstream>
#include <cstdlib>

#include <wx/timer.h>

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
        // The red cause line of a job that failed, at its longest (a refusal of the unit, the
        // unit named where the link has it, what to check): whole inside the screen.
        {
            DBString cause = frame->Page(2).OnPage(_S_(2250) + DBString(L" (3) ") + _S_(2260)) + DBString(L": ");
            cause += devsilence::ActivePage() + DBString(L"; ") + frame->NoAnswer(_S_(IDS_IL_NO_LINK), false);
            frame->ShowErr(cause);
            EXPECT_TRUE(tooltest::PumpUntil([&] { return !frame->ErrText().empty(); }));
            tooltest::PumpFor(300);
            EXPECT_EQ(tavrlayout::ShotAndCheck(frame, "Idrellan-cause" + lang), "");
            // Longer still (the unit named at a long address, a relay's place beside it): the
            // line takes the room the screen has beside the rows, never cut at the bottom.
            cause += DBString(L"; ") + frame->NoAnswer(_S_(IDS_IL_NO_LINK), false) + DBString(L"; ") + devsilence::ActivePage();
            frame->ShowErr(cause);
            tooltest::PumpFor(300);
            EXPECT_EQ(tavrlayout::ShotAndCheck(frame, "Idrellan-cause-long" + lang), "");
        }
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

// The row's question to cancel a load, worked with the real pointer: "Cancel" on a page whose
// load waits for a silent unit, the question over the window, "Yes". The question is gone at
// once and the row shows the cancel (its text, its button greyed) while the load waits for
// the write in flight: the window is not held by that wait (the question used to stay on the
// screen for it, some 10 s). The error line with a long refusal fits its window too.
TEST(IdrellanPointer, TheCancelQuestionGoesAtOnceAndTheRowShowsTheWait)
{
    for (const bool english : tavrlayout::Languages()) {
        const std::string lang = english ? "-enu" : "-rus";
        tavrtest::ScopedHome home;
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        delete wxConfigBase::Set(nullptr);
        IdrellanFrame::s_WaitNetMs = 10000;
        IdrellanApp::s_Exit = [](int) {};
        std::unique_ptr<CLiftUnit> unit = idrellantest::StartUnit(kKey);
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        tooltest::CommandLine cmd;
        std::vector<std::string> args = {"Idrellan", "-d0", "-l::1", "-h" + std::to_string(unit->Port()), "-i4321"};
        if (english)
            args.push_back("enu");
        cmd.Set(wxGetApp(), args);
        ASSERT_TRUE(wxGetApp().OnInit());
        IdrellanFrame* frame = wxGetApp().m_Frame;
        ASSERT_NE(frame, nullptr);
        frame->Shared().m_PausePercent = 2;
        ASSERT_TRUE(tooltest::PumpUntil([&] {
            return !frame->Page(0).IsRunning() && frame->Shared().s_TotlPage == 2 && frame->Page(2).m_Sost == 2;
        }));
        ASSERT_TRUE(tavrlayout::AwaitPlaced(frame));

        // A refusal with the longest text the error line shows: an image whose descriptor
        // names another length.
        tooltest::ImageSpec longer;
        longer.descrLength = 2048;
        frame->m_DialogAnswer = tooltest::WriteImage(home.Path() + "/an-image-of-a-long-name.b05", longer);
        frame->ClickedJob(2);
        ASSERT_TRUE(tooltest::PumpUntil([&] { return !frame->Page(2).IsRunning() && !frame->ErrText().empty(); }));
        tooltest::PumpFor(200);
        EXPECT_EQ(tavrlayout::ShotAndCheck(frame, "Idrellan-refusal" + lang), "");
        // Refresh worked with the pointer reads the pages again, its job emptying the line.
        tavrlayout::PressWithPointer(frame->m_pBtnRefresh);
        EXPECT_TRUE(tooltest::PumpUntil([&] { return frame->ErrText().empty(); }));
        ASSERT_TRUE(tooltest::PumpUntil([&] { return !frame->Page(0).IsRunning() && frame->Page(2).m_Sost == 2; }));

        {
            std::lock_guard lk(unit->Iap().m_Mutex);
            unit->Iap().m_SilentAfter = 2;
        }
        tooltest::ImageSpec s;
        s.size = 4096;
        frame->m_DialogAnswer = tooltest::WriteImage(home.Path() + "/fw.b05", s);
        frame->ClickedJob(2);
        CPage& page = frame->Page(2);
        ASSERT_TRUE(tooltest::PumpUntil([&] {
            std::lock_guard lk(unit->Iap().m_Mutex);
            return page.IsRunning() && unit->Iap().m_SilentAfter < 0;
        }));
        tooltest::PumpFor(100);
        // The question is answered from a timer: the window's own wait runs inside it.
        bool asked = false;
        bool goneAtOnce = false;
        std::chrono::steady_clock::time_point pressed{};
        wxTimer person;
        person.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            WXWidget box = tavrlayout::ShownMessageBox();
            if (!asked && box != nullptr && tavrlayout::AwaitPlacedDialog(box, std::chrono::milliseconds(100))) {
                asked = true;
                EXPECT_EQ(wxString::FromUTF8(tavrlayout::MessageBoxText(box)), _W_(IDS_IL_ASK_CANCEL));
                tavrlayout::DialogShot(box, "Idrellan-cancel-asked" + lang);
                pressed = std::chrono::steady_clock::now();
                tavrlayout::PressMessageBoxButton(box, tavrlayout::typBoxButton::yes);
            }
        });
        person.Start(100);
        tavrlayout::PressWithPointer(page.m_pBtnJob);
        ASSERT_TRUE(tooltest::PumpUntil([&] { return asked && tavrlayout::ShownMessageBox() == nullptr; }, 15000));
        goneAtOnce = page.IsRunning();
        person.Stop();
        EXPECT_TRUE(goneAtOnce) << "the question stayed while the load waited";
        EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(5));
        ASSERT_TRUE(tooltest::PumpUntil([&] {
            return page.m_pTextSost->GetValue() == toWxString(frame->Text(4105)) && !page.m_pBtnJob->IsEnabled();
        }, 3000));
        // What the screen shows once the window manager and the window have drawn it.
        tooltest::PumpFor(500);
        ASSERT_TRUE(page.IsRunning()) << "the load's wait ended before the picture";
        // A row at work is masked with the asterisks of its fields, wider than the fields
        // (a pattern, no text the row hides).
        std::string cancelling = tavrlayout::ShotAndCheck(frame, "Idrellan-cancelling" + lang);
        std::istringstream lines(cancelling);
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (line.find("'**************' needs") == std::string::npos && line.find(" on ") == std::string::npos)
                kept += line + "\n";
        EXPECT_EQ(kept, "") << cancelling;
        ASSERT_TRUE(tooltest::PumpUntil([&] { return !page.IsRunning(); }, 30000));
        EXPECT_TRUE(tooltest::PumpUntil([&] { return page.m_pBtnJob->IsEnabled(); }));

        frame->Close(true);
        tooltest::PumpUntil([] { return wxGetApp().m_Frame == nullptr; }, 5000);
        tooltest::PumpFor(50);
        wxGetApp().OnExit();
        unit->Stop();
        ::unsetenv("TAVR_UNIT_KEY");
        delete wxConfigBase::Set(nullptr);
        tavrtest::ResetStringTables();
    }
}

}  // namespace
