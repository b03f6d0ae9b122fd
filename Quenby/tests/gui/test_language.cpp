// Quenby in each language under the system locale of the other: its connection dialog, its
// window after a read of the stand-in adapter and the boxes of a save speak only the
// program's language.
#include "ConnectionDialog.h"
#include "QuenbyApp.h"
#include "QuenbyFrame.h"

#include "AdapterModel.h"
#include "LiftUnit.h"
#include "ToolGuiTest.h"
#include "language/LanguageWalk.h"

#include "support/TestHome.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/bookctrl.h>

namespace {

// Names both interfaces write in Latin letters: the adapter's protocol, and "IPv" of
// IPv4 and IPv6 (the walker splits a word at its digits).
const std::set<std::wstring> kQuenbyAlike = {L"ModBus", L"ModBusTCP", L"IPv"};

void EndQuenbyRun()
{
    if (ConnectionDialog* d = wxGetApp().Dialog()) {
        wxGetApp().ForgetDialog();
        d->Destroy();
    }
    if (QuenbyFrame* f = wxGetApp().Frame())
        f->Destroy();
    tooltest::Pump();
    wxGetApp().OnExit();
    tavrtest::ResetStringTables();
}

}  // namespace

TEST(QuenbyLanguage, EveryTextIsInTheProgramsLanguage)
{
    const char* const key = "00112233445566778899AABBCCDDEEFF";
    constexpr int node = 4711;
    constexpr int code = 33;
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        tavrtest::ScopedHome home;
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        ::unsetenv("TAVR_SERIAL_DIR");
        ConnectionDialog::s_TickMs = 500;
        TavrMessageBoxScript boxes;
        tavrlang::StartLanguage(english);
        const std::vector<std::string> lang = english ? std::vector<std::string>{"enu"} : std::vector<std::string>{};

        // Started by hand: the connection dialog, every way of connecting on its pages.
        std::vector<std::string> args = {"Quenby"};
        args.insert(args.end(), lang.begin(), lang.end());
        ASSERT_TRUE(wxGetApp().Start(args));
        ASSERT_NE(wxGetApp().Dialog(), nullptr);
        tooltest::Pump();
        EXPECT_EQ(CAppStartUI::LanguageEnglish(), english);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, kQuenbyAlike)), "");
        EndQuenbyRun();

        // Started by a command line: the window once the adapter is read, then a save.
        CKeySys unitKey;
        unitKey.Set(DBString(key).c_str());
        CLiftUnitOptions uo;
        uo.node = node;
        uo.key = unitKey;
        auto ext = std::make_shared<CAdapterExt>(code);
        CLiftUnit unit(uo);
        unit.SetExt(ext);
        unit.Start();
        tavrlang::StartLanguage(english);
        ::setenv("TAVR_UNIT_KEY", key, 1);
        args = {"Quenby", "-a", "-e::1", "-h" + std::to_string(unit.Port()), "-g" + std::to_string(node),
                "-d" + std::to_string(code)};
        args.insert(args.end(), lang.begin(), lang.end());
        ASSERT_TRUE(wxGetApp().Start(args));
        EXPECT_TRUE(tooltest::PumpUntil([] {
            QuenbyFrame* f = wxGetApp().Frame();
            return f && f->IsShown() && wxGetApp().Dialog() == nullptr && f->m_Accepted != 0;
        }));
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, kQuenbyAlike)), "");
        boxes.Answer(wxYES);
        wxGetApp().Frame()->OnSaveBtnClicked();
        EXPECT_TRUE(tooltest::PumpUntil([&] { return boxes.Count() == 2; }));
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english, kQuenbyAlike)), "");
        EndQuenbyRun();
        unit.Stop();
        ::unsetenv("TAVR_UNIT_KEY");
    }
    tavrlang::StartLanguage(false);
}
