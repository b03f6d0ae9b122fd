// Idrellan in each language under the system locale of the other: its window, its
// connection dialog and the boxes they show speak only the program's language.
#include "Connect.h"
#include "IdrellanApp.h"
#include "IdrellanFrame.h"
#include "IdrellanRes.h"

#include "language/LanguageWalk.h"
#include "support/IdrellanUnit.h"
#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/config.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

const char* const kLangKey = "00112233445566778899AABBCCDDEEFF";

}  // namespace

TEST(IdrellanLanguage, EveryTextIsInTheProgramsLanguage)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        tavrtest::ScopedHome home;
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        delete wxConfigBase::Set(nullptr);
        IdrellanFrame::s_WaitNetMs = 1500;
        // A run that ends itself must not end the test program.
        IdrellanApp::s_Exit = [](int) {};
        std::unique_ptr<CLiftUnit> unit = idrellantest::StartUnit(kLangKey);
        TavrMessageBoxScript boxes;
        tooltest::CommandLine args;
        tavrlang::StartLanguage(english);
        ::setenv("TAVR_UNIT_KEY", kLangKey, 1);
        std::vector<std::string> words = {"Idrellan", "-d0", "-l::1", "-h" + std::to_string(unit->Port()), "-i4321"};
        if (english)
            words.push_back("enu");
        args.Set(wxGetApp(), words);
        ASSERT_TRUE(wxGetApp().OnInit());
        IdrellanFrame* frame = wxGetApp().m_Frame;
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(tooltest::PumpUntil([&] {
            return !frame->Page(0).IsRunning() && frame->Shared().s_TotlPage == 2 && frame->Page(1).m_Sost == 3;
        }));
        tooltest::PumpFor(200);
        EXPECT_EQ(CAppStartUI::LanguageEnglish(), english);
        // The title names the unit by its identifier ("Ident"); the about item is "О Zandorix".
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, {L"Ident", L"Zandorix"})), "");

        // A job on a page the unit does not have is refused in a box.
        frame->ClickedJob(4);
        EXPECT_GE(boxes.Count(), 1u);
        frame->Close(true);
        tooltest::PumpUntil([] { return wxGetApp().m_Frame == nullptr; }, 5000);
        tooltest::PumpFor(50);

        // The connection dialog, with a refusal of a port out of range on it.
        auto* dlg = new CConnect(false);
        dlg->Show();
        dlg->InitDialog();
        tooltest::PumpFor(100);
        dlg->m_pKind[1]->SetValue(true);
        dlg->m_TypConnect = 1;
        dlg->m_pAddr->SetValue("::1");
        dlg->m_pPort->SetValue("4999");
        EXPECT_FALSE(dlg->Connect());
        EXPECT_FALSE(dlg->Refusal().empty());
        tooltest::PumpFor(50);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english)), "");
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english)), "");
        dlg->Destroy();
        tooltest::PumpFor(50);

        wxGetApp().OnExit();
        unit->Stop();
        ::unsetenv("TAVR_UNIT_KEY");
        delete wxConfigBase::Set(nullptr);
        tavrtest::ResetStringTables();
    }
    tavrlang::StartLanguage(false);
}
