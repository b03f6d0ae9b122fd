// The viewer's window with a report the form generator rendered, started in either
// language of the suite (it speaks Russian in both): it fits the screen and every text is
// whole.
#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/prntbase.h>
#include <wx/wx.h>

#include <wx/progdlg.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Tabview.h"
#include "TabviewDoc.h"
#include "TabviewFrame.h"
#include "TabviewPrint.h"
#include "TabviewProgress.h"
#include "gui/ViewerTestHome.h"
#include "layout/LayoutCheck.h"
#include "layout/OnTop.h"
#include "ui/ScreenFrame.h"

wxIMPLEMENT_APP_NO_MAIN(TabviewApp);

namespace {

void Pump()
{
    for (int k = 0; k < 20; ++k)
        wxTheApp->Yield(true);
}

TEST(TabviewLayout, WindowWithAReportFitsTheScreenWithEveryTextWhole)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display";
    for (const bool english : tavrlayout::Languages()) {
        tabviewtest::ViewerHome home;
        ASSERT_FALSE(home.dir.empty());
        std::vector<std::string> args = {"Tabview", "-o" + home.out, "-i" + home.data + "/report.lbt",
                                         "-p" + home.data + "/", "-breport"};
        if (english)
            args.push_back("enu");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(args.size());

        wxApp::SetInstance(new TabviewApp);
        ASSERT_TRUE(wxEntryStart(argc, argv.data()));
        auto* log = new tabviewtest::CollectLog;
        delete wxLog::SetActiveTarget(log);
        ASSERT_TRUE(wxTheApp->CallOnInit());
        TabviewApp& app = wxGetApp();
        Pump();
        ASSERT_NE(app.m_Frame, nullptr);
        EXPECT_TRUE(log->messages.empty());

        const std::string shot = std::string("Tabview-report") + (english ? "-enu" : "-rus");
        EXPECT_EQ(tavrlayout::ShotAndCheck(app.m_Frame, shot), "");

        // The print preview asks the toolkit for a frame taller than a 768-pixel screen.
        wxCommandEvent preview(wxEVT_MENU, ID_PREVIEW);
        app.m_Frame->OnPrintPreview(preview);
        Pump();
        wxPreviewFrame* frame = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* p = wxDynamicCast(w, wxPreviewFrame))
                frame = p;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(tavrlayout::ShotAndCheck(frame, std::string("Tabview-preview") + (english ? "-enu" : "-rus")), "");
        frame->Close(true);
        Pump();

        EXPECT_TRUE(app.m_Frame->Close());
        Pump();
        app.OnExit();
        wxEntryCleanup();
        std::filesystem::remove(home.out);
    }
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What the user met in the viewer's progress box (a load's, a save's, a preview's): the box,
// shown at once, stood on top and held its job until the pointer had pressed its Cancel.
struct BoxSeen
{
    bool opened = false;
    bool onTop = false;
    bool clicked = false;
    bool cancelled = false;
    std::string stack;  // the windows' stacking when the box was not on top

    void Watch(const std::string& shot)
    {
        opened = onTop = clicked = cancelled = false;
        stack.clear();
        TabviewProgress::s_BoxAfter = std::chrono::milliseconds(0);
        TabviewProgress::s_OnBox = [this, shot](wxProgressDialog& box) {
            if (opened)
                return;
            opened = true;
            // A viewer just started: its frame reaches the screen some moments after it was
            // shown, under a window manager only after the box.
            TabviewFrame* frame = wxGetApp().m_Frame;
            tavrlayout::PumpUntil([frame] { return IsPlacedOnScreen(frame->GetHandle()); });
            onTop = tavrlayout::AwaitOnTop(box.GetHandle(), &stack);
            tavrlayout::LayoutShot(&box, shot);
            wxWindow* cancel = box.FindWindow(wxID_CANCEL);
            if (cancel == nullptr || cancel->GetLabel() != wxString::FromUTF8("Отмена"))
                return;
            std::future<bool> click = tavrlayout::ClickOnScreen(tavrlayout::MiddleOnScreen(cancel));
            cancelled = tavrlayout::PumpUntil([&box] { return box.WasCancelled(); });
            tavrlayout::PumpUntil([&click] { return click.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
            clicked = click.get();
        };
    }
    ~BoxSeen()
    {
        TabviewProgress::s_BoxAfter = std::chrono::seconds(1);
        TabviewProgress::s_OnBox = nullptr;
    }
};

// The print preview of a long table lays its pages out before its window opens, in a box over
// the viewer that counts the pages so far and has Cancel, with a window manager and without
// one: the window then opens on its first page with the count of its pages; Cancel, pressed
// with the pointer, opens no preview and gives the viewer back.
TEST(TabviewLayout, APreviewsPagesAreLaidOutInABoxWithCancel)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string table = home.dir + "/long.txt";
    {
        std::ofstream out(table);
        for (int k = 1; k <= 3000; ++k)
            out << k << " | ул. Садовая, д. " << k % 300 + 1 << " | 01.02.2026 10:00 | 01.02.2026 11:15 | 1ч15м\n";
    }
    std::vector<std::string> args = {"Tabview"};
    std::vector<char*> argv = {args[0].data(), nullptr};
    int argc = 1;
    wxApp::SetInstance(new TabviewApp);
    ASSERT_TRUE(wxEntryStart(argc, argv.data()));
    delete wxLog::SetActiveTarget(new tabviewtest::CollectLog);
    ASSERT_TRUE(wxTheApp->CallOnInit());
    TabviewApp& app = wxGetApp();
    Pump();
    app.m_DocManager->CreateDocument(wxString::FromUTF8(table), wxDOC_SILENT);
    Pump();
    ASSERT_NE(app.m_Frame->GetRCtrl(), nullptr);
    ASSERT_TRUE(tavrlayout::AwaitPlaced(app.m_Frame));

    auto previews = [] {
        std::vector<wxPreviewFrame*> found;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* p = wxDynamicCast(w, wxPreviewFrame); p != nullptr && !p->IsBeingDeleted())
                found.push_back(p);
        return found;
    };
    // The box shows at once here (a person's machine shows it after a second of layout).
    TabviewProgress::s_BoxAfter = std::chrono::milliseconds(0);

    // Laid out to its end: the box told the pages as they came, and went.
    std::vector<wxString> told;
    bool boxPlaced = false;
    TabviewProgress::s_OnBox = [&](wxProgressDialog& box) {
        told.push_back(box.GetMessage());
        if (!boxPlaced) {
            boxPlaced = tavrlayout::AwaitPlaced(&box);
            EXPECT_EQ(tavrlayout::ShotAndCheck(&box, "Tabview-preview-pages"), "");
        }
    };
    wxCommandEvent preview(wxEVT_MENU, ID_PREVIEW);
    app.m_Frame->OnPrintPreview(preview);
    Pump();
    EXPECT_TRUE(boxPlaced);
    ASSERT_GE(told.size(), 2u);
    EXPECT_TRUE(told.front().StartsWith(wxString::FromUTF8("Вёрстка страниц для просмотра: "))) << told.front();
    EXPECT_NE(told.front(), told.back()) << "the count of pages grows";
    std::vector<wxPreviewFrame*> shown = previews();
    ASSERT_EQ(shown.size(), 1u);
    wxPrintPreviewBase* pages = shown[0]->GetControlBar()->GetPrintPreview();
    EXPECT_GT(pages->GetMaxPage(), 20);
    EXPECT_EQ(pages->GetCurrentPage(), 1);
    EXPECT_TRUE(shown[0]->IsShown());
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(wxDynamicCast(w, wxProgressDialog), nullptr) << "the box is gone";
    shown[0]->Close(true);
    Pump();

    // Cancel pressed with the pointer, where the box shows it: the click reaches it only when
    // the box stands above the viewer. The layout waits here until the click has come.
    BoxSeen seen;
    seen.Watch("Tabview-progress-preview");
    app.m_Frame->OnPrintPreview(preview);
    Pump();
    const std::string where = " (" + tavrlayout::ScreenName() + ")";
    ASSERT_TRUE(seen.opened) << "the layout showed no box" << where;
    EXPECT_TRUE(seen.onTop) << "the layout's box is not above the frame" << where << ": " << seen.stack;
    EXPECT_TRUE(seen.clicked) << where;
    EXPECT_TRUE(seen.cancelled) << "the pointer's click on Cancel did not reach the box" << where;
    EXPECT_TRUE(previews().empty()) << "a cancelled layout opens no preview";
    EXPECT_TRUE(app.m_Frame->IsEnabled());

    EXPECT_TRUE(app.m_Frame->Close());
    Pump();
    app.OnExit();
    wxEntryCleanup();
}

// The progress box of a long load, as the viewer opens a report at its start from the report
// program (whose window has the focus), and of a long save stands above the viewer's frame,
// with a window manager (which maps the frame of a viewer just started after the box, and
// stacked the frame over it) and without one, and its Cancel pressed with the pointer stops
// the job: the load opens nothing, the file saved over stays as it was.
TEST(TabviewLayout, TheProgressBoxStandsAboveTheFrameAndItsCancelStopsTheJob)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string data = tabviewtest::Appendix1Data(home.dir, 5000);
    // The report program starts the viewer while its own window has the focus.
    const tavrlayout::OtherProgramWithFocus reportProgram;
    if (std::getenv("TAVR_LAYOUT_WM")) {
        ASSERT_TRUE(reportProgram.Holds()) << "no other program took the focus";
    }
    BoxSeen seen;
    seen.Watch("Tabview-progress-load");
    ASSERT_TRUE(tabviewtest::StartViewer({"Tabview", "-o" + home.out, "-i" + data,
                             "-p" + std::string(TAVR_SOURCE_DIR) + "/Quillon/blanks/", "-bPril1", "-fParDisp.Dat"}));
    TabviewApp& app = wxGetApp();
    const std::string where = " (" + tavrlayout::ScreenName() + ")";
    ASSERT_TRUE(seen.opened) << "the load showed no box" << where;
    EXPECT_TRUE(seen.onTop) << "the load's box is not above the frame" << where << ": " << seen.stack;
    EXPECT_TRUE(seen.clicked) << where;
    EXPECT_TRUE(seen.cancelled) << "the pointer's click on Cancel did not reach the box" << where;
    EXPECT_EQ(app.m_DocManager->GetCurrentDocument(), nullptr) << "a cancelled load opened the table" << where;
    EXPECT_EQ(app.m_Frame->GetTitle(), "Tabview");

    // The whole report, opened without a box, then saved with one over an older file.
    TabviewProgress::s_BoxAfter = std::chrono::hours(1);
    app.m_DocManager->CreateDocument(wxString::FromUTF8(home.out), wxDOC_SILENT);
    auto* doc = dynamic_cast<TabviewDoc*>(app.m_DocManager->GetCurrentDocument());
    ASSERT_NE(doc, nullptr);
    const std::string saved = home.dir + "/saved.tbl";
    std::ofstream(saved) << "an older table";
    seen.Watch("Tabview-progress-save");
    EXPECT_FALSE(doc->OnSaveDocument(wxString::FromUTF8(saved)));
    ASSERT_TRUE(seen.opened) << "the save showed no box" << where;
    EXPECT_TRUE(seen.onTop) << "the save's box is not above the frame" << where << ": " << seen.stack;
    EXPECT_TRUE(seen.clicked) << where;
    EXPECT_TRUE(seen.cancelled) << "the pointer's click on Cancel did not reach the box" << where;
    EXPECT_EQ(ReadAll(saved), "an older table");

    EXPECT_TRUE(app.m_Frame->Close());
    Pump();
    app.OnExit();
    wxEntryCleanup();
}

}  // namespace
