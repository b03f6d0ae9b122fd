// Ovrell in each language under the system locale of the other: its first window speaks
// only the program's language.
#include "ConnectionDialog.h"
#include "OvrellApp.h"

#include "ToolGuiTest.h"
#include "language/LanguageWalk.h"
#include "support/TestHome.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(OvrellLanguage, EveryTextIsInTheProgramsLanguage)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        tavrtest::ScopedHome home;
        tavrtest::WriteTestKeys();
        TavrMessageBoxScript boxes;
        tavrlang::StartLanguage(english);
        std::vector<std::string> args = {"Ovrell"};
        if (english)
            args.push_back("enu");
        ASSERT_TRUE(wxGetApp().Start(args));
        auto* dialog = new ConnectionDialog();
        dialog->Show();
        tooltest::Pump();
        EXPECT_EQ(CAppStartUI::LanguageEnglish(), english);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english)), "");
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english)), "");
        dialog->Destroy();
        tooltest::Pump();
        wxGetApp().OnExit();
        wxGetApp().core.reset();
    }
    tavrlang::StartLanguage(false);
}
