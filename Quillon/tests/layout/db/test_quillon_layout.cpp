// The report program's windows in the language of this run (one run per process), with the
// structure of a small seeded installation loaded: the connection dialog, the main window,
// every report dialog the main menu opens and the information window. Each fits the screen
// and shows every text whole.
#include "gui/QuillonGui.h"
#include "gui/db/SeededReports.h"

#include "ui/ConnectRules.h"
#include "ui/ConnectionDialog.h"
#include "ui/ConnectionParamsDialog.h"
#include "ui/InfoWindow.h"
#include "ui/MainFrame.h"
#include "ui/ReportDialog.h"
#include "ui/RptValidators.h"
#include "ui/TreeLiftRpt.h"

#include "QuillonStrings.h"
#include "layout/LayoutCheck.h"
#include "layout/OnTop.h"
#include "layout/RealInput.h"
#include "dbtest/DbTestSupport.h"
#include "support/QuillonTestSupport.h"
#include "ui/ModalWindows.h"
#include "seed/Seed.h"
#include "seed/SeedStructure.h"

#include <wx/button.h>
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/combo.h>
#include <wx/dialog.h>
#include <wx/datectrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <optional>

using namespace qgui;

namespace {

// One language a run (CTest sets TAVR_LAYOUT_LANG), the program's for the test and put back
// however the test ends.
class QuillonLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<bool> languages = tavrlayout::Languages();
        ASSERT_EQ(languages.size(), 1u) << "one language per run: set TAVR_LAYOUT_LANG (CTest does)";
        m_Language.emplace(languages[0]);
        m_Where = " (" + tavrlayout::ScreenName() + (languages[0] ? ", enu)" : ", rus)");
    }
    void TearDown() override { m_Language.reset(); }
    static std::string Lang() { return g_StringENU ? "-enu" : "-rus"; }

    std::optional<qtest::Language> m_Language;
    std::string m_Where;
};

void Check(wxTopLevelWindow* window, const std::string& shot)
{
    Pump();
    Until([] { return false; }, 200);
    tavrlayout::LayoutShot(window, shot);
    Shot(window, shot + "-" + tavrlayout::ScreenName());
    const std::vector<std::string> problems = tavrlayout::CheckShownWindows();
    EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                  << tavrlayout::Describe(problems);
}

TEST_F(QuillonLayout, EveryWindowFitsTheScreenWithEveryTextWhole)
{
    const std::string lang = Lang();

    TAVRCloud::SeedOptions options = TAVRCloud::SeedOptions::Preset("test");
    options.IncidentsPerLiftDay = 0;
    options.StatsPerLiftDay = 0;
    options.ConversationsPerLiftMonth = 0;
    options.PlantEdges = false;
    QuillonApp& app = App();
    app.m_Cloud.Clear();
    app.m_Cloud.XMLLoadDispStructStr(TAVRCloud::SeedStructure(TAVRCloud::GenerateSeed(options)).c_str());
    app.m_UserTeam = 1;

    auto* connection = new ConnectionDialog();
    connection->InitDialog();
    connection->Show();
    Check(connection, "Quillon-connection" + lang);
    connection->Destroy();
    Pump();

    CConnectCFG& list = app.m_Connects;
    list.XMLCreate();
    // An entry of a server with its own database, every field shown filled.
    CServerCFG* shown = list.AddServer();
    shown->Name = L"Centre";
    shown->IPorDNS = {L"10.0.0.5", L"disp.example"};
    shown->SQLIsTransit = false;
    shown->SQLServer = L"db.local:5432";
    auto* params = new ConnectionParamsDialog(shown, true, nullptr);
    params->Show();
    Check(params, "Quillon-params" + lang);
    params->Destroy();
    Pump();

    auto* frame = new MainFrame(ConnectRules::MainTitle(L"Centre", L"oper", true, L""));
    frame->Show();
    Check(frame, "Quillon-main" + lang);
    for (int menu = 1000; menu <= 1010; ++menu) {
        wxDialog* d = frame->MakeDialog(menu);
        ASSERT_NE(d, nullptr) << menu;
        if (auto* report = dynamic_cast<ReportDialog*>(d))
            report->SelectAllLifts(true);
        d->Show();
        Check(d, "Quillon-dialog" + std::to_string(menu) + lang);
        // Make, Break and Cancel are whole: each at least as large as its label needs, all
        // inside the dialog.
        if (auto* report = dynamic_cast<ReportDialog*>(d)) {
            Pump();
            for (wxButton* b : {report->ExecuteButton(), report->BreakButton(), report->CancelButton()}) {
                const wxSize best = b->GetBestSize();
                EXPECT_GE(b->GetSize().x, best.x) << menu << " " << b->GetLabel();
                EXPECT_GE(b->GetSize().y, best.y) << menu << " " << b->GetLabel();
                EXPECT_TRUE(wxRect(d->GetClientSize()).Contains(b->GetRect())) << menu << " " << b->GetLabel();
            }
        }
        d->Destroy();
        Pump();
    }
    frame->Destroy();
    Pump();

    auto* info = new InfoWindow(_S_(3198).c_str(), true, 0);
    Check(info, "Quillon-info" + lang);
    info->Destroy();
    Pump();
    app.m_Cloud.Clear();
}

// A start date typed with the keyboard before the first day the report's times hold (the
// toolkit's own earliest, 1 January 1900), then Tab, then Execute pressed with the pointer,
// in the dialog shown as the menu shows it (modal): the field keeps the date as typed (the
// picker used to put today back), the box refuses it with its reason and nothing runs;
// Cancel, pressed with the pointer, closes the dialog.
TEST_F(QuillonLayout, ADateTypedOutOfRangeStaysAsTypedAndExecuteRefusesItWithItsReason)
{
    const std::string lang = Lang();
    auto* frame = new MainFrame(ConnectRules::MainTitle(L"Centre", L"oper", true, L""));
    frame->Show();
    auto* d = dynamic_cast<ReportDialog*>(frame->MakeDialog(1000));
    ASSERT_NE(d, nullptr);
    d->SelectAllLifts(true);
    wxComboCtrl* field = nullptr;
    for (wxWindow* w : d->BegPicker()->GetChildren())
        if (auto* c = dynamic_cast<wxComboCtrl*>(w))
            field = c;
    ASSERT_NE(field, nullptr);
    const wxString format = Rpt::PickerFormat();
    const wxString typed = wxDateTime(1, wxDateTime::Jan, 1900).Format(format);

    // The person's steps, one at a time as the windows come: each waits for what the one
    // before brought about, within 10 s.
    int step = 0;
    wxString kept, told;
    bool ranLate = false;
    auto started = std::chrono::steady_clock::now();
    auto next = [&] {
        ++step;
        started = std::chrono::steady_clock::now();
    };
    wxTimer person;
    person.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GtkWidget* box = tavrlayout::ShownMessageBox();
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
            ADD_FAILURE() << "step " << step << " did not come about";
            person.Stop();
            if (box != nullptr)
                gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
            if (d->IsModal())
                d->EndModal(wxID_CANCEL);
            return;
        }
        switch (step) {
        case 0:
            if (tavrlayout::AwaitPlaced(d, std::chrono::milliseconds(100))) {
                tavrlayout::PressWithPointer(field->GetTextCtrl());
                next();
            }
            break;
        case 1:
            if (field->GetTextCtrl()->HasFocus()) {
                tavrlayout::Xdotool("key --clearmodifiers ctrl+a BackSpace");
                tavrlayout::Xdotool("type --delay 40 '" + typed.utf8_string() + "'");
                next();
            }
            break;
        case 2:
            if (field->GetValue() == typed) {
                tavrlayout::Xdotool("key Tab");
                next();
            }
            break;
        case 3:
            if (!field->GetTextCtrl()->HasFocus()) {
                kept = field->GetValue();
                tavrlayout::PressWithPointer(d->ExecuteButton());
                next();
            }
            break;
        case 4:
            if (box != nullptr && tavrlayout::AwaitPlacedDialog(box, std::chrono::milliseconds(100))) {
                told = wxString::FromUTF8(tavrlayout::MessageBoxText(box));
                tavrlayout::DialogShot(box, "Quillon-date-refused" + lang);
                ranLate = d->WorkerRuns();
                tavrlayout::PressMessageBoxButton(box, tavrlayout::typBoxButton::ok);
                next();
            }
            break;
        case 5:
            if (box == nullptr) {
                tavrlayout::PressWithPointer(d->CancelButton());
                next();
            }
            break;
        default: break;
        }
    });
    person.Start(100);
    EXPECT_EQ(d->ShowModal(), wxID_CANCEL);
    person.Stop();
    EXPECT_EQ(step, 6);
    EXPECT_EQ(kept, typed) << "the field did not keep the date as typed";
    told.Replace("\n", " ");
    EXPECT_EQ(told, wxString::Format(_W_(IDS_DATE_TOO_EARLY), _W_(3109), typed, Rpt::FirstHeldDay().Format(format)));
    EXPECT_FALSE(ranLate);
    EXPECT_EQ(field->GetValue(), typed);
    d->Destroy();
    frame->Destroy();
    Pump();
}

// The information windows on the screen now.
std::vector<InfoWindow*> InfoWindowsShown()
{
    std::vector<InfoWindow*> shown;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* info = dynamic_cast<InfoWindow*>(w); info != nullptr && w->IsShown() && !w->IsBeingDeleted())
            shown.push_back(info);
    return shown;
}

// A report run while the server does not answer, then the link lost, at the user's seat, with
// a window manager and without one: the box telling why no report was made stands on top, over
// the report dialog, with one information window of the failure (the report's requests all
// fail the same way) over the dialog and under the box; the box of the lost link comes on top of it; its OK, pressed with the
// pointer, ends the program's windows: the box beneath and the report dialog end, then the
// main window goes (before, the main window went first, the report dialog lost the window it
// stood over, the window manager stacked it over its own box, and the program waited for ever).
TEST_F(QuillonLayout, AStalledServerEndsTheReportAndThenTheProgramWithEachBoxOnTop)
{
    const std::string& where = m_Where;
    CloseAll();
    qtest::StandIn stand;
    WriteList(stand.Port());
    App().m_Cloud.m_Sender.SetSQLWait(1000);
    auto* connect = new ConnectionDialog();
    connect->CallAfter([connect] {
        connect->m_PasswordField->SetValue("secret-7");
        wxCommandEvent click(wxEVT_BUTTON, connect->m_Connect->GetId());
        click.SetEventObject(connect->m_Connect);
        connect->m_Connect->ProcessWindowEvent(click);
    });
    ASSERT_EQ(connect->ShowModal(), wxID_OK);
    MainFrame* frame = connect->Frame();
    connect->Destroy();
    ASSERT_NE(frame, nullptr);
    const wxWeakRef<MainFrame> main(frame);
    ASSERT_TRUE(tavrlayout::AwaitPlaced(frame));
    stand.Exec("fault mute=1");

    const std::string result = wxString(_W_(IDS_DB_REPORT_FAILED)).Left(20).utf8_string();
    const std::string lost = wxString(_W_(3191)).utf8_string();
    auto* report = dynamic_cast<ReportDialog*>(frame->MakeDialog(1000));
    ASSERT_NE(report, nullptr);
    size_t infoWindows = 0;
    bool infoOverDialog = false;
    tavrlayout::BoxAnswers person({{result, GTK_RESPONSE_OK,
                                    [&] {
                                        const std::vector<InfoWindow*> info = InfoWindowsShown();
                                        infoWindows = info.size();
                                        infoOverDialog = info.size() == 1 &&
                                                         tavrlayout::StackPlace(info[0]->GetHandle()) >
                                                             tavrlayout::StackPlace(report->GetHandle());
                                        // The keep-alive's third lost packet, or the server's close.
                                        App().PostClrConnect();
                                    }},
                                   {lost, GTK_RESPONSE_OK}},
                                  std::chrono::seconds(20));
    report->CallAfter([report] {
        tavrlayout::AwaitPlaced(report);
        report->SelectAllLifts(true);
        // Make, pressed with the pointer.
        std::future<bool> click = tavrlayout::ClickOnScreen(tavrlayout::MiddleOnScreen(report->ExecuteButton()));
        tavrlayout::PumpUntil([&] { return click.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    });
    // Should the program leave the user stuck, the test ends what is open after a minute.
    bool stuck = false;
    wxTimer giveUp;
    giveUp.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        stuck = true;
        TavrModalWindows::EndAll();
    });
    giveUp.StartOnce(60000);
    EXPECT_EQ(report->ShowModal(), wxID_CANCEL);
    giveUp.Stop();
    EXPECT_FALSE(stuck) << "the report dialog stayed open" << where;
    report->Destroy();
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return person.Done(); })) << person.Describe() << where;
    for (const tavrlayout::BoxAnswers::Met& m : person.Seen())
        EXPECT_TRUE(m.onTop && m.clicked) << person.Describe() << where;
    ASSERT_EQ(person.Seen().size(), 2u);
    EXPECT_EQ(person.Seen()[1].owner, "Quillon") << "the lost link's box stands over the report's" << where;
    EXPECT_EQ(infoWindows, 1u) << "one information window for one failure" << where;
    EXPECT_TRUE(infoOverDialog) << "the information window went behind the report dialog" << where;
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return !main; })) << "the main window did not go" << where;
    App().m_Cloud.m_Sender.SetSQLWait(SendRemoteDisp::s_SQLWaitMs);
    CloseAll();
}

// Break, pressed with the pointer, while the report waits for its database to take a connect
// (the session was lost and the server takes the new connection and never answers): the title
// names the database step while it waits; the run ends at once, well within the login
// timeout, no box comes, and the dialog is back with its choice; Cancel, pressed with the
// pointer, closes it. The break reached only a statement: the run waited out the timeout.
TEST_F(QuillonLayout, BreakPressedWhileTheReportWaitsForAConnectEndsTheRunAndKeepsTheChoice)
{
    const std::string& where = m_Where;
    CloseAll();
    QuillonApp& app = App();
    app.m_Transit = false;
    const dbtest::SeededDatabase& seed = UseSeededStructure(app);
    dbtest::HeldServer held;
    // From then on the server holds every new connect; the sessions the run has now end.
    EXPECT_EQ(dbtest::HoldReopens(held, {&app.m_SQL0, &app.m_SQL1}, seed.m_Name), 2);

    auto* frame = new MainFrame(ConnectRules::MainTitle(L"Centre", L"oper", false, L"db"));
    frame->Show();
    auto* d = dynamic_cast<ReportDialog*>(frame->MakeDialog(1000));
    ASSERT_NE(d, nullptr);
    const wxString title = d->GetTitle();
    const auto checkedOf = [d] {
        int n = 0;
        for (wxTreeListItem i = d->Tree()->GetFirstItem(); i.IsOk(); i = d->Tree()->GetNextItem(i))
            n += d->Tree()->IsChecked(i) ? 1 : 0;
        return n;
    };
    int checked = 0;

    int step = 0;
    wxString waitingTitle, titleAfter;
    int checkedAfter = -1;
    bool boxAfter = true, executeOn = false, breakOn = true, cancelOn = false;
    auto started = std::chrono::steady_clock::now();
    auto next = [&] {
        ++step;
        started = std::chrono::steady_clock::now();
    };
    wxTimer person;
    person.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Each step within 10 s: far below the login timeout.
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
            ADD_FAILURE() << "step " << step << " did not come about" << where;
            person.Stop();
            app.BreakRequests();
            tavrlayout::PumpUntil([&] { return !d->WorkerRuns(); });
            if (d->IsModal())
                d->EndModal(wxID_CANCEL);
            return;
        }
        switch (step) {
        case 0:
            if (tavrlayout::AwaitPlaced(d, std::chrono::milliseconds(100))) {
                // The tree is filled as the dialog opens.
                d->SelectAllLifts(true);
                checked = checkedOf();
                tavrlayout::PressWithPointer(d->ExecuteButton());
                next();
            }
            break;
        case 1:
            if (app.DBConnecting() && d->BreakButton()->IsEnabled()) {
                d->ShowConnecting();
                waitingTitle = d->GetTitle();
                tavrlayout::PressWithPointer(d->BreakButton());
                next();
            }
            break;
        case 2:
            if (!d->WorkerRuns() && d->ExecuteButton()->IsEnabled()) {
                titleAfter = d->GetTitle();
                checkedAfter = checkedOf();
                boxAfter = tavrlayout::ShownMessageBox() != nullptr;
                executeOn = d->ExecuteButton()->IsEnabled();
                breakOn = d->BreakButton()->IsEnabled();
                cancelOn = d->CancelButton()->IsEnabled();
                tavrlayout::PressWithPointer(d->CancelButton());
                next();
            }
            break;
        default: break;
        }
    });
    person.Start(100);
    EXPECT_EQ(d->ShowModal(), wxID_CANCEL) << where;
    person.Stop();
    EXPECT_EQ(step, 3) << where;
    EXPECT_EQ(waitingTitle, title + " - " + _W_(IDS_STEP_DATABASE)) << where;
    EXPECT_EQ(titleAfter, title) << where;
    EXPECT_GT(checked, 0);
    EXPECT_EQ(checkedAfter, checked) << "the lifts chosen were dropped" << where;
    EXPECT_FALSE(boxAfter) << "the person's own break was told back" << where;
    EXPECT_TRUE(executeOn) << where;
    EXPECT_FALSE(breakOn) << where;
    EXPECT_TRUE(cancelOn) << where;
    d->Destroy();
    frame->Destroy();
    Pump();
    // The connect given up ends with the server; the connections are the test's no longer.
    held.Release();
    EXPECT_TRUE(Until([&] { return app.m_SQL0.AbandonedConnects() + app.m_SQL1.AbandonedConnects() == 0; }, 60000));
    for (SDBConnect* c : {&app.m_SQL0, &app.m_SQL1}) {
        c->ResumeStatements();
        c->Close();
        c->SetLoginTimeout(SDBConnect::s_LoginTimeout);
    }
    CloseAll();
}

}  // namespace
