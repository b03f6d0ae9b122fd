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

#include <wx/notebook.h>

#include <cstdlib>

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

}  // namespace
