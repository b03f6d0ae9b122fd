// The memory image tool's window in both languages, as the console (lift code) and the
// node tool (subnet, unit, slot) start it: it fits the screen, and every text is whole.
#include "SorvaneApp.h"
#include "SorvaneFrame.h"

#include "layout/LayoutCheck.h"
#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"

#include <gtest/gtest.h>

// Defines wxGetApp() as a SorvaneApp and leaves main to the test runner.
wxIMPLEMENT_APP_NO_MAIN(SorvaneApp);

namespace {

// Initialising this variable registers the environment before main runs; googletest then owns and
// deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new tooltest::ToolkitEnv);

struct Launch {
    const char* name;
    std::vector<std::string> args;
};

class SorvaneLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
    }
    tavrtest::ScopedHome m_Home;
    tooltest::CommandLine m_Args;
};

TEST_F(SorvaneLayout, WindowFitsTheScreenWithEveryTextWhole)
{
    for (const bool english : tavrlayout::Languages()) {
        const Launch launches[] = {
            {"unit", {"-i12", "-p9"}},
            {"controller", {"-n3", "-u0", "-s7", "-q::1", "-p9"}},
        };
        for (const Launch& l : launches) {
            // A copy, because the program name and the language word are added for this pass only.
            std::vector<std::string> args = l.args;
            args.insert(args.begin(), "Sorvane");
            if (english)
                args.push_back("enu");
            m_Args.Set(wxGetApp(), args);
            // A failed ASSERT returns from the test at once and skips the closing steps below,
            // while the EXPECT on the problems lets the remaining launches run.
            ASSERT_TRUE(wxGetApp().OnInit()) << l.name;
            SorvaneFrame* frame = wxGetApp().m_Frame;
            ASSERT_NE(frame, nullptr);
            tooltest::PumpFor(300);
            const std::string shot = std::string("Sorvane-") + l.name + (english ? "-enu" : "-rus");
            tavrlayout::LayoutShot(frame, shot);
            const std::vector<std::string> problems = tavrlayout::CheckShownWindows();
            EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                          << tavrlayout::Describe(problems);
            frame->Destroy();
            // Destroy() on a top-level window only queues its deletion; the events pumped here let
            // it happen before OnExit() runs and the next pass starts.
            tooltest::Pump();
            wxGetApp().OnExit();
            tavrtest::ResetStringTables();
        }
    }
}

}  // namespace
