// The viewer's window with a report the form generator rendered, started in either
// language of the suite (it speaks Russian in both): it fits the screen and every text is
// whole.
#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/prntbase.h>
#include <wx/wx.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Tabview.h"
#include "TabviewDoc.h"
#include "TabviewFrame.h"
#include "gui/ViewerTestHome.h"
#include "layout/LayoutCheck.h"
#include "layout/OnTop.h"
#include "ui/ScreenFrame.h"

#include <wx/progdlg.h>

#include <chrono>
#include <fstream>
#include <sstream>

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

// What the user met in a progress box: the box, shown at once, held its job until the
// pointer had pressed its Cancel.
struct BoxSeen
{
    bool opened = false;
    bool onTop = false;
    bool clicked = false;
    bool cancelled = false;
    std::string stack;  // the windows' stacking when the box was not on top

    void Watch()
    {
        TabviewDoc::s_BoxAfter = std::chrono::milliseconds(0);
        TabviewDoc::s_BoxOpened = [this](wxProgressDialog& box) {
            *this = BoxSeen();
            opened = true;
            // A viewer just started: its frame reaches the screen some moments after it was
            // shown, under a window manager only after the box.
            TabviewFrame* frame = wxGetApp().m_Frame;
            tavrlayout::PumpUntil([frame] { return IsPlacedOnScreen(frame->GetHandle()); });
            onTop = tavrlayout::AwaitOnTop(box.GetHandle(), &stack);
            tavrlayout::LayoutShot(&box, "Tabview-progress");
            wxWindow* cancel = box.FindWindow(wxID_CANCEL);
            if (cancel == nullptr)
                return;
            std::future<bool> click = tavrlayout::ClickOnScreen(tavrlayout::MiddleOnScreen(cancel));
            cancelled = tavrlayout::PumpUntil([&box] { return box.WasCancelled(); });
            tavrlayout::PumpUntil([&click] { return click.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
            clicked = click.get();
        };
    }
    ~BoxSeen()
    {
        TabviewDoc::s_BoxAfter = std::chrono::seconds(1);
        TabviewDoc::s_BoxOpened = nullptr;
    }
};

// The progress box of a long load, as the viewer opens a report at its start, and of a long
// save stands above the viewer's frame, with a window manager (which maps the frame of a
// viewer just started after the box) and without one, and its Cancel pressed with the
// pointer stops the job: the load opens nothing, the file saved over stays as it was.
TEST(TabviewLayout, TheProgressBoxStandsAboveTheFrameAndItsCancelStopsTheJob)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string data = tabviewtest::Appendix1Data(home.dir, 5000);
    BoxSeen seen;
    seen.Watch();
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
    TabviewDoc::s_BoxAfter = std::chrono::hours(1);
    app.m_DocManager->CreateDocument(wxString::FromUTF8(home.out), wxDOC_SILENT);
    auto* doc = dynamic_cast<TabviewDoc*>(app.m_DocManager->GetCurrentDocument());
    ASSERT_NE(doc, nullptr);
    const std::string saved = home.dir + "/saved.tbl";
    std::ofstream(saved) << "an older table";
    seen.Watch();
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
