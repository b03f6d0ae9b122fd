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
#include <string>
#include <thread>
#include <vector>

#include "Tabview.h"
#include "TabviewFrame.h"
#include "TabviewPrint.h"
#include "gui/ViewerTestHome.h"
#include "layout/LayoutCheck.h"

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
    TabviewPrintout::s_BoxAfter = std::chrono::milliseconds(0);

    // Laid out to its end: the box told the pages as they came, and went.
    std::vector<wxString> told;
    bool boxPlaced = false;
    TabviewPrintout::s_OnBox = [&](wxProgressDialog& box) {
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
    bool clicked = false;
    TabviewPrintout::s_OnBox = [&](wxProgressDialog& box) {
        if (clicked)
            return;
        clicked = true;
        ASSERT_TRUE(tavrlayout::AwaitPlaced(&box));
        wxWindow* cancel = box.FindWindow(wxID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->GetLabel(), wxString::FromUTF8("Отмена"));
        const wxPoint at = cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2;
        std::thread pointer([at] {
            const std::string click =
                "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1";
            EXPECT_EQ(std::system(click.c_str()), 0);
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!box.WasCancelled() && std::chrono::steady_clock::now() < until) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        pointer.join();
        EXPECT_TRUE(box.WasCancelled()) << "the click did not reach Cancel";
    };
    app.m_Frame->OnPrintPreview(preview);
    Pump();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(previews().empty()) << "a cancelled layout opens no preview";
    EXPECT_TRUE(app.m_Frame->IsEnabled());

    TabviewPrintout::s_OnBox = nullptr;
    TabviewPrintout::s_BoxAfter = std::chrono::milliseconds(1000);
    EXPECT_TRUE(app.m_Frame->Close());
    Pump();
    app.OnExit();
    wxEntryCleanup();
}

}  // namespace
