// A report reaches the viewer only whole: not after its worker failed, not when its data
// file could not be written whole. The viewer here is a stand-in first on the search path
// that only notes that it was started.
#include "QuillonGui.h"

#include "QuillonStrings.h"
#include "session/FetchPace.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "report/RepStrmW.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ReportDialog.h"
#include "ui/MainFrame.h"
#include "ui/TreeLiftRpt.h"
#include "support/QuillonTestSupport.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace qgui;

namespace {

wxDEFINE_EVENT(TEST_PROGRESS, wxCommandEvent);
wxDEFINE_EVENT(TEST_END, wxCommandEvent);

// A "Tabview" that leaves a mark when it is started.
class ViewerMark
{
public:
    ViewerMark()
    {
        m_Dir = std::filesystem::temp_directory_path() / ("quillon-whole-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Dir);
        const std::string script = (m_Dir / "Tabview").string();
        std::ofstream(script) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_OldPath = path != nullptr ? path : "";
        ::setenv("PATH", (m_Dir.string() + ":" + m_OldPath).c_str(), 1);
    }
    ~ViewerMark()
    {
        ::setenv("PATH", m_OldPath.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }
    // Whether the viewer was started within a while.
    bool Started() { return Until([&] { return std::filesystem::exists(m_Dir / "started"); }, 1500); }

private:
    std::filesystem::path m_Dir;
    std::string m_OldPath;
};

// A report whose worker writes one record and then fails.
class FailingReport : public ReportDialog
{
public:
    FailingReport() : ReportDialog(nullptr, MakeKind(3185, 500, 385, "Test::WorkItemFunc", TEST_PROGRESS, TEST_END))
    {
        Build();
    }

protected:
    bool NeedLift() override { return false; }
    void WriteHeader() override { *m_Out << "&1;" << std::string("01.03.2024") << RepStrmW::endl; }
    void Work(rpt::Run& run) override
    {
        *run.Out << "$1;" << 1 << "@" << RepStrmW::endl;
        throw ErrorXML("the database went away");
    }
    void WriteClosing() override { *m_Out << ">" << RepStrmW::endl << "$10;" << m_Records << "@" << RepStrmW::endl; }
    std::string Blank() override { return "Pril1"; }
};

class ReportWhole : public ::testing::Test
{
protected:
    void TearDown() override { CloseAll(); }
    // The program connected to the stand-in through an entry of its own name (the first entry
    // of a name is the one found), the database through it, each request waiting at most
    // `waitMs`.
    static bool ConnectThrough(qtest::StandIn& stand, const std::string& name, int waitMs)
    {
        QuillonApp& app = App();
        // The connection list as the program holds it once read (the first window test of a
        // run may find none).
        if (app.m_Connects.m_Node == nullptr) {
            app.m_Connects.m_ReportSQL = true;
            app.m_Connects.XMLCreate();
        }
        qtest::Entry(app, name, {"::1"}, stand.Port());
        app.m_Cloud.m_Sender.SetSQLWait(waitMs);
        return app.m_Cloud.Connect(0, L"oper", L"secret-7", DBString(name));
    }
};

}  // namespace

TEST_F(ReportWhole, AReportWhoseWorkerFailedIsToldAndNotShown)
{
    ViewerMark viewer;
    TavrMessageBoxScript boxes;
    auto* d = new FailingReport();
    d->CallAfter([d] { d->Execute(); });
    EXPECT_EQ(d->ShowModal(), wxID_CANCEL);
    d->Destroy();
    Pump();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, _W_(3162));
    EXPECT_FALSE(viewer.Started());
}

TEST_F(ReportWhole, ADataFileThatCannotBeWrittenWholeIsToldAndNotHandedToTheViewer)
{
    ViewerMark viewer;
    TavrMessageBoxScript boxes;
    bool started = true;
    std::string path;
    {
        RepStrmW stream;
        stream << "&1;" << std::string("header") << RepStrmW::endl;
        path = stream.Path();
        // Something else has taken the data file's place meanwhile.
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        started = App().Report(stream, "Pril1", "title");
        EXPECT_EQ(stream.WriteError(), EISDIR);
    }
    EXPECT_FALSE(started);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, toWxString(SaveFailureText(path, EISDIR)));
    EXPECT_TRUE(std::filesystem::is_empty(path));
    EXPECT_FALSE(viewer.Started());
    std::filesystem::remove_all(path);
}

namespace {

int CheckedItems(TreeLiftRpt* tree)
{
    int n = 0;
    for (wxTreeListItem i = tree->GetFirstItem(); i.IsOk(); i = tree->GetNextItem(i))
        n += tree->IsChecked(i) ? 1 : 0;
    return n;
}

}  // namespace

// Break while the server is silent on a request of the report (the database through the
// dispatch server): the request ends at once, not after its whole wait, nothing is told or
// shown, and the dialog is back with the lifts and the period chosen, ready to run again.
// The request waited out its 16 seconds, and the failure then closed the dialog. The server
// answers the request broken off later on: the run made again waits for that answer, which
// is nobody's, and is made of its own.
TEST_F(ReportWhole, BreakEndsARequestTheServerIsSilentOnAndKeepsTheChoice)
{
    qtest::StandIn stand;
    QuillonApp& app = App();
    ASSERT_TRUE(ConnectThrough(stand, "Main", 30000));
    ASSERT_TRUE(app.m_Transit);
    ViewerMark viewer;
    TavrMessageBoxScript boxes;
    auto* frame = new MainFrame("Quillon - test");
    auto* d = dynamic_cast<ReportDialog*>(frame->MakeDialog(1000));
    ASSERT_NE(d, nullptr);
    const wxDateTime beg(1, wxDateTime::Mar, 2024), end(3, wxDateTime::Mar, 2024);
    int checked = 0, checkedAfter = -1;
    bool ended = false, runsAgain = false;
    long long brokeMs = -1;
    wxDateTime begAfter, endAfter;
    bool execute = false, breakOn = true, cancel = false;
    d->CallAfter([&] {
        d->SelectAllLifts(true);
        d->BegPicker()->SetValue(beg);
        d->EndPicker()->SetValue(end);
        checked = CheckedItems(d->Tree());
        stand.Exec("sqlfault mode=late ms=6000");
        const int asked = stand.Server().CountReceived(CMesDisp::mesAcceptSQLAsk);
        d->Execute();
        // The report's first request is on its way to the silent server.
        Until([&] { return stand.Server().CountReceived(CMesDisp::mesAcceptSQLAsk) > asked; }, 10000);
        const auto at = std::chrono::steady_clock::now();
        d->Break();
        ended = Until([&] { return !d->WorkerRuns() && d->ExecuteButton()->IsEnabled(); }, 25000);
        brokeMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - at).count();
        Pump();
        checkedAfter = CheckedItems(d->Tree());
        begAfter = d->BegPicker()->GetValue();
        endAfter = d->EndPicker()->GetValue();
        execute = d->ExecuteButton()->IsEnabled();
        breakOn = d->BreakButton()->IsEnabled();
        cancel = d->CancelButton()->IsEnabled();
        // Run again with the server back: the report is made.
        stand.Exec("sqlfault mode=none");
        EXPECT_TRUE(app.m_Cloud.m_Sender.Held(0) || app.m_Cloud.m_Sender.Held(1)) << "nothing owed of the break";
        d->Execute();
        runsAgain = Until([&] { return viewer.Started(); }, 20000);
    });
    const int result = d->ShowModal();
    d->Destroy();
    frame->Destroy();
    Pump();
    EXPECT_TRUE(ended) << "the run did not end";
    EXPECT_LT(brokeMs, 5000) << "the request waited for the server";
    EXPECT_GT(checked, 0);
    EXPECT_EQ(checkedAfter, checked) << "the lifts chosen were dropped";
    EXPECT_TRUE(begAfter.IsSameDate(beg));
    EXPECT_TRUE(endAfter.IsSameDate(end));
    EXPECT_TRUE(execute);
    EXPECT_FALSE(breakOn);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(boxes.Count(), 0u) << "the person's own break was told back";
    EXPECT_TRUE(runsAgain) << "the dialog could not run its report again";
    EXPECT_EQ(result, wxID_OK);
}

// A report through the dispatch server on a link losing 30% each way: while it runs the
// dialog shows the rows received so far, and once the rows have come later in all than the
// fetch's bound the run ends with one box that names the link, the dialog back with the
// choice for another run. Before, the person saw a greyed button and an empty bar for an
// hour and a half.
TEST_F(ReportWhole, ALossyLinkEndsTheReportWithABoxNamingTheLink)
{
    qtest::StandIn stand;
    QuillonApp& app = App();
    TavrMessageBoxScript boxes;
    ASSERT_TRUE(ConnectThrough(stand, "Lossy", SendRemoteDisp::s_SQLWaitMs));
    ASSERT_TRUE(app.m_Transit);
    app.m_Cloud.m_Sender.SetOverdue(3000);
    ViewerMark viewer;
    auto* frame = new MainFrame("Quillon - test");
    auto* d = dynamic_cast<ReportDialog*>(frame->MakeDialog(1000));
    ASSERT_NE(d, nullptr);
    wxString rowsShown, rowsAfter = "?";
    bool ended = false, execute = false;
    d->CallAfter([&] {
        d->SelectAllLifts(true);
        d->BegPicker()->SetValue(wxDateTime(1, wxDateTime::Jan, 2024));
        d->EndPicker()->SetValue(wxDateTime(31, wxDateTime::Dec, 2024));
        stand.Exec("fault loss=30 inloss=30 seed=23");
        d->Execute();
        Until([&] {
            rowsShown = d->RowsText()->GetLabel();
            return !rowsShown.empty() || !d->WorkerRuns();
        }, 10000);
        ended = Until([&] { return !d->WorkerRuns() && d->ExecuteButton()->IsEnabled(); }, 120000);
        Pump();
        execute = d->ExecuteButton()->IsEnabled();
        rowsAfter = d->RowsText()->GetLabel();
        if (d->IsModal())
            d->EndModal(wxID_CANCEL);
    });
    d->ShowModal();
    d->Destroy();
    frame->Destroy();
    Pump();
    stand.Exec("fault loss=0 inloss=0");
    app.m_Cloud.m_Sender.SetOverdue(FetchPace::s_Overdue.count());
    EXPECT_TRUE(ended) << "the run did not end";
    const DBString format = _S_(IDS_ROWS_FETCHED);
    EXPECT_TRUE(rowsShown.StartsWith(toWxString(format.Left(static_cast<int>(format.find(L"%d")))))) << rowsShown;
    ASSERT_EQ(boxes.Count(), 1u);
    const std::string told = boxes.LastText().utf8_string();
    DBString place = app.m_Cloud.m_Sender.ToStr();
    EXPECT_NE(told.find("Связь с сервером диспетчеризации Lossy (" + place.Trim().ToStr() + ")"),
              std::string::npos)
        << told;
    EXPECT_TRUE(execute) << "the dialog is not back for another run";
    EXPECT_TRUE(rowsAfter.empty()) << rowsAfter;
    EXPECT_FALSE(viewer.Started()) << "a report of part of the rows was shown";
}
