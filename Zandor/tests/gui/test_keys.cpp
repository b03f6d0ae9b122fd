// Keyboard habits of the console: the frame's menus in each mode and language have an
// underlined letter per menu and item and show the standard keys of their commands; Enter
// presses the default button of the dialogs a dispatcher types into; Escape closes the
// journal window.
#include "frame/LocalPassw.h"
#include "frame/ZandorFrame.h"
#include "journal/OperMsg.h"
#include "journal/SelEvent.h"
#include "test_frame_support.h"
#include "ZandorGuiToolkit.h"

#include "keys/KeyboardCheck.h"
#include "text/DBString.h"
#include "text/StringTable.h"
#include "ui/WindowFit.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <memory>

using namespace frametest;

namespace {

class ConsoleKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadTables();
        host = std::make_unique<RecordingFrameHost>();
        store = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString::FromUTF8(home.Path() + "/.Zandor"),
                                               wxString(), wxCONFIG_USE_LOCAL_FILE);
        CLocalPassw::SetStore(store.get());
        ZandorFrame::SetQuitWait(0);
    }
    void TearDown() override
    {
        zandorgui::Pump();
        ZandorFrame::SetQuitWait(1000);
        CLocalPassw::SetStore(nullptr);
        store.reset();
        host.reset();
        zandortest::ResetStringTables();
    }

    zandortest::TempHome home;
    std::unique_ptr<RecordingFrameHost> host;
    std::unique_ptr<wxFileConfig> store;
};

}  // namespace

TEST_F(ConsoleKeys, EveryModesMenuHasItsLettersInBothLanguagesAndTheStandardKeys)
{
    struct Case
    {
        int mode;
        bool english;
        const char* exit;  // the "Exit" item as shown, its letter marked
    } cases[] = {
        // A work-mode console ends through its command alone (Exit asks nothing there).
        {2, false, "В&ыход"},        {2, true, "E&xit"},          {1, false, "В&ыход\tCtrl+Q"},
        {1, true, "E&xit\tCtrl+Q"}, {3, false, "В&ыход\tCtrl+Q"}, {3, true, "E&xit\tCtrl+Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.english ? " English" : " Russian"));
        g_StringENU = c.english;
        host->mode = c.mode;
        auto* frame = new ZandorFrame(*host, "Zandor");
        frame->Show();
        zandorgui::Pump();
        wxMenuBar* bar = frame->GetMenuBar();
        EXPECT_EQ(tavrkeys::Describe(tavrkeys::CheckMenuBar(bar)), "");
        ASSERT_NE(bar->FindItem(30205), nullptr);
        EXPECT_EQ(bar->FindItem(30205)->GetItemLabel(), wxString::FromUTF8(c.exit));
        if (c.mode == 3) {
            EXPECT_EQ(tavrkeys::AcceleratorOf(bar, 30222), "Ctrl+S");
        }
        EXPECT_EQ(tavrkeys::AcceleratorOf(bar, 30205), c.mode == 2 ? "" : "Ctrl+Q");
        // The tools show the same commands without the menu's marks.
        wxToolBar* tools = frame->GetToolBar();
        ASSERT_NE(tools, nullptr);
        for (size_t i = 0; i < tools->GetToolsCount(); ++i) {
            const wxToolBarToolBase* t = tools->GetToolByPos(static_cast<int>(i));
            EXPECT_EQ(t->GetShortHelp().Find('&'), wxNOT_FOUND) << t->GetShortHelp();
        }
        frame->Destroy();
        zandorgui::Pump();
    }
}

TEST_F(ConsoleKeys, EnterInTheOperatorMessageSavesIt)
{
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Russian");
        g_StringENU = english;
        int sent = 0;
        COperMsg dialog(nullptr, 7, [&](int, int, int, int, const DBString&) {
            ++sent;
            return true;
        });
        dialog.Show();
        zandorgui::Pump();
        EXPECT_EQ(tavrkeys::DefaultLabel(&dialog), wxStripMenuCodes(_W_(30222)));
        EXPECT_EQ(tavrkeys::Describe(tavrkeys::CheckTabOrder(&dialog)), "");
        EXPECT_NE(tavrkeys::PressEnter(&dialog), wxID_NONE);
        EXPECT_EQ(sent, 1);
        dialog.Hide();
    }
}

TEST_F(ConsoleKeys, EscapeClosesTheJournalWindowAndEnterSelects)
{
    InstallWindowFit();
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Russian");
        g_StringENU = english;
        SelEvent d(nullptr, nullptr, nullptr);
        EXPECT_EQ(d.GetDefaultItem(), d.SelectButton);
        // Escape typed in the text filter, as the toolkit hands it over first.
        d.CallAfter([&d] {
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(d.SubstringText);
            d.SubstringText->GetEventHandler()->ProcessEvent(key);
        });
        // A window Escape fails to close still ends the test.
        wxTimer guard;
        guard.Bind(wxEVT_TIMER, [&d](wxTimerEvent&) {
            if (d.IsModal())
                d.EndModal(-5);
        });
        guard.StartOnce(5000);
        EXPECT_NE(d.ShowModal(), -5);
        guard.Stop();
    }
}
