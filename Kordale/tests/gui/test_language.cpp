// The monitor in each language under the system locale of the other, following one lift of
// the stand-in unit: its window and menu bar, the lift's pop-up menu, the question of
// removing the lift and the lift's control dialog speak only the program's language.
#include "../KordaleAppTest.h"
#include "DisplayRules.h"
#include "DrivLift.h"
#include "KordaleApp.h"
#include "KordaleFrame.h"

#include "LiftUnit.h"
#include "MonitorExt.h"
#include "ToolGuiTest.h"

#include "language/LanguageWalk.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/menu.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kKey = "00112233445566778899AABBCCDDEEFF";

// The items of the last pop-up menu; the menu then answers as `s_Choice`.
std::vector<wxString> s_Items;
int s_Choice = 0;

class KordaleLanguage : public KordaleAppTest
{
protected:
    KordaleLanguage() : KordaleAppTest("kordale_lang") {}

    void TearDown() override
    {
        KordaleAppTest::TearDown();
        KordaleDisplay::s_PopupMenu = s_RealPopup;
        if (m_Unit)
            m_Unit->Stop();
        m_Unit.reset();
    }
    static inline const auto s_RealPopup = KordaleDisplay::s_PopupMenu;

    // Starts the monitor for the stand-in unit's lift in the language, the system locale
    // being the other language's.
    bool StartIn(bool english)
    {
        CLiftUnitOptions uo;
        uo.node = 4711;
        uo.key.Set(DBString(kKey).c_str());
        uo.reportMs = 200;
        m_Unit = std::make_unique<CLiftUnit>(uo);
        m_Unit->SetExt(std::make_shared<CMonitorExt>(std::make_shared<CUnitBusModel>()));
        // At floor 5 of 5, the door open, standing, in mode 3.
        m_Unit->SetSubMessage(1, {0, 0, 5, 2, 4, 4, 0, 0, 3, 100, 0x19, 0, 0, 0, 0});
        m_Unit->SetSubMessage(3, {0x01, 0, 0, 0, 0});
        m_Unit->Start();
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        m_Words = {"Kordale", "-g4711", "-e::1", "-h" + std::to_string(m_Unit->Port()), "-l1", "-f-1;1;2;3;4;5", "-b1"};
        if (english)
            m_Words.push_back("enu");
        m_Argv.clear();
        for (std::string& w : m_Words)
            m_Argv.push_back(w.data());
        tavrtest::ResetStringTables();
        tavrlang::StartLanguage(english);
        App().argc = static_cast<int>(m_Argv.size());
        App().argv.Init(App().argc, m_Argv.data());
        m_Running = App().OnInit();
        if (m_Running)
            tooltest::Pump();
        return m_Running;
    }

    std::unique_ptr<CLiftUnit> m_Unit;
};

TEST_F(KordaleLanguage, EveryTextIsInTheProgramsLanguage)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        ASSERT_TRUE(StartIn(english));
        EXPECT_EQ(CAppStartUI::LanguageEnglish(), english);
        ASSERT_EQ(App().Table().Count(), 1);
        CLift* lift = App().Table().GetLift(0);
        ASSERT_TRUE(tooltest::PumpUntil([&] { return !m_Unit->Subscriptions().empty(); }));
        ASSERT_TRUE(tooltest::PumpUntil([&] { return lift->State.CurLvl == 5; }));
        ASSERT_TRUE(tooltest::PumpUntil([&] { return App().Geometry().IsSizeDisp; }));
        tooltest::Shot(App().Frame(), english ? "kordale_language_en" : "kordale_language_ru");
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english)), "");

        // The lift's pop-up menu, and the question its first item asks.
        KordaleDisplay* display = App().Frame()->Display();
        KordaleDisplay::s_PopupMenu = [](wxWindow*, wxMenu& menu, const wxPoint&) {
            for (wxMenuItem* item : menu.GetMenuItems())
                if (!item->IsSeparator())
                    s_Items.push_back(item->GetItemLabelText());
            return s_Choice;
        };
        const CShaft at = display->ShaftOf(lift);
        const int cell = CDisplayRules::CellTop(at.box, lift->Levels(), 4, App().Geometry().StepLvl);
        s_Items.clear();
        s_Choice = 10015;  // remove the lift: the box is answered No
        display->OnRMouseDown(wxPoint(at.box.x + 20, cell + 5));
        tooltest::Pump();
        ASSERT_EQ(s_Items.size(), 2u);
        tavrlang::Walker menu(english, {});
        for (const wxString& item : s_Items)
            menu.Text("pop-up menu item", item);
        EXPECT_EQ(tavrlang::Describe(menu.m_Problems), "");
        EXPECT_EQ(m_Boxes.Count(), 1u);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(m_Boxes.Calls(), english)), "");
        ASSERT_EQ(App().Table().Count(), 1);

        // The lift's control dialog.
        std::string problems = "not shown";
        wxTheApp->CallAfter([&] {
            DrivLift* driv = App().Driv();
            if (!driv)
                return;
            tooltest::Pump();
            problems = tavrlang::Describe(tavrlang::CheckShownWindows(english));
            tooltest::Shot(driv, english ? "kordale_language_driv_en" : "kordale_language_driv_ru");
            driv->EndModal(wxID_CANCEL);
        });
        App().OpenDriv(lift);
        EXPECT_EQ(problems, "");

        TearDown();
        SetUp();
        m_Boxes.Clear();
    }
    tavrlang::StartLanguage(false);
}

}  // namespace
