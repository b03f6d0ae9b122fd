// The adapter configurator in the language of this run: the connection dialog on each of
// its pages, as it opens when started by hand, and the window on each of its pages once the
// stand-in adapter behind a lift unit is read, as a command line starts it. Each fits the
// screen and every text is whole.
#include "ConnectionDialog.h"
#include "QuenbyApp.h"
#include "QuenbyFrame.h"

#include "AdapterModel.h"
#include "LiftUnit.h"
#include "ToolGuiTest.h"

#include "layout/LayoutCheck.h"
#include "support/TestHome.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include "base/AppStart.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/generic/msgdlgg.h>
#include <wx/notebook.h>

#include <cstdlib>
#include <thread>

wxIMPLEMENT_APP_NO_MAIN(QuenbyApp);

using namespace tooltest;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Quenby"), true);

const char* const kKey = "00112233445566778899AABBCCDDEEFF";
constexpr int kNode = 4711;
constexpr int kCode = 33;

// Every page of the book, checked and pictured.
void CheckPages(wxTopLevelWindow* window, wxNotebook* book, const std::string& name)
{
    for (size_t page = 0; page < book->GetPageCount(); ++page) {
        book->SetSelection(page);
        PumpUntil([] { return false; }, std::chrono::milliseconds(150));
        const std::string shot = name + "-page" + std::to_string(page + 1);
        EXPECT_EQ(tavrlayout::ShotAndCheck(window, shot), "");
    }
}

void EndRun()
{
    if (ConnectionDialog* d = wxGetApp().Dialog()) {
        wxGetApp().ForgetDialog();
        d->Destroy();
    }
    if (QuenbyFrame* f = wxGetApp().Frame())
        f->Destroy();
    Pump();
    wxGetApp().OnExit();
    tavrtest::ResetStringTables();
}

TEST(QuenbyLayout, DialogAndWindowFitTheScreenWithEveryTextWhole)
{
    for (const bool english : tavrlayout::Languages()) {
        const std::string lang = english ? "-enu" : "-rus";
        tavrtest::ScopedHome home;
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        ::unsetenv("TAVR_SERIAL_DIR");
        ConnectionDialog::s_TickMs = 500;
        TavrMessageBoxScript boxes;

        std::vector<std::string> args = {"Quenby"};
        if (english)
            args.push_back("enu");
        ASSERT_TRUE(wxGetApp().Start(args));
        ConnectionDialog* dlg = wxGetApp().Dialog();
        ASSERT_NE(dlg, nullptr);
        Pump();
        CheckPages(dlg, dlg->Book(), "Quenby-connection" + lang);
        EndRun();

        CKeySys unitKey;
        unitKey.Set(DBString(kKey).c_str());
        CLiftUnitOptions uo;
        uo.node = kNode;
        uo.key = unitKey;
        CLiftUnit unit(uo);
        unit.SetExt(std::make_shared<CAdapterExt>(kCode));
        unit.Start();
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        args = {"Quenby", "-a", "-e::1", "-h" + std::to_string(unit.Port()), "-g" + std::to_string(kNode),
                "-d" + std::to_string(kCode)};
        if (english)
            args.push_back("enu");
        ASSERT_TRUE(wxGetApp().Start(args));
        ASSERT_TRUE(PumpUntil([] {
            QuenbyFrame* f = wxGetApp().Frame();
            return f && f->IsShown() && wxGetApp().Dialog() == nullptr && f->m_Accepted != 0;
        }));
        QuenbyFrame* frame = wxGetApp().Frame();
        CheckPages(frame, frame->Book(), "Quenby-adapter" + lang);
        EndRun();
        unit.Stop();
        ::unsetenv("TAVR_UNIT_KEY");
    }
}

// A number outside its range on the command line: the start is refused in the start-up
// box (no window of the program exists yet), which fits the screen with its text whole and
// ends the start when its OK is pressed with the pointer.
TEST(QuenbyLayout, ANumberOutsideItsRangeIsRefusedInTheStartUpBox)
{
    const bool english = tavrlayout::Languages().front();
    const std::string lang = english ? "-enu" : "-rus";
    tavrtest::ScopedHome home;
    tavrtest::ResetStringTables();
    tavrtest::WriteTestKeys();
    std::vector<std::string> args = {"Quenby", "-d64"};
    if (english)
        args.push_back("enu");

    wxString shown;
    std::string problems = "the box was not seen";
    bool pressed = false;
    wxTheApp->CallAfter([&] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxDialog*>(w);
            if (box == nullptr || !box->IsShown() || !box->IsModal())
                continue;
            if (!tavrlayout::AwaitPlaced(box))
                problems = "the box was not placed";
            else
                problems = tavrlayout::ShotAndCheck(box, "Quenby-range-refusal" + lang);
            if (auto* text = dynamic_cast<wxGenericMessageDialog*>(box))
                shown = text->GetMessage();
            auto* ok = dynamic_cast<wxButton*>(box->FindWindow(wxID_OK));
            if (ok == nullptr) {
                box->EndModal(wxID_OK);
                return;
            }
            const wxPoint at = ok->GetScreenRect().GetPosition() + ok->GetSize() / 2;
            pressed = true;
            std::thread([at] {
                const std::string click = "xdotool mousemove --sync " + std::to_string(at.x) + " " +
                                          std::to_string(at.y) + " click 1";
                [[maybe_unused]] int rc = std::system(click.c_str());
            }).detach();
            return;
        }
    });
    // The shared start-up box centres its generic box before the toolkit has made it, which
    // the toolkit asserts on (the programs run with its assertions off; the box centres
    // itself when shown): left out here, where the box itself is checked.
    const wxAssertHandler_t asserts = wxSetAssertHandler(nullptr);
    const bool started = wxGetApp().Start(args);
    wxSetAssertHandler(asserts);
    EXPECT_FALSE(started) << "the start goes on once the box is closed";
    EXPECT_TRUE(pressed) << "the box has no OK button";
    EXPECT_EQ(problems, "");
    g_StringENU = english;
    const CArgRefusal refusal{"-d", "64", {'d', 32, 63}};
    EXPECT_EQ(shown, toWxString(refusal.Text()));
    EXPECT_EQ(wxGetApp().Dialog(), nullptr);
    EXPECT_EQ(wxGetApp().Frame(), nullptr);
    tavrtest::ResetStringTables();
}

}  // namespace
