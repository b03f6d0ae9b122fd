// The parameter editor's window in the language of this run, as the console starts it
// against the stand-in relay with a configured unit of kind 7: on each page it fits the
// screen and every text is whole.
#include "LoadingDialog.h"
#include "WrenloApp.h"
#include "WrenloFrame.h"

#include "ToolGuiTest.h"
#include "UtilRelay.h"
#include "WrenloRes.h"

#include "text/StringTable.h"
#include "ui/WxText.h"

#include "layout/LayoutCheck.h"
#include "support/TestHome.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/timer.h>

wxIMPLEMENT_APP_NO_MAIN(WrenloApp);

using namespace tooltest;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Wrenlo"), true);

// A unit of kind 7 with the table in use and some states allowed and latched.
std::array<std::uint16_t, 32> UnitWords()
{
    std::array<std::uint16_t, 32> w{};
    w[0] = (3 << 8) | 25;
    w[1] = (3 << 8) | 1;
    w[2] = (53 << 8) | 255;
    w[3] = (0 << 8) | 212;
    w[4] = (12 << 8) | 0;
    w[5] = (7 << 8) | 30;
    w[6] = (0x05 << 8) | 255;
    w[7] = 0x0082;
    w[8] = 85 << 8;
    w[9] = 0x00FF;
    w[13] = 0x2811;
    w[14] = 0x0103;
    w[17] = 0x0001;
    w[22] = 0x4321;
    return w;
}

// One start of the editor as the console makes it, in a home of its own, against the
// stand-in relay with a unit that answers or not; it ends the run when it goes.
struct ConsoleStart
{
    explicit ConsoleStart(bool silent)
    {
        model->SetWords(UnitWords(), UnitWords());
        relay.SetSilent(silent);
        relay.Start();
    }
    ~ConsoleStart()
    {
        if (WrenloFrame* frame = wxGetApp().Frame())
            frame->Destroy();
        Pump();
        wxGetApp().OnExit();
        relay.Stop();
        tavrtest::ResetStringTables();
    }
    bool Start(bool english)
    {
        std::vector<std::string> args{"Wrenlo", "-i15", "-v" + std::to_string(relay.Port())};
        if (english)
            args.insert(args.begin() + 1, "enu");
        return wxGetApp().Start(args);
    }

    tavrtest::ScopedHome home;
    // The keys are in the home before the relay is made.
    const std::string keys = (tavrtest::ResetStringTables(), tavrtest::WriteTestKeys());
    TavrMessageBoxScript boxes;
    std::shared_ptr<CUnitBusModel> model = std::make_shared<CUnitBusModel>();
    CUtilRelay relay{model};
};

TEST(WrenloLayout, WindowFitsTheScreenWithEveryTextWhole)
{
    for (const bool english : tavrlayout::Languages()) {
        const std::string lang = english ? "-enu" : "-rus";
        ConsoleStart run(false);
        ASSERT_TRUE(run.Start(english));
        WrenloFrame* frame = wxGetApp().Frame();
        ASSERT_NE(frame, nullptr);
        for (size_t page = 0; page < frame->Book()->GetPageCount(); ++page) {
            frame->Book()->SetSelection(page);
            PumpUntil([] { return false; }, std::chrono::milliseconds(200));
            const std::string shot = "Wrenlo-page" + std::to_string(page + 1) + lang;
            EXPECT_EQ(tavrlayout::ShotAndCheck(frame, shot), "");
        }
    }
}

// The loading dialog, held open by a unit that does not answer, checked from inside its
// modal run and then closed (the start then gives up).
TEST(WrenloLayout, LoadingDialogFitsTheScreenWithEveryTextWhole)
{
    LoadingDialog::s_TickMs = 3000;
    for (const bool english : tavrlayout::Languages()) {
        const std::string lang = english ? "-enu" : "-rus";
        ConsoleStart run(true);
        bool seen = false;
        wxTimer look;
        look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<LoadingDialog*>(w); dialog && dialog->IsShown()) {
                    seen = true;
                    // A unit that does not answer: the line under the gauge says what is awaited.
                    wxString wait = dialog->WaitText();
                    wait.Replace("\n", " ");
                    EXPECT_TRUE(wait.StartsWith(toWxString(_S_(IDS_WAIT_PARAMS)).BeforeFirst('%'))) << wait;
                    EXPECT_EQ(tavrlayout::ShotAndCheck(dialog, "Wrenlo-loading" + lang), "");
                    dialog->Close();
                    return;
                }
            look.StartOnce(100);
        });
        look.StartOnce(300);
        EXPECT_FALSE(run.Start(english));
        look.Stop();
        EXPECT_TRUE(seen);
    }
}

}  // namespace
