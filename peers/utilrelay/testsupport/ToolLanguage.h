#pragma once
// A unit tool started in each language under the other language's system locale, against a
// stand-in console relay: every window it shows and every box it asks for speaks only the
// program's language.
#include "LiftUnitExt.h"
#include "ToolGuiTest.h"
#include "UtilRelay.h"
#include "language/LanguageWalk.h"
#include "support/TestHome.h"
#include "ui/MessageBox.h"
#include "ui/AppStartUI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tooltest {

// What one tool's language check needs of the tool.
template <class Frame>
struct ToolLanguageRun
{
    // The command line without the language, given the relay's port.
    std::function<std::vector<std::string>(int relayPort)> args;
    // Starts the tool; true when it started.
    std::function<bool(const std::vector<std::string>&)> start;
    std::function<Frame*()> frame;
    // True once the frame shows what is checked (nullptr: a short settling time).
    std::function<bool(Frame*)> ready;
    std::function<void()> exit;
    // Words written alike in both languages (names, the title's formats).
    std::set<std::wstring> alike;
};

template <class Frame>
void CheckToolLanguages(const ToolLanguageRun<Frame>& run)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        tavrtest::ScopedHome home;
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        ::unsetenv("TAVR_UNIT_KEY");
        ::unsetenv("TAVR_PASSWORD");
        TavrMessageBoxScript boxes;
        auto model = std::make_shared<CUnitBusModel>();
        CUtilRelay relay{model};
        relay.Start();
        tavrlang::StartLanguage(english);
        std::vector<std::string> args = run.args(relay.Port());
        if (english)
            args.push_back("enu");
        ASSERT_TRUE(run.start(args));
        Frame* frame = run.frame();
        ASSERT_NE(frame, nullptr);
        if (run.ready)
            PumpUntil([&] { return run.ready(frame); });
        else
            PumpUntil([] { return false; }, std::chrono::milliseconds(500));
        EXPECT_EQ(CAppStartUI::LanguageEnglish(), english);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, run.alike)), "");
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english)), "");
        frame->Destroy();
        Pump();
        run.exit();
        tavrtest::ResetStringTables();
    }
    tavrlang::StartLanguage(false);
}

}  // namespace tooltest
