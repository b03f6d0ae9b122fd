// Pellick in each language under the system locale of the other: its window speaks only
// the program's language (the title's format is written alike in both).
#include "PellickApp.h"
#include "PellickFrame.h"

#include "ToolLanguage.h"
#include "support/TestHome.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

TEST(PellickLanguage, EveryTextIsInTheProgramsLanguage)
{
    tooltest::CheckToolLanguages<PellickFrame>({
        [](int port) { return std::vector<std::string>{"Pellick", "-i15", "-v" + std::to_string(port)}; },
        [](const std::vector<std::string>& args) { return wxGetApp().Start(args); },
        [] { return wxGetApp().Frame(); },
        [](PellickFrame* f) { return f->IsLinked(); },
        [] { wxGetApp().OnExit(); },
        {L"Udoz", L"CodLift"},
    });
}

// An installation without its keys file refuses the start in a box and its log, instead of
// ending on an unhandled exception; the box speaks the program's language.
TEST(PellickStart, MissingInstallationKeysRefuseTheStart)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        tavrtest::ScopedHome home;
        tavrtest::ResetStringTables();
        TavrMessageBoxScript boxes;
        tavrlang::StartLanguage(english);
        std::vector<std::string> args = {"Pellick", "-i15", "-v4000"};
        if (english)
            args.push_back("enu");
        EXPECT_FALSE(wxGetApp().Start(args));
        EXPECT_EQ(wxGetApp().Frame(), nullptr);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_NE(boxes.LastText().Find("TAVRKeys.xml"), wxNOT_FOUND);
        // The box names the missing value by its name in the keys file.
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english, {L"DispMask"})), "")
            << boxes.LastText().utf8_string();
        const std::string log = tavrtest::ReadFile(home.Path() + "/TAVR/logs/Pellick/bad/C0000001.log");
        EXPECT_NE(log.find("Stop"), std::string::npos) << log;
        wxGetApp().OnExit();
        tavrtest::ResetStringTables();
    }
    tavrlang::StartLanguage(false);
}
