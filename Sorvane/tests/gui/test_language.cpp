// Sorvane in each language under the system locale of the other: its window and the
// boxes it shows speak only the program's language.
#include "SorvaneApp.h"
#include "SorvaneFrame.h"

#include "BusRelay.h"
#include "language/LanguageWalk.h"
#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SorvaneLanguage, EveryTextIsInTheProgramsLanguage)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        tavrtest::ScopedHome home;
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        CBusRelay relay;
        relay.m_Number = 12;
        relay.Start();
        TavrMessageBoxScript boxes;
        tooltest::CommandLine args;
        tavrlang::StartLanguage(english);
        std::vector<std::string> words = {"Sorvane", "-i12", "-p" + std::to_string(relay.Port())};
        if (english)
            words.push_back("enu");
        args.Set(wxGetApp(), words);
        ASSERT_TRUE(wxGetApp().OnInit());
        SorvaneFrame* frame = wxGetApp().m_Frame;
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(tooltest::PumpUntil([&] { return frame->m_BtnGet->IsEnabled() && !frame->IsRunning(); }));
        EXPECT_EQ(CAppStartUI::LanguageEnglish(), english);
        // The title's "CodLift" is written alike in both languages.
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, {L"CodLift"})), "");

        // A file of the wrong length is refused in a box.
        const std::string file = home.Path() + "/big.bin";
        tavrtest::WriteFile(file, std::string(2048, 'x'));
        frame->StartLoad(file);
        tooltest::PumpUntil([&] { return boxes.Count() > 0; }, 3000);
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english)), "");

        frame->Destroy();
        tooltest::Pump();
        wxGetApp().OnExit();
        relay.Stop();
    }
    tavrlang::StartLanguage(false);
}
