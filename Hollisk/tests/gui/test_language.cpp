// The dump tool in each language under the system locale of the other: its window, both
// pages, and the boxes of a refused read and of a detection the unit never answers speak
// only the program's language.
#include "HolliskApp.h"
#include "MainFrame.h"

#include "LiftUnit.h"
#include "language/LanguageWalk.h"
#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using tooltest::PumpUntil;

// Starts the tool with `args` (plus 'enu' in English) and returns its window.
MainFrame* StartHollisk(tooltest::CommandLine& line, std::vector<std::string> args, bool english)
{
    args.insert(args.begin(), "Hollisk");
    if (english)
        args.push_back("enu");
    line.Set(wxGetApp(), args);
    return wxGetApp().OnInit() ? wxGetApp().m_Frame : nullptr;
}

void CloseHollisk()
{
    if (MainFrame* f = wxGetApp().m_Frame)
        f->Destroy();
    PumpUntil([] { return wxGetApp().m_Frame == nullptr; }, 2000);
    tooltest::PumpFor(100);
    wxGetApp().OnExit();
}

TEST(HolliskLanguage, EveryTextIsInTheProgramsLanguage)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        tavrtest::ScopedHome home;
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        const std::string serial = home.Path() + "/serial";
        ::setenv("TAVR_SERIAL_DIR", serial.c_str(), 1);
        tavrlang::StartLanguage(english);
        tooltest::CommandLine line;

        // By hand on a serial port: both pages, and a read refused for want of a port.
        {
            TavrMessageBoxScript boxes;
            MainFrame* frame = StartHollisk(line, {}, english);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(CAppStartUI::LanguageEnglish(), english);
            tooltest::PumpFor(200);
            EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english)), "");
            frame->StartReadRequest();
            ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
            EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english)), "");
            EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english)), "");
            CloseHollisk();
        }

        // Started for a unit that never answers: the detection fails in a box.
        {
            tavrtest::ResetStringTables();
            TavrMessageBoxScript boxes;
            CLiftUnitOptions o;
            o.node = 77;
            CLiftUnit unit(o);
            unit.Start();
            unit.SetSilent(true);
            MainFrame* frame = StartHollisk(line, {"-g77", "-e::1", "-h" + std::to_string(unit.Port())}, english);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english)), "");
            auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
            frame->Controller().SetClock([now] { return *now; });
            *now += std::chrono::seconds(6);
            ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
            EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english)), "");
            EXPECT_TRUE(PumpUntil([] { return wxGetApp().m_Frame == nullptr; }));
            CloseHollisk();
            unit.Stop();
        }
        ::unsetenv("TAVR_SERIAL_DIR");
        tavrtest::ResetStringTables();
    }
    tavrlang::StartLanguage(false);
}

}  // namespace
