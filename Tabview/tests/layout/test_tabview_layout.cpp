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
#include "TabviewFrame.h"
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

}  // namespace
