// The V5 firmware programmer's window, as the console starts it, with the device's pages
// read from the stand-in bus behind a relay, in both languages: it fits the screen and
// every text is whole.
#include "IdrellApp.h"
#include "IdrellDialog.h"

#include "BusRelay.h"
#include "layout/LayoutCheck.h"
#include "layout/RealInput.h"
#include "support/TestHome.h"
#include "testsupport/FirmwareImage.h"
#include "testsupport/ToolGuiTest.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

wxIMPLEMENT_APP_NO_MAIN(IdrellApp);

namespace {

[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new tooltest::ToolkitEnv);

class IdrellLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        IdrellApp::s_Exit = [](int) {};
        m_Relay.m_Number = 12;
        m_Relay.m_Lu.longForm = true;
        m_Relay.m_Lu.day = 1;
        m_Relay.m_Lu.mon = 1;
        m_Relay.m_Lu.year = 2024;
        tooltest::ImageSpec old;
        old.version[3] = 2;
        old.name = "OLDFW";
        m_Relay.m_Iap.Install(1, tooltest::MakeImage(old), true);
        m_Relay.Start();
    }
    void TearDown() override { m_Relay.Stop(); }

    tavrtest::ScopedHome m_Home;
    CBusRelay m_Relay;
    TavrMessageBoxScript m_Boxes;
    tooltest::CommandLine m_Args;
};

TEST_F(IdrellLayout, WindowWithTheDevicesPagesFitsTheScreenWithEveryTextWhole)
{
    for (const bool english : tavrlayout::Languages()) {
        std::vector<std::string> args = {"Idrell", "-i12", "-p" + std::to_string(m_Relay.Port())};
        if (english)
            args.push_back("enu");
        m_Args.Set(wxGetApp(), args);
        ASSERT_TRUE(wxGetApp().OnInit());
        IdrellDialog* frame = wxGetApp().m_Frame;
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(tooltest::PumpUntil([&] {
            return !frame->Page(0).IsRunning() && frame->Page(1).m_Sost == 3 &&
                   frame->GetTitle().Find("v1.2.2") != wxNOT_FOUND;
        }));
        tooltest::PumpFor(200);
        const std::string shot = std::string("Idrell-pages") + (english ? "-enu" : "-rus");
        tavrlayout::LayoutShot(frame, shot);
        const std::vector<std::string> problems = tavrlayout::CheckShownWindows();
        EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                      << tavrlayout::Describe(problems);
        // The error line with a long refusal that names a file: whole, the window grown to it.
        tooltest::ImageSpec longer;
        longer.descrLength = 2048;
        frame->m_DialogAnswer = tooltest::WriteImage(m_Home.Path() + "/an-image-of-a-long-name.b05", longer);
        frame->ClickedJob(2);
        EXPECT_TRUE(tooltest::PumpUntil([&] { return !frame->Page(2).IsRunning() && !frame->ErrText().empty(); }));
        tooltest::PumpFor(200);
        EXPECT_EQ(tavrlayout::ShotAndCheck(frame, std::string("Idrell-refusal") + (english ? "-enu" : "-rus")), "");
        // The buttons worked with the pointer: Refresh empties the error line and reads the
        // pages again; page 2's button takes its image again and is refused again.
        tavrlayout::PressWithPointer(frame->m_pBtnRefresh);
        EXPECT_TRUE(tooltest::PumpUntil([&] { return frame->ErrText().empty(); }));
        EXPECT_TRUE(tooltest::PumpUntil([&] { return !frame->Page(0).IsRunning() && frame->Page(2).m_Sost == 2; }));
        tavrlayout::PressWithPointer(frame->Page(2).m_pBtnJob);
        EXPECT_TRUE(tooltest::PumpUntil([&] { return !frame->Page(2).IsRunning() && !frame->ErrText().empty(); }));
        frame->Close(true);
        tooltest::PumpUntil([] { return wxGetApp().m_Frame == nullptr; }, 5000);
        tooltest::PumpFor(50);
        wxGetApp().OnExit();
        tavrtest::ResetStringTables();
    }
}

}  // namespace
