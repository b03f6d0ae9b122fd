// The report program's windows under Xvfb through the program's own application object:
// the connection dialog connecting to the stand-in server (and refusing to close while it
// connects), the parameters dialog, the main window with its menu and keep-alive, and the
// information window; pictures of each in both languages when QUILLON_SHOT_DIR names a
// folder.
#include "QuillonGui.h"

#include "support/QuillonTestSupport.h"

#include "ui/ConnectRules.h"
#include "ui/ConnectionDialog.h"
#include "ui/ConnectionParamsDialog.h"
#include "ui/InfoWindow.h"
#include "ui/MainFrame.h"
#include "ui/ReportDialog.h"
#include "ui/RptValidators.h"

#include "QuillonStrings.h"
#include "base/ErrorXML.h"
#include "QuillonLogs.h"
#include "report/RepStrmW.h"
#include "text/StringTable.h"
#include "ui/InfoMsg.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>
#include <thread>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qgui;
using namespace qtest;

namespace {

class Windows : public ::testing::Test
{
protected:
    void TearDown() override { CloseAll(); }
};

// Watches the main window go: when, and how many boxes had been shown by then.
struct EndWatch
{
    EndWatch(wxWindow* frame, const TavrMessageBoxScript& boxes)
    {
        frame->Bind(wxEVT_DESTROY, [this, frame, &boxes](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == frame) {
                gone = true;
                toldBefore = boxes.Calls().size();
            }
            e.Skip();
        });
    }
    bool gone = false;
    size_t toldBefore = 0;
};

}  // namespace

TEST_F(Windows, AFirstStartHasNoConnectionAndSaysSo)
{
    std::filesystem::remove(QuillonCore::GetPath(QuillonCore::pathConsoleEtc) + "ConnectionList.xml");
    TavrMessageBoxScript boxes;
    auto* d = new ConnectionDialog();
    d->InitDialog();
    EXPECT_EQ(d->m_List->GetCount(), 0u);
    EXPECT_FALSE(d->m_Update->IsEnabled());
    EXPECT_FALSE(d->m_Delete->IsEnabled());
    Click(d->m_Connect);
    EXPECT_EQ(boxes.LastText(), _W_(3170));
    d->Destroy();
}

TEST_F(Windows, ConnectingOpensTheMainWindowWithItsTitleAndKeepAlive)
{
    StandIn stand;
    WriteList(stand.Port());
    auto* d = new ConnectionDialog();
    bool clicked = false;
    d->CallAfter([&] {
        EXPECT_EQ(d->m_List->GetStringSelection(), "Centre");
        EXPECT_EQ(d->m_UserField->GetValue(), "oper");
        d->m_PasswordField->SetValue("secret-7");
        Click(d->m_Connect);
        clicked = true;
        EXPECT_FALSE(d->m_Connect->IsEnabled());
        EXPECT_FALSE(d->m_New->IsEnabled());
    });
    // Closing while connecting is refused with a message; the dialog stays.
    TavrMessageBoxScript boxes;
    d->CallAfter([&] { EXPECT_FALSE(d->Close()); });
    EXPECT_EQ(d->ShowModal(), wxID_OK);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(boxes.LastText(), _W_(IDS_CONNECT_RUNNING));
    MainFrame* frame = d->Frame();
    d->Destroy();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Quillon - Centre.oper (" + _W_(IDS_TRANSIT_MARK) + ")");
    EXPECT_TRUE(frame->Timer().IsRunning());
    EXPECT_EQ(frame->Timer().GetInterval(), MainFrame::s_TickMs);
    // The file now holds the user, and the console's own attribute is still there.
    const std::string list =
        tavrtest::ReadFile(QuillonCore::GetPath(QuillonCore::pathConsoleEtc) + "ConnectionList.xml");
    EXPECT_NE(list.find("PortKelvar=\"5009\""), std::string::npos);
    EXPECT_NE(list.find("SQLIsTransit=\"1\""), std::string::npos);

    // The menu: every report item has its dialog.
    for (int id = MainFrame::s_FirstReport; id <= MainFrame::s_LastReport; ++id) {
        wxDialog* dialog = frame->MakeDialog(id);
        EXPECT_NE(dialog, nullptr) << id;
        if (dialog != nullptr)
            dialog->Destroy();
    }

    // The server stops answering: three lost packets and the keep-alive drops the link,
    // which closes the main window.
    stand.Exec("fault mute=1");
    wxWindowDestroyEvent* none = nullptr;
    (void)none;
    EndWatch end(frame, boxes);
    const bool& gone = end.gone;
    const size_t& toldBefore = end.toldBefore;
    ASSERT_TRUE(Until(
        [&] {
            if (gone)
                return true;
            wxTimerEvent tick(frame->Timer());
            frame->ProcessWindowEvent(tick);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return false;
        },
        60000));
    EXPECT_NE(App().m_ErrorLog.is_open(), false);
    // The program said why it ends before its window went.
    ASSERT_GE(toldBefore, 2u);
    EXPECT_EQ(boxes.Calls()[toldBefore - 1].text, _W_(3191));
}

// The list of connections only remembers the choice: when it cannot be written at the
// connect (a full disk, a folder in its place), that is told with its reason and the connect
// goes on; the connect was refused with the writer's words alone.
TEST_F(Windows, AListThatCannotBeWrittenIsToldAndTheConnectGoesOn)
{
    StandIn stand;
    WriteList(stand.Port());
    const std::string list = QuillonCore::GetPath(QuillonCore::pathConsoleEtc) + "ConnectionList.xml";
    auto* d = new ConnectionDialog();
    d->CallAfter([&] {
        // Read at the start; a folder now stands where it would be written.
        std::filesystem::remove(list);
        std::filesystem::create_directory(list);
        d->m_PasswordField->SetValue("secret-7");
        Click(d->m_Connect);
    });
    TavrMessageBoxScript boxes;
    EXPECT_EQ(d->ShowModal(), wxID_OK);
    MainFrame* frame = d->Frame();
    d->Destroy();
    ASSERT_NE(frame, nullptr) << "the connect did not go on";
    bool told = false;
    for (const auto& call : boxes.Calls())
        told = told || (call.text.Contains(list) && call.text.Contains(_W_(IDS_LIST_NOT_SAVED_GOES_ON)));
    EXPECT_TRUE(told) << boxes.LastText();
    EXPECT_TRUE(std::filesystem::is_directory(list));
    frame->Destroy();
    std::filesystem::remove(list);
}

TEST_F(Windows, TheServerClosingTheLinkIsToldBeforeTheProgramEnds)
{
    StandIn stand;
    WriteList(stand.Port());
    auto* d = new ConnectionDialog();
    d->CallAfter([&] {
        d->m_PasswordField->SetValue("secret-7");
        Click(d->m_Connect);
    });
    ASSERT_EQ(d->ShowModal(), wxID_OK);
    MainFrame* frame = d->Frame();
    d->Destroy();
    ASSERT_NE(frame, nullptr);
    TavrMessageBoxScript boxes;
    EndWatch end(frame, boxes);
    const bool& gone = end.gone;
    const size_t& toldBefore = end.toldBefore;
    stand.Exec("push what=closelink");
    ASSERT_TRUE(Until([&] { return gone; }, 10000));
    // One box, with the end's cause, before the window went.
    ASSERT_EQ(toldBefore, 1u);
    EXPECT_EQ(boxes.Calls()[0].text, _W_(3191));
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

TEST_F(Windows, AFailedConnectReturnsToChoosingAndCanThenClose)
{
    StandIn stand;
    WriteList(stand.Port());
    FastClock fast;
    App().m_Cloud.m_Sender.SetClock(&fast);
    auto* d = new ConnectionDialog();
    // The closer waits for the click: closing first would leave the click to run on a
    // destroyed dialog.
    bool clicked = false;
    d->CallAfter([&] {
        d->m_PasswordField->SetValue("wrong");
        Click(d->m_Connect);
        clicked = true;
    });
    TavrMessageBoxScript boxes;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (clicked && !d->IsConnecting())
            d->Close();
    });
    closer.Start(100);
    EXPECT_EQ(d->ShowModal(), wxID_CANCEL);
    closer.Stop();
    EXPECT_TRUE(d->m_Connect->IsEnabled());
    EXPECT_EQ(d->m_Tick, 0);
    d->Destroy();
    App().m_Cloud.m_Sender.SetClock(nullptr);
}

// A connect whose database channel never answers is broken off once its time has passed:
// while it waits the title names the step, the box names it with what to check, and the
// dialog, ready again at once, connects with the next click. The time passes in the
// dialog's own ticks, given here by hand.
TEST_F(Windows, AConnectThatWaitsTooLongIsBrokenOffNamingItsStep)
{
    StandIn stand;
    WriteList(stand.Port());
    stand.Exec("sqlfault mode=silent kind=1");
    auto* d = new ConnectionDialog();
    const int limit = 20000;
    d->SetConnectLimit(limit);
    const wxString first = d->GetTitle();
    TavrMessageBoxScript boxes;
    d->CallAfter([&] {
        d->m_PasswordField->SetValue("secret-7");
        Click(d->m_Connect);
    });
    int state = 0;
    wxString waitingTitle, endTitle, told;
    bool readyAgain = false;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (state == 0 && d->IsConnecting() && d->GetTitle().Contains(_W_(IDS_STEP_DATABASE))) {
            waitingTitle = d->GetTitle();
            wxTimer hand(d, ConnectionDialog::s_TimerId);
            for (int ms = 0; ms < limit; ms += ConnectionDialog::s_TickMs) {
                wxTimerEvent tick(hand);
                d->OnTimerTick(tick);
            }
            state = 1;
        } else if (state == 1 && !d->IsConnecting()) {
            told = boxes.LastText();
            endTitle = d->GetTitle();
            readyAgain = d->m_Connect->IsEnabled() && d->m_New->IsEnabled();
            stand.Exec("sqlfault mode=none");
            state = 2;
            Click(d->m_Connect);
        }
    });
    driver.Start(20);
    EXPECT_EQ(d->ShowModal(), wxID_OK);
    driver.Stop();
    EXPECT_EQ(state, 2);
    EXPECT_TRUE(waitingTitle.StartsWith(_W_(3214) + "::1")) << waitingTitle;
    EXPECT_EQ(told, ConnectRules::ExpiredText(Cloud::stepDatabase, limit));
    EXPECT_TRUE(told.Contains(_W_(IDS_CHECK_DATABASE))) << told;
    EXPECT_TRUE(told.Contains("20")) << told;
    EXPECT_EQ(endTitle, first);
    EXPECT_TRUE(readyAgain);
    // The broken-off attempt showed no box of its own: only the one that says why.
    EXPECT_EQ(boxes.Calls().size(), 1u);
    MainFrame* frame = d->Frame();
    d->Destroy();
    ASSERT_NE(frame, nullptr);
}

TEST_F(Windows, ParametersDialogEnablesChecksAndAsksBeforeSaving)
{
    CConnectCFG& list = App().m_Connects;
    list.XMLCreate();
    CServerCFG* other = list.AddServer();
    other->Name = L"Other";
    auto entry = std::make_unique<CServerCFG>(&list);
    {
        ConnectionParamsDialog p(entry.get(), false, nullptr);
        EXPECT_EQ(p.m_Kind->GetSelection(), 0) << "a new entry shows TAVRCloud";
        EXPECT_FALSE(p.m_Addr[0]->IsEnabled());
        EXPECT_FALSE(p.m_Changed);
        p.m_Kind->SetSelection(2);
        wxCommandEvent kind(wxEVT_COMBOBOX, p.m_Kind->GetId());
        p.m_Kind->ProcessWindowEvent(kind);
        EXPECT_TRUE(p.m_Addr[0]->IsEnabled());
        EXPECT_FALSE(p.m_Add2->IsEnabled());
        p.m_Add1->SetValue(true);
        wxCommandEvent box(wxEVT_CHECKBOX, p.m_Add1->GetId());
        p.m_Add1->ProcessWindowEvent(box);
        EXPECT_TRUE(p.m_Add2->IsEnabled());
        EXPECT_TRUE(p.m_Addr[1]->IsEnabled());
        p.m_Access->SetSelection(0);
        wxCommandEvent access(wxEVT_COMBOBOX, p.m_Access->GetId());
        p.m_Access->ProcessWindowEvent(access);
        EXPECT_TRUE(p.m_SQLServer->IsEnabled());

        p.m_Name->SetValue("Other");
        p.m_Addr[0]->SetValue("::1");
        TavrMessageBoxScript boxes({wxYES});
        Click(p.m_Save);
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Calls()[0].text, _W_(3178));
        EXPECT_EQ(boxes.Calls()[1].text, _W_(3205)) << "Add1 ticked, address 2 empty";
        EXPECT_TRUE(p.IsShown() || !p.IsModal());
    }
    EXPECT_TRUE(entry->Name.empty()) << "nothing written";
    if (!ShotsWanted())
        return;
    for (bool english : {false, true}) {
        Language lang(english);
        CServerCFG* shown = list.AddServer();
        shown->Name = L"Centre";
        shown->TypServer = 4;
        shown->IPorDNS = {L"10.0.0.5", L"disp.example"};
        shown->PortData = 48000;
        shown->PortServ = 48000;
        shown->SQLIsTransit = false;
        shown->SQLServer = L"db.local:5432";
        auto* p = new ConnectionParamsDialog(shown, true, nullptr);
        p->Show();
        EXPECT_TRUE(Shot(p, english ? "params_en" : "params_ru"));
        p->Destroy();
        Pump();
    }
}

// "Update" on an entry the console made (kind and ports of its own), one field edited and
// saved: the ports are shown as they are and stay, so the console still logs in with it.
TEST_F(Windows, ParametersDialogSavesAnEntryOfTheConsoleWithItsPorts)
{
    CConnectCFG& list = App().m_Connects;
    list.XMLCreate();
    CServerCFG* console = list.AddServer();
    console->Name = L"Console";
    console->TypServer = 4;
    console->IPorDNS = {L"::1"};
    console->PortData = 48000;
    console->PortServ = 48000;
    {
        ConnectionParamsDialog p(console, true, nullptr);
        TavrMessageBoxScript boxes({wxYES});
        p.CallAfter([&] {
            EXPECT_EQ(p.m_PortUDP->GetValue(), 48000);
            EXPECT_EQ(p.m_PortTCP->GetValue(), 48000);
            p.m_Team->SetValue("North");
            Click(p.m_Save);
        });
        EXPECT_EQ(p.ShowModal(), wxID_OK);
        EXPECT_EQ(boxes.Count(), 1u);
    }
    EXPECT_EQ(console->Team, L"North");
    EXPECT_EQ(console->PortData, 48000);
    EXPECT_EQ(console->PortServ, 48000);
    EXPECT_EQ(console->TypServer, 4);
}

TEST_F(Windows, PicturesInBothLanguages)
{
    if (!ShotsWanted())
        GTEST_SKIP() << "QUILLON_SHOT_DIR names no folder";
    StandIn stand;
    WriteList(stand.Port(), "::1;10.0.0.7;");
    for (bool english : {false, true}) {
        Language lang(english);
        const std::string sfx = english ? "_en" : "_ru";
        auto* d = new ConnectionDialog();
        d->InitDialog();
        d->Show();
        EXPECT_TRUE(Shot(d, "connection" + sfx));
        d->Destroy();

        auto* frame = new MainFrame("Quillon - Centre.oper (transit)");
        frame->SetSize(640, 360);
        frame->Show();
        EXPECT_TRUE(Shot(frame, "main" + sfx));
        // The menu's texts, as the menu would show them.
        wxMenu* menu = frame->GetMenuBar()->GetMenu(0);
        std::string texts = frame->GetMenuBar()->GetMenuLabelText(0).utf8_string() + ":";
        for (size_t i = 0; i < menu->GetMenuItemCount(); ++i)
            texts += " | " + menu->FindItemByPosition(i)->GetItemLabelText().utf8_string();
        tavrtest::WriteFile(std::string(std::getenv("QUILLON_SHOT_DIR")) + "/menu" + sfx + ".txt", texts + "\n");
        frame->Destroy();

        auto* info = new InfoWindow(_S_(IDS_SQL_NO_ANSWER).c_str(), true, 0);
        EXPECT_TRUE(Shot(info, "info" + sfx));
        auto* calm = new InfoWindow(_S_(3191).c_str(), false, 0);
        EXPECT_TRUE(Shot(calm, "info_plain" + sfx));
        info->Destroy();
        calm->Destroy();
        Pump();
    }
}

TEST_F(Windows, TheInformationWindowSitsNearTheMiddleAndEndsItself)
{
    auto* w = new InfoWindow(L"Ошибка", true, 2);
    Pump();
    const wxRect area = wxGetClientDisplayRect();
    // The place it asks for: where it stands is that place, or a step off it where another
    // program's window (tests run beside each other on one display) stood first.
    const wxPoint at = w->AskedAt();
    EXPECT_LE(std::abs(at.x - (area.x + (area.width - 256) / 2)), 100);
    EXPECT_LE(std::abs(at.y - (area.y + (area.height - 192) / 2)), 100);
    EXPECT_TRUE(area.Contains(wxRect(w->GetPosition(), w->GetSize()))) << w->GetPosition().x << "," << w->GetPosition().y;
    EXPECT_EQ(w->GetClientSize(), wxSize(256, 192));
    ASSERT_NE(w->Msg(), nullptr);
    EXPECT_EQ(w->Msg()->Timer.GetInterval(), 2000);
    bool gone = false;
    w->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == w)
            gone = true;
        e.Skip();
    });
    EXPECT_TRUE(Until([&] { return gone; }, 5000));
    // Close before the time: the window goes at once.
    auto* v = new InfoWindow(nullptr, false, 0);
    bool closed = false;
    v->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == v)
            closed = true;
        e.Skip();
    });
    Click(v->Msg()->CloseButton);
    EXPECT_TRUE(Until([&] { return closed; }, 2000));
}

namespace {

// The main window with report dialogs of the test's making: one whose construction fails,
// one whose modal run throws what it is given; each records its end.
class FaultyReports : public MainFrame
{
public:
    FaultyReports() : MainFrame("Quillon") {}

    struct Throwing : wxDialog
    {
        Throwing(std::function<void()> act, bool* gone) : wxDialog(nullptr, wxID_ANY, "r"), m_Act(std::move(act)), m_Gone(gone) {}
        ~Throwing() override { *m_Gone = true; }
        int ShowModal() override
        {
            m_Act();
            return wxID_OK;
        }
        std::function<void()> m_Act;
        bool* m_Gone;
    };

    wxDialog* MakeDialog(int) override
    {
        if (!m_Run)
            throw ErrorXML(L"Report dialog ctor", 2, nullptr);
        return new Throwing(m_Run, &m_Gone);
    }

    std::function<void()> m_Run;
    bool m_Gone = false;
};

}  // namespace

TEST_F(Windows, AReportDialogThatFailsIsLoggedAndDestroyedAndTheMenuStaysUsable)
{
    TavrMessageBoxScript shown;
    auto* frame = new FaultyReports;
    auto open = [&] {
        wxCommandEvent e(wxEVT_MENU, MainFrame::s_FirstReport);
        frame->ProcessWindowEvent(e);
        Pump();
    };

    // A constructor that fails: logged and shown, in the program's own box: its name for the
    // title, the error icon (the toolkit's log said "Quillon Information" in the desktop's
    // language, outside the watch of modal windows).
    open();
    ASSERT_EQ(shown.Count(), 1u);
    const TavrMessageBoxCall box = shown.Calls()[0];
    EXPECT_TRUE(box.text.Contains("Report dialog ctor")) << box.text;
    EXPECT_EQ(box.caption, "Quillon");
    EXPECT_TRUE(box.style & wxICON_ERROR);
    EXPECT_EQ(box.style & (wxYES_NO | wxCANCEL), 0) << "a notice";
    // The same failure again within the run is not another box.
    open();
    EXPECT_EQ(shown.Count(), 1u);

    // A modal run that throws: logged only, and the dialog is destroyed whatever it threw.
    const struct
    {
        std::function<void()> run;
        std::string logged;
    } cases[] = {
        {[] { throw ErrorXML("Report query failed"); }, "Report query failed"},
        {[] { throw std::runtime_error("bad_alloc of a kind"); }, "bad_alloc of a kind"},
        {[] { throw 42; }, "MainFrame::OnOpenDialog crashed"},
        {[] {}, ""},
    };
    for (const auto& c : cases) {
        frame->m_Run = c.run;
        frame->m_Gone = false;
        open();
        EXPECT_TRUE(frame->m_Gone) << c.logged;
        EXPECT_EQ(shown.Count(), 1u) << c.logged;
        if (!c.logged.empty()) {
            EXPECT_NE(ErrorLogText().find(c.logged), std::string::npos) << c.logged;
        }
    }
    frame->Destroy();
    Pump();
}

// With no viewer on the search path the report says so twice, as the viewer's start and as
// the report's failure, both under the program's name.
TEST_F(Windows, AViewerThatCannotStartIsToldAndTheReportFails)
{
    const std::string empty = std::filesystem::temp_directory_path() / ("quillon-noviewer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    const char* was = std::getenv("PATH");
    const std::string oldPath = was != nullptr ? was : "";
    ::setenv("PATH", empty.c_str(), 1);
    TavrMessageBoxScript boxes;
    bool started = true;
    {
        RepStrmW stream;
        stream << "&1;" << std::string("header") << RepStrmW::endl;
        started = App().Report(stream, "Pril1.tbl", "title");
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(empty);
    EXPECT_FALSE(started);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, "Tabview startup error");
    EXPECT_EQ(boxes.Calls()[0].caption, "Quillon");
    EXPECT_EQ(boxes.Calls()[1].text, _W_(3098));
    EXPECT_EQ(boxes.Calls()[1].caption, "Quillon");
}

namespace {

// Looks for the first shown dialog of type T once the modal loop runs, hands it to `act`
// and ends it with Cancel.
template <class T>
class WhenShown : public wxTimer
{
public:
    explicit WhenShown(std::function<void(T&)> act) : m_Act(std::move(act)) { Start(20); }
    void Notify() override
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<T*>(w); d != nullptr && d->IsModal()) {
                Stop();
                ++m_Seen;
                m_Act(*d);
                d->EndModal(wxID_CANCEL);
                return;
            }
    }
    int m_Seen = 0;

private:
    std::function<void(T&)> m_Act;
};

}  // namespace

// A connection made with New starts with every flag clear: the database is reached
// directly until the user chooses transit.
TEST_F(Windows, ANewConnectionStartsWithDirectDatabaseAccess)
{
    WriteList(5000);
    auto* d = new ConnectionDialog();
    d->InitDialog();
    d->Show();
    Pump();
    int access = -1;
    WhenShown<ConnectionParamsDialog> params([&](ConnectionParamsDialog& p) { access = p.m_Access->GetSelection(); });
    Click(d->m_New);
    EXPECT_EQ(params.m_Seen, 1);
    EXPECT_EQ(access, 0) << "direct access";
    d->Destroy();
    Pump();
}

TEST_F(Windows, TheInformationWindowShowsItsWholeTextFromItsStart)
{
    // Short texts keep the usual size; a long one (a server's error text, up to 2048 bytes)
    // makes the window taller, within the screen. Either way the text is read from its first
    // character, off the left edge, down to its last, without scrolling; shown as the link's
    // failures show it, from another thread.
    auto* frame = new MainFrame("Quillon - Centre.oper (transit)");
    frame->Show();
    Pump();
    std::wstring longText;
    for (int k = 1; longText.size() < 600; ++k)
        longText += L"ОШИБКА:  отношение \"lift_event_" + std::to_wstring(k) + L"\" не существует; ";
    const std::wstring texts[] = {_S_(IDS_SQL_NO_ANSWER).c_str(), L"Bad NumConnect", longText};
    for (const std::wstring& text : texts) {
        std::thread t([&text] { ShowInfoWindow(DBString(text.c_str()), true, 0); });
        t.join();
        Pump();
        InfoWindow* info = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* i = dynamic_cast<InfoWindow*>(w))
                info = i;
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->Msg(), nullptr);
        wxTextCtrl* area = info->Msg()->Text;
        const wxSize client = area->GetClientSize();
        EXPECT_EQ(area->GetInsertionPoint(), 0);
        const wxPoint first = area->PositionToCoords(0);
        const wxPoint last = area->PositionToCoords(area->GetLastPosition());
        EXPECT_GE(first.x, 2) << "the first character keeps off the left edge";
        EXPECT_GE(first.y, 0);
        EXPECT_GT(last.y, first.y - 1);
        EXPECT_LE(last.y + area->GetCharHeight(), client.y) << "the last line is in the area";
        const wxRect screen = wxGetClientDisplayRect();
        EXPECT_TRUE(screen.Contains(info->GetScreenRect())) << "the window is on the screen";
        if (text == longText)
            EXPECT_GT(info->GetClientSize().y, 192);
        else
            EXPECT_EQ(info->GetClientSize(), wxSize(256, 192));
        // The Close button stays below the text.
        EXPECT_GE(info->Msg()->CloseButton->GetPosition().y, area->GetPosition().y + area->GetSize().y);
        Shot(info, text == longText ? "info_long" : "info_whole");
        info->Destroy();
        Pump();
    }
    frame->Destroy();
    Pump();
}

// The date rule of the report dialogs: a field's text is the date, as typed. The whole text
// must name a day in the pickers' form, and a day before the first the times hold (the
// toolkit's own earliest, 01.01.1900, and every day before 1970) is out of range.
TEST(ReportDates, AFieldNamesItsDayOnlyWhenItsWholeTextIsADayTheTimesHold)
{
    const wxString format = "%d.%m.%Y";
    const wxDateTime first = Rpt::FirstHeldDay();
    const struct
    {
        const char* text;
        Rpt::typDate kind;
        const char* day;  // dd.mm.yyyy when one is named
    } cases[] = {
        {"05.03.2024", Rpt::typDate::ok, "05.03.2024"},
        {" 05.03.2024 ", Rpt::typDate::ok, "05.03.2024"},
        {"5.3.2024", Rpt::typDate::ok, "05.03.2024"},
        {"31.12.9999", Rpt::typDate::ok, "31.12.9999"},
        {"01.01.1900", Rpt::typDate::tooEarly, "01.01.1900"},
        {"31.12.1969", Rpt::typDate::tooEarly, "31.12.1969"},
        {"", Rpt::typDate::notDate, nullptr},
        {"31.02.2024", Rpt::typDate::notDate, nullptr},
        {"01.13.2024", Rpt::typDate::notDate, nullptr},
        {"05.03.2024x", Rpt::typDate::notDate, nullptr},
        {"05.03", Rpt::typDate::notDate, nullptr},
    };
    for (const auto& c : cases) {
        const Rpt::TypedDate d = Rpt::ReadTypedDate(c.text, format, first);
        EXPECT_EQ(d.kind, c.kind) << c.text;
        EXPECT_EQ(d.text, c.text);
        if (c.day != nullptr) {
            EXPECT_EQ(d.day.Format(format), c.day) << c.text;
            EXPECT_EQ(d.day.GetHour(), 0);
        }
    }
    EXPECT_EQ(Rpt::ReadTypedDate(first.Format(format), format, first).kind, Rpt::typDate::ok);
    auto typed = [&](const char* text) { return Rpt::ReadTypedDate(text, format, first); };
    const struct
    {
        const char* beg;
        const char* end;
        Rpt::typPeriod refusal;
    } periods[] = {
        {"01.03.2024", "03.03.2024", Rpt::typPeriod::ok},
        {"01.03.2024", "01.03.2024", Rpt::typPeriod::ok},
        {"03.03.2024", "01.03.2024", Rpt::typPeriod::begAfterEnd},
        {"01.01.1900", "31.03.2024", Rpt::typPeriod::begTooEarly},
        {"01.03.2024", "31.12.1969", Rpt::typPeriod::endTooEarly},
        {"x", "31.12.1969", Rpt::typPeriod::begNotDate},
        {"01.03.2024", "", Rpt::typPeriod::endNotDate},
    };
    for (const auto& p : periods)
        EXPECT_EQ(Rpt::CheckPeriod(typed(p.beg), typed(p.end)), p.refusal) << p.beg << " - " << p.end;
}

// Every report dialog with dates holds its period to that rule before it runs anything: a
// date out of range or a text that is no date is refused with its reason and stays in its
// field as typed (01.01.1900 used to become today, and the report ran from today to the
// end date with no rows and no word), a start after the end is refused, and a good period
// is taken as typed.
TEST_F(Windows, EveryReportDialogRefusesADateOutOfRangeAndAStartAfterTheEnd)
{
    auto* frame = new MainFrame("Quillon - Centre.oper (transit)");
    const wxString format = Rpt::PickerFormat();
    const wxString first = Rpt::FirstHeldDay().Format(format);
    auto day = [&](int d, wxDateTime::Month m, int y) { return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), m, y).Format(format); };
    const wxString early = day(1, wxDateTime::Jan, 1900), before = day(31, wxDateTime::Dec, 1969);
    const wxString mar1 = day(1, wxDateTime::Mar, 2024), mar3 = day(3, wxDateTime::Mar, 2024);
    auto field = [](wxDatePickerCtrl* picker) {
        for (wxWindow* w : picker->GetChildren())
            if (auto* c = dynamic_cast<wxComboCtrl*>(w))
                return c;
        return static_cast<wxComboCtrl*>(nullptr);
    };
    for (int id = 1000; id <= 1010; ++id) {
        SCOPED_TRACE("report dialog " + std::to_string(id));
        auto* d = dynamic_cast<ReportDialog*>(frame->MakeDialog(id));
        ASSERT_NE(d, nullptr);
        d->InitDialog();
        const wxString begLabel = _W_(id == 1008 ? 3267 : 3109), endLabel = _W_(id == 1008 ? 3268 : 3110);
        wxComboCtrl* beg = field(d->BegPicker());
        wxComboCtrl* end = field(d->EndPicker());
        ASSERT_NE(beg, nullptr);
        ASSERT_NE(end, nullptr);
        const struct
        {
            const char* what;
            wxString beg, end;
            wxString box;  // empty: the period is taken
        } rows[] = {
            {"a start of 1900", early, mar3, wxString::Format(_W_(IDS_DATE_TOO_EARLY), begLabel, early, first)},
            {"an end before 1970", mar1, before, wxString::Format(_W_(IDS_DATE_TOO_EARLY), endLabel, before, first)},
            {"a start that is no date", "99.99.9999", mar3,
             wxString::Format(_W_(IDS_NOT_A_DATE), begLabel, "99.99.9999", wxDateTime::Today().Format(format))},
            {"a start after the end", mar3, mar1, _W_(3169)},
            {"a good period", mar1, mar3, wxString()},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.what);
            beg->SetValue(r.beg);
            end->SetValue(r.end);
            TavrMessageBoxScript boxes;
            if (r.box.empty()) {
                // A good period is what the report takes (Execute would run it).
                ASSERT_TRUE(d->TransferDataFromWindow());
                EXPECT_EQ(wxString(d->PeriodBeg().DatShortString().c_str()), "01.03.2024");
                EXPECT_EQ(wxString(d->PeriodEnd().DatShortString().c_str()), "03.03.2024");
                continue;
            }
            d->Execute();
            EXPECT_FALSE(d->WorkerRuns());
            ASSERT_GE(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, r.box);
            EXPECT_EQ(beg->GetValue(), r.beg) << "the field was not left as typed";
            EXPECT_EQ(end->GetValue(), r.end);
            // Nor does the transfer replace what the field holds by another day.
            EXPECT_EQ(d->TransferDataFromWindow(), r.box == _W_(3169));
        }
        d->Destroy();
        Pump();
    }
    frame->Destroy();
    Pump();
}
