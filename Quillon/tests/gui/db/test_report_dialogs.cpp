// The report dialogs under Xvfb through the program's application object, against the
// seeded PostgreSQL: the menu item opens its dialog, the lifts and the period are chosen,
// Execute runs the report on the worker and the data file goes to the viewer. The viewer
// here is a stand-in script first on the search path that keeps its arguments and the data
// file; the form generator the real viewer runs then makes the report's text of it with the
// program's blank. Pictures of the dialogs (and, when QUILLON_TABVIEW_SHOTS is set, of the
// real viewer showing the report) in both languages when QUILLON_SHOT_DIR names a folder.
#include "gui/QuillonGui.h"
#include "gui/db/SeededReports.h"

#include "dbtest/DbTestSupport.h"
#include "support/EventsLock.h"
#include "support/ReportTestSupport.h"

#include "ui/MainFrame.h"
#include "ui/DownTimeDialog.h"
#include "ui/IdleLiftDialog.h"
#include "ui/JournalDialog.h"
#include "ui/JournalView.h"
#include "ui/PrilDialogs.h"
#include "ui/TreeLiftRpt.h"
#include "QuillonStrings.h"
#include "ui/WxText.h"

#include <wx/button.h>

#include "seed/SeedStructure.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/slider.h>
#include <wx/radiobox.h>
#include <wx/print.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qgui;
using namespace qtest;

namespace {

// A folder first on PATH with a "Tabview" that writes its arguments, one a line, to
// <folder>/args<n> and copies the data file ("-i") beside them; with QUILLON_TABVIEW_SHOTS
// and a shot name in QUILLON_TABVIEW_SHOT it also runs the real viewer for a picture.
class ViewerStandIn
{
public:
    ViewerStandIn()
    {
        m_Dir = std::filesystem::temp_directory_path() / ("quillon-viewer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Dir);
        const std::string script = (m_Dir / "Tabview").string();
        std::ofstream s(script);
        s << "#!/bin/sh\n"
             "dir=$(dirname \"$0\")\n"
             "n=$(ls \"$dir\" | grep -c '^args')\n"
             "for a in \"$@\"; do case \"$a\" in -i*) cp \"${a#-i}\" \"$dir/data$n\";; esac; done\n"
             "if [ -n \"$QUILLON_TABVIEW_SHOT\" ] && [ -x \"$QUILLON_TABVIEW_BIN\" ]; then\n"
             "  PATH=\"$QUILLON_TABVIEW_PATH:$PATH\" \"$QUILLON_TABVIEW_BIN\" \"$@\" & pid=$!\n"
             "  sleep 4; import -display \"$DISPLAY\" -window root \"$QUILLON_TABVIEW_SHOT\"; kill $pid\n"
             "fi\n"
             "printf '%s\\n' \"$@\" > \"$dir/args$n.tmp\" && mv \"$dir/args$n.tmp\" \"$dir/args$n\"\n";
        s.close();
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_OldPath = path != nullptr ? path : "";
        ::setenv("PATH", (m_Dir.string() + ":" + m_OldPath).c_str(), 1);
    }
    ~ViewerStandIn()
    {
        ::setenv("PATH", m_OldPath.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }
    // The arguments of start n, once it has ended (empty when it did not come).
    std::vector<std::string> Args(int n)
    {
        const auto file = m_Dir / ("args" + std::to_string(n));
        Until([&] { return std::filesystem::exists(file); }, 60000);
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string Data(int n) const { return (m_Dir / ("data" + std::to_string(n))).string(); }

private:
    std::filesystem::path m_Dir;
    std::string m_OldPath;
};

class ReportDialogs : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The seeded database is written in the dialect of the program's connections.
        s_Seed = &UseSeededStructure(App());
    }
    void SetUp() override
    {
        QuillonApp& app = App();
        if (!app.m_SQL0.IsOpen()) {
            ASSERT_TRUE(dbtest::OpenConnect(app.m_SQL0, s_Seed->m_Name));
        }
        if (!app.m_SQL1.IsOpen()) {
            ASSERT_TRUE(dbtest::OpenConnect(app.m_SQL1, s_Seed->m_Name));
        }
    }

    // Chooses every lift and the period 1 to 3 March 2024.
    static void Choose(ReportDialog* d)
    {
        d->SelectAllLifts(true);
        d->BegPicker()->SetValue(wxDateTime(1, wxDateTime::Mar, 2024));
        d->EndPicker()->SetValue(wxDateTime(3, wxDateTime::Mar, 2024));
    }

    // Runs the dialog modally: chooses, executes, and waits for the viewer's start.
    static int Run(ReportDialog* d)
    {
        d->CallAfter([d] {
            Choose(d);
            d->Execute();
        });
        return d->ShowModal();
    }

    // Appendix 1's dialog over a main window, and the events table held in a copy of the
    // installation of the test's own with the program's connections on it (the suite's other
    // tests reopen theirs on the shared one); `mine` names the program's sessions. No lock
    // when that could not be set up (or the program reads through the server).
    struct Held
    {
        Held()
        {
            QuillonApp& app = App();
            frame = new MainFrame("Quillon - test");
            d = dynamic_cast<ReportDialog*>(frame->MakeDialog(1000));
            auto held = std::make_unique<EventsLock>(*s_Seed);
            if (d == nullptr || app.m_Transit || !dbtest::OpenConnect(app.m_SQL0, held->Database()) ||
                !dbtest::OpenConnect(app.m_SQL1, held->Database()) || !held->Hold())
                return;
            mine = EventsLock::Sessions(app.m_SQL0, app.m_SQL1);
            lock = std::move(held);
        }
        MainFrame* frame = nullptr;
        ReportDialog* d = nullptr;
        std::unique_ptr<EventsLock> lock;
        std::string mine;
    };

    static const dbtest::SeededDatabase* s_Seed;
};
const dbtest::SeededDatabase* ReportDialogs::s_Seed = nullptr;

std::string Arg(const std::vector<std::string>& args, const char* option)
{
    for (const std::string& a : args)
        if (a.rfind(option, 0) == 0)
            return a.substr(2);
    return "(none)";
}

// What a dialog shows of its choice and its buttons: read when a run was chosen and again
// after the run was broken off, the two must agree (with Execute and Cancel on, Break off).
struct Choice
{
    explicit Choice(ReportDialog* d)
    {
        for (wxTreeListItem i = d->Tree()->GetFirstItem(); i.IsOk(); i = d->Tree()->GetNextItem(i))
            checked += d->Tree()->IsChecked(i) ? 1 : 0;
        beg = d->BegPicker()->GetValue();
        end = d->EndPicker()->GetValue();
        execute = d->ExecuteButton()->IsEnabled();
        breakOn = d->BreakButton()->IsEnabled();
        cancel = d->CancelButton()->IsEnabled();
    }
    Choice() = default;
    // After the break: the lifts and the period as chosen, back to the choice.
    void ExpectKept(const Choice& chosen) const
    {
        EXPECT_GT(chosen.checked, 0);
        EXPECT_EQ(checked, chosen.checked) << "the lifts chosen were dropped";
        EXPECT_TRUE(beg.IsSameDate(wxDateTime(1, wxDateTime::Mar, 2024)));
        EXPECT_TRUE(end.IsSameDate(wxDateTime(3, wxDateTime::Mar, 2024)));
        EXPECT_TRUE(execute);
        EXPECT_FALSE(breakOn);
        EXPECT_TRUE(cancel);
    }
    int checked = -1;
    wxDateTime beg, end;
    bool execute = false, breakOn = true, cancel = false;
};

}  // namespace

TEST_F(ReportDialogs, EachAppendixRunsFromItsMenuItemToTheViewer)
{
    ViewerStandIn viewer;
    MainFrame* frame = new MainFrame("Quillon - test");
    struct Case
    {
        int menu;
        const char* blank;
    };
    // Every dialog with its defaults.
    const Case cases[] = {{1000, "Pril1"}, {1006, "IdleLift"}, {1001, "Pril2"}, {1002, "Pril3"}, {1004, "Pril5"}, {1007, "DownTime"}, {1009, "StatLift"}, {1010, "SavedVoice"}};
    // The idle-lift report's fault choice as a last report of the run left it.
    IdleLiftDialog::s_Options.SelError = rpt::DefaultFaults();
    // The folder the program makes when it connects.
    std::filesystem::create_directories(QuillonCore::GetPath(QuillonCore::pathWav));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blank);
        wxDialog* dialog = frame->MakeDialog(c.menu);
        ASSERT_NE(dialog, nullptr);
        auto* d = dynamic_cast<ReportDialog*>(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Run(d), wxID_OK);
        EXPECT_EQ(d->LiftList().size(), s_Seed->m_Data.Lifts.size());
        d->Destroy();
        const std::vector<std::string> args = viewer.Args(n);
        ASSERT_EQ(args.size(), 6u);
        EXPECT_EQ(Arg(args, "-b"), c.blank);
        EXPECT_EQ(Arg(args, "-f"), "ParDisp.Dat");
        EXPECT_EQ(args[5], "-d");
        // The data file: its header's period, the closing record, and a text the generator
        // makes of it with the shipped blank, holding the report's count.
        const std::string data = ReadText(viewer.Data(n));
        int status = -1;
        const std::string text = BlankText(viewer.Data(n), c.blank, status);
        EXPECT_EQ(status, 0) << text;
        ++n;
        if (c.menu == 1006) {
            // A column per day, then the total column, in the header and the closing record.
            EXPECT_NE(data.find("&103;01.03.2024\n&104;02.03.2024\n&105;03.03.2024\n&106;" + _S_(3149).ToStr() + "\n"),
                      std::string::npos)
                << data.substr(0, 400);
            EXPECT_NE(data.find("\n>\n$103;"), std::string::npos);
            EXPECT_NE(data.find("$1;1$2;"), std::string::npos);
            EXPECT_NE(text.find("Итого"), std::string::npos);
            continue;
        }
        if (c.menu == 1007) {
            // The sliders' defaults in the header; the lifts' and the grand totals.
            EXPECT_NE(data.find("&1;01.03.2024\n&2;03.03.2024\n"), std::string::npos) << data.substr(0, 200);
            EXPECT_NE(data.find("&13;0\n&14;24\n&15;1\n"), std::string::npos);
            EXPECT_NE(data.find("$50;"), std::string::npos);
            EXPECT_NE(text.find("Итого"), std::string::npos);
            continue;
        }
        if (c.menu == 1009) {
            // Its header carries the times; every lift ends with its totals.
            EXPECT_NE(data.find("&1;01.03.2024 00:00:00 \n&2;03.03.2024 23:59:59 \n"), std::string::npos);
            EXPECT_NE(text.find("Итого"), std::string::npos);
            continue;
        }
        EXPECT_NE(data.find("&1;01.03.2024\n"), std::string::npos) << data.substr(0, 200);
        EXPECT_NE(data.find("&2;03.03.2024\n"), std::string::npos);
        const size_t close = data.rfind("\n>\n$10;");
        ASSERT_NE(close, std::string::npos);
        const std::string count = data.substr(close + 7, data.find_first_of("$@", close + 7) - close - 7);
        EXPECT_NE(text.find(count), std::string::npos) << count;
    }
    frame->Destroy();
    Pump();
}

// Break while the database keeps the report waiting (another session holds the events table;
// the database on a direct connection): the report ends at once, nothing is told, and the
// dialog is back with the lifts and the period chosen; run again once the table is free, the
// report is made. The break reached only a request on the server's SQL channel, and the report
// waited for as long as the table was held.
TEST_F(ReportDialogs, BreakEndsAReportTheDatabaseKeepsWaitingAndKeepsTheChoice)
{
    ViewerStandIn viewer;
    TavrMessageBoxScript boxes;
    QuillonApp& app = App();
    Held held;
    ASSERT_TRUE(held.lock);
    // Not a structured binding: the lambdas below capture them, which clang refuses.
    MainFrame*& frame = held.frame;
    ReportDialog*& d = held.d;
    std::unique_ptr<EventsLock>& lock = held.lock;
    std::string& mine = held.mine;
    Choice chosen, after;
    bool waited = false, ended = false, takesStatements = false;
    d->CallAfter([&] {
        Choose(d);
        chosen = Choice(d);
        d->Execute();
        waited = Until([&] { return lock->Count(mine + " and wait_event_type = 'Lock'") != "0\n"; }, 60000);
        d->Break();
        ended = Until([&] { return !d->WorkerRuns() && d->ExecuteButton()->IsEnabled(); }, 60000);
        Pump();
        takesStatements = !app.m_SQL0.StatementsBroken() && !app.m_SQL1.StatementsBroken();
        after = Choice(d);
        // The table free again: the same choice makes its report.
        lock->Release();
        d->Execute();
    });
    const int result = d->ShowModal();
    d->Destroy();
    frame->Destroy();
    Pump();
    app.m_SQL0.Close();
    app.m_SQL1.Close();
    EXPECT_TRUE(waited) << "the report did not wait on the table";
    EXPECT_TRUE(ended) << "the report waited on for the database";
    EXPECT_TRUE(takesStatements) << "the connections refuse statements once the run has ended";
    after.ExpectKept(chosen);
    EXPECT_EQ(boxes.Count(), 0u) << "the person's own break was told back";
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(viewer.Args(0).size(), 6u) << "the second run made no report";
}

// The program's end (every modal loop ended, as on SIGTERM or a lost link) while the database
// keeps the report waiting: the run is broken off and its worker gone by the time the dialog's
// loop returns, the table still held. Neither that nor the person's Break, once or twice, puts
// a line in the error log or a box on the screen.
TEST_F(ReportDialogs, TheProgramsEndBreaksARunOffAndNoBreakIsLoggedAsAnError)
{
    TavrMessageBoxScript boxes;
    QuillonApp& app = App();
    Held held;
    ASSERT_TRUE(held.lock);
    // Not a structured binding: the lambdas below capture them, which clang refuses.
    MainFrame*& frame = held.frame;
    ReportDialog*& d = held.d;
    std::unique_ptr<EventsLock>& lock = held.lock;
    std::string& mine = held.mine;
    const std::string errors = ErrorLogText();
    auto waiting = [&] { return lock->Count(mine + " and wait_event_type = 'Lock'") != "0\n"; };
    int waited = 0, broken = 0;
    std::string afterBreaks;
    d->CallAfter([&] {
        Choose(d);
        for (int i = 0; i < 2; ++i) {
            d->Execute();
            waited += Until(waiting, 60000) ? 1 : 0;
            d->Break();
            broken += Until([&] { return !d->WorkerRuns() && d->ExecuteButton()->IsEnabled(); }, 60000) ? 1 : 0;
            Pump();
        }
        afterBreaks = ErrorLogText();
        d->Execute();
        waited += Until(waiting, 60000) ? 1 : 0;
        TavrModalWindows::EndAll();
    });
    const int result = d->ShowModal();
    const bool runs = d->WorkerRuns();
    const bool stillWaiting = waiting();
    // Free before the dialog goes: a worker left running would hold its destruction.
    lock->Release();
    d->Destroy();
    frame->Destroy();
    Pump();
    app.m_SQL0.Close();
    app.m_SQL1.Close();
    EXPECT_EQ(waited, 3) << "a run did not wait on the table";
    EXPECT_EQ(broken, 2);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(runs) << "the dialog ended with its run still going";
    EXPECT_FALSE(stillWaiting) << "the run still waited on the table after its dialog ended";
    EXPECT_EQ(afterBreaks, errors) << "a break logged as an error";
    EXPECT_EQ(ErrorLogText(), errors) << "the program's end logged as an error";
    EXPECT_EQ(boxes.Count(), 0u);
}

// Break while the run waits for a connect the database server takes and never answers (the
// session was lost mid-run and its reopen waits): the title names the step it waits on, the
// run ends at once, nothing is told, and the dialog is back with its choices; the connect given
// up is closed when its login comes through late, and the next run reconnects and makes its
// report. The break reached only a statement: the run waited out the login timeout.
TEST_F(ReportDialogs, BreakEndsARunWaitingForAConnectAndKeepsTheChoice)
{
    ViewerStandIn viewer;
    TavrMessageBoxScript boxes;
    QuillonApp& app = App();
    ASSERT_FALSE(app.m_Transit);
    dbtest::HeldServer held;
    // From then on the server holds every new connect; the sessions the run has now end.
    EXPECT_EQ(dbtest::HoldReopens(held, {&app.m_SQL0, &app.m_SQL1}, s_Seed->m_Name), 2);
    auto* frame = new MainFrame("Quillon - test");
    auto* d = dynamic_cast<ReportDialog*>(frame->MakeDialog(1000));
    ASSERT_NE(d, nullptr);
    const wxString title = d->GetTitle();
    Choice chosen, after;
    bool waited = false, ended = false, closed = false;
    wxString waitingTitle, titleAfter;
    d->CallAfter([&] {
        Choose(d);
        chosen = Choice(d);
        d->Execute();
        waited = Until([&] { return app.DBConnecting(); }, 60000);
        d->ShowConnecting();
        waitingTitle = d->GetTitle();
        d->Break();
        // Far below the login timeout: a break that did not reach the connect fails here.
        ended = Until([&] { return !d->WorkerRuns() && d->ExecuteButton()->IsEnabled(); }, 30000);
        Pump();
        titleAfter = d->GetTitle();
        after = Choice(d);
        // The login comes through late: that session is closed, not taken.
        held.Release();
        closed = Until([&] { return app.m_SQL0.AbandonedConnects() + app.m_SQL1.AbandonedConnects() == 0; }, 60000);
        // The same choice again: the run reconnects (the server answers now).
        d->Execute();
    });
    const int result = d->ShowModal();
    d->Destroy();
    frame->Destroy();
    Pump();
    EXPECT_TRUE(waited) << "the run did not wait for a connect";
    EXPECT_EQ(waitingTitle, title + " - " + _W_(IDS_STEP_DATABASE));
    EXPECT_TRUE(ended) << "the run waited on for the connect";
    EXPECT_EQ(titleAfter, title);
    after.ExpectKept(chosen);
    EXPECT_TRUE(closed) << "a connect given up did not end";
    EXPECT_EQ(boxes.Count(), 0u) << "the person's own break was told back";
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(viewer.Args(0).size(), 6u) << "the second run made no report";
    // The next tests open their own connections to the server itself.
    for (SDBConnect* c : {&app.m_SQL0, &app.m_SQL1}) {
        c->Close();
        c->SetLoginTimeout(SDBConnect::s_LoginTimeout);
    }
}

TEST_F(ReportDialogs, PicturesInBothLanguages)
{
    if (!ShotsWanted())
        GTEST_SKIP() << "QUILLON_SHOT_DIR names no folder";
    const std::string dir = std::getenv("QUILLON_SHOT_DIR");
    // The blanks as the build copies them, where the program looks for them run from the
    // build tree.
    ::setenv("TAVR_DATA_DIR", TAVR_BINARY_DIR "/data", 1);
#ifdef QUILLON_TEST_TABVIEW
    ::setenv("QUILLON_TABVIEW_BIN", QUILLON_TEST_TABVIEW, 1);
    // The viewer runs the form generator through the search path.
    ::setenv("QUILLON_TABVIEW_PATH", std::filesystem::path(QUILLON_TEST_BLANKGEN).parent_path().c_str(), 1);
#endif
    ViewerStandIn viewer;
    MainFrame* frame = new MainFrame("Quillon - test");
    int n = 0;
    for (bool english : {false, true}) {
        Language lang(english);
        const std::string sfx = english ? "_en" : "_ru";
        for (int menu : {1000, 1003, 1005, 1006, 1007, 1010}) {
            auto* d = dynamic_cast<ReportDialog*>(frame->MakeDialog(menu));
            ASSERT_NE(d, nullptr);
            d->Show();
            Choose(d);
            if (menu == 1003)
                static_cast<Pril4Dialog*>(d)->FaultBox()->SetSelection(2);
            Pump();
            const std::string name = menu == 1010 ? std::string("voice") : menu == 1007 ? std::string("downtime") : menu == 1006 ? std::string("idlelift") : "pril" + std::to_string(menu - 999);
            EXPECT_TRUE(Shot(d, name + sfx));
            d->Destroy();
            Pump();
        }
        // Three reports as the viewer shows them.
        for (int menu : {1000, 1004, 1009}) {
            const std::string shot = dir + "/report" + std::to_string(menu - 999) + sfx + ".png";
            if (std::getenv("QUILLON_TABVIEW_SHOTS") != nullptr)
                ::setenv("QUILLON_TABVIEW_SHOT", shot.c_str(), 1);
            auto* d = dynamic_cast<ReportDialog*>(frame->MakeDialog(menu));
            EXPECT_EQ(Run(d), wxID_OK);
            d->Destroy();
            const std::vector<std::string> args = viewer.Args(n);
            EXPECT_EQ(args.size(), 6u);
            // The viewer is given the blanks of the program's language.
            EXPECT_EQ(Arg(args, "-p"), std::string(TAVR_BINARY_DIR "/data/Quillon/Blank/") + (english ? "enu/" : ""));
            int status = -1;
            const std::string blank = menu == 1000 ? "Pril1" : menu == 1004 ? "Pril5" : "StatLift";
            tavrtest::WriteFile(dir + "/report" + std::to_string(menu - 999) + sfx + ".txt",
                                BlankText(viewer.Data(n), blank, status, Arg(args, "-p")));
            ::unsetenv("QUILLON_TABVIEW_SHOT");
            ++n;
        }
    }
    frame->Destroy();
    Pump();
    ::unsetenv("TAVR_DATA_DIR");
}

TEST_F(ReportDialogs, TheConversationsExportWritesItsWavFiles)
{
    ViewerStandIn viewer;
    const std::string wav = QuillonCore::GetPath(QuillonCore::pathWav);
    std::filesystem::remove_all(wav);
    std::filesystem::create_directories(wav);
    MainFrame* frame = new MainFrame("Quillon - test");
    auto* d = dynamic_cast<ReportDialog*>(frame->MakeDialog(1010));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Run(d), wxID_OK);
    d->Destroy();
    EXPECT_EQ(viewer.Args(0).size(), 6u);
    const std::string data = ReadText(viewer.Data(0));
    EXPECT_NE(data.find("&13;" + wav + "\n"), std::string::npos);
    size_t listed = 0;
    for (size_t p = data.find("$5;W"); p != std::string::npos; p = data.find("$5;W", p + 1)) {
        ++listed;
        const std::string name = data.substr(p + 3, data.find('$', p + 3) - p - 3);
        EXPECT_TRUE(std::filesystem::exists(wav + name)) << name;
    }
    EXPECT_GT(listed, 0u);
    frame->Destroy();
    Pump();
}

// The down-time sliders keep their rule through the dialog's own controls: an end at or
// before the start moves after it, a minimum wider than the window shrinks to it.
TEST_F(ReportDialogs, TheDownTimeSlidersStayInRange)
{
    MainFrame* frame = new MainFrame("Quillon - test");
    auto* d = dynamic_cast<DownTimeDialog*>(frame->MakeDialog(1007));
    ASSERT_NE(d, nullptr);
    d->Show();
    d->InitDialog();
    d->Slider(0)->SetValue(24);
    d->SetParam();
    EXPECT_EQ(d->Slider(0)->GetValue(), 23);
    EXPECT_EQ(d->Slider(1)->GetValue(), 24);
    d->Slider(0)->SetValue(8);
    d->Slider(1)->SetValue(5);
    d->Slider(2)->SetValue(20);
    d->SetParam();
    EXPECT_EQ(d->Options().WinBeg, 8);
    EXPECT_EQ(d->Options().WinEnd, 9);
    EXPECT_EQ(d->Options().MinHours, 1);
    EXPECT_EQ(d->Slider(2)->GetValue(), 1);
    d->Destroy();
    frame->Destroy();
    Pump();
}

// The idle-lift report has a column per day and room for 31: a longer period is refused
// with a box and the dialog stays; 31 days run.
TEST_F(ReportDialogs, TheIdleLiftReportRefusesMoreThan31DaysAndAPeriodEndingBeforeItStarts)
{
    ViewerStandIn viewer;
    MainFrame* frame = new MainFrame("Quillon - test");
    auto* d = dynamic_cast<IdleLiftDialog*>(frame->MakeDialog(1006));
    ASSERT_NE(d, nullptr);
    int code = -1;
    {
        TavrMessageBoxScript boxes;
        d->CallAfter([&] {
            d->SelectAllLifts(true);
            // The end a day before the start: refused, nothing starts.
            d->BegPicker()->SetValue(wxDateTime(2, wxDateTime::Mar, 2024));
            d->EndPicker()->SetValue(wxDateTime(1, wxDateTime::Mar, 2024));
            d->Execute();
            EXPECT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.LastText(), _W_(3169));
            EXPECT_TRUE(d->ExecuteButton()->IsEnabled());
            EXPECT_FALSE(d->WorkerRuns());
            d->BegPicker()->SetValue(wxDateTime(1, wxDateTime::Mar, 2024));
            d->EndPicker()->SetValue(wxDateTime(1, wxDateTime::Apr, 2024));
            d->Execute();
            EXPECT_EQ(boxes.Count(), 2u);
            EXPECT_EQ(boxes.LastText(), _W_(IDS_PERIOD_TOO_LONG));
            EXPECT_TRUE(d->ExecuteButton()->IsEnabled());
            EXPECT_FALSE(d->WorkerRuns());
            d->EndPicker()->SetValue(wxDateTime(31, wxDateTime::Mar, 2024));
            d->Execute();
        });
        code = d->ShowModal();
    }
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(d->Days().Count, 31);
    d->Destroy();
    const std::vector<std::string> args = viewer.Args(0);
    EXPECT_EQ(Arg(args, "-b"), "IdleLift3");
    EXPECT_NE(ReadText(viewer.Data(0)).find("&134;"), std::string::npos);
    frame->Destroy();
    Pump();
}

// The event journal from its menu item: one lift's lift records of three days become the
// view's rows (counted from the seed), the view sorts them by a column click, and the
// print framework's preview lays them out on pages.
TEST_F(ReportDialogs, TheJournalFromQueryToViewAndPrintout)
{
    MainFrame* frame = new MainFrame("Quillon - test");
    auto* d = dynamic_cast<JournalDialog*>(frame->MakeDialog(1008));
    ASSERT_NE(d, nullptr);
    // The seeded lift with the most events.
    std::map<int, int> perLift;
    for (const auto& e : s_Seed->m_Data.Events)
        ++perLift[e.CodLift];
    int id = 0;
    for (const auto& [lift, n] : perLift)
        if (lift != 0 && (id == 0 || n > perLift[id]))
            id = lift;
    auto* lift = static_cast<::Lift*>(App().m_Cloud.m_Team->FindLift(id));
    ASSERT_NE(lift, nullptr);
    const DBTime from(2024, 3, 1, 0, 0, 0), to(2024, 3, 3, 23, 59, 59);
    size_t expected = 0;
    for (const auto& e : s_Seed->m_Data.Events)
        if (e.CodLift == id && (e.Flags & 1) == 0 && from <= e.DataEvent && e.DataEvent <= to)
            ++expected;
    ASSERT_GT(expected, 0u);
    d->CallAfter([&] {
        d->Tree()->CheckItem(lift->m_Item, wxCHK_CHECKED);
        d->BegPicker()->SetValue(wxDateTime(1, wxDateTime::Mar, 2024));
        d->EndPicker()->SetValue(wxDateTime(3, wxDateTime::Mar, 2024));
        d->RecordBox()->SetSelection(1);
        d->Execute();
    });
    EXPECT_EQ(d->ShowModal(), wxID_OK);
    JournalView* view = d->View();
    d->Destroy();
    ASSERT_NE(view, nullptr);
    Pump();
    EXPECT_EQ(view->Rows().size(), expected);
    EXPECT_EQ(view->Header().CntLift, 1);
    EXPECT_EQ(view->Header().CntRecord, static_cast<int32_t>(expected));
    EXPECT_EQ(view->Header().DatTo.DatShortString().ToStr(), "03.03.2024");
    EXPECT_EQ(view->List()->GetItemCount(), static_cast<long>(expected));
    EXPECT_NE(view->HeaderLabel()->GetLabelText().Find("03.03.2024"), wxNOT_FOUND);
    // The first click on the date sorts ascending, the next descending.
    view->SortBy(0);
    EXPECT_TRUE(view->Ascending());
    EXPECT_LE(view->Rows().front().DataEvent, view->Rows().back().DataEvent);
    view->SortBy(0);
    EXPECT_LE(view->Rows().back().DataEvent, view->Rows().front().DataEvent);
    EXPECT_EQ(view->List()->OnGetItemText(0, 3), toWxString(view->Rows().front().Name));
    EXPECT_GE(view->List()->OnGetItemColumnImage(0, 0), -1);

    // The print preview of the framework lays the rows out on pages.
    {
        wxPrintDialogData data(view->PrintData());
        wxPrintPreview preview(new JournalPrintout(view), nullptr, &data);
        ASSERT_TRUE(preview.IsOk());
        EXPECT_GE(preview.GetMaxPage(), 1);
    }
    if (ShotsWanted()) {
        for (bool english : {false, true}) {
            Language lang(english);
            const std::string sfx = english ? "_en" : "_ru";
            auto* q = dynamic_cast<JournalDialog*>(frame->MakeDialog(1008));
            q->Show();
            Pump();
            EXPECT_TRUE(Shot(q, "journal" + sfx));
            q->Destroy();
            JournalHeaderDTO h = view->Header();
            rpt::JournalRows rows(view->Rows().begin(), view->Rows().end());
            auto* v = new JournalView(frame, h, std::move(rows));
            v->Show();
            Pump();
            EXPECT_TRUE(Shot(v, "journalview" + sfx));
            wxFrame* preview = v->Preview();
            ASSERT_NE(preview, nullptr);
            Pump();
            EXPECT_TRUE(Shot(preview, "journalpreview" + sfx));
            preview->Close(true);
            Pump();
            v->Destroy();
            Pump();
        }
    }
    view->Destroy();
    frame->Destroy();
    Pump();
}
