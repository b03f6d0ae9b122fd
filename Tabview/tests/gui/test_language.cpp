// The viewer in each language of the suite under the system locale of the other. It has
// Russian texts only and ignores 'enu': an English start shows the same Russian window as a
// Russian one (menus, tools, title) and reports a failed form generation in Russian, and
// nothing of it is in Latin letters but the names both interfaces write alike.
#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/prntbase.h>
#include <wx/toolbar.h>
#include <wx/wx.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Tabview.h"
#include "TabviewFrame.h"
#include "ViewerTestHome.h"
#include "language/LanguageWalk.h"

namespace {

using tabviewtest::CollectLog;

// The texts of the frame's menus and tools, in order.
std::vector<wxString> FrameTexts(TabviewFrame* frame)
{
    std::vector<wxString> texts = {frame->GetTitle()};
    wxMenuBar* bar = frame->GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        texts.push_back(bar->GetMenuLabelText(i));
        for (wxMenuItem* item : bar->GetMenu(i)->GetMenuItems())
            texts.push_back(item->GetItemLabel());
    }
    wxToolBar* tools = frame->GetToolBar();
    for (size_t i = 0; i < tools->GetToolsCount(); ++i)
        texts.push_back(tools->GetToolByPos(static_cast<int>(i))->GetShortHelp());
    return texts;
}

TEST(TabviewLanguage, AnEnglishStartShowsTheSameRussianTexts)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const wxString failed = wxString::FromUTF8("Ошибка при формировании печатной формы ");

    std::vector<wxString> russianTexts;
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "'enu' under ru_RU.UTF-8" : "Russian under C.UTF-8");
        setenv("LANG", english ? "ru_RU.UTF-8" : "C.UTF-8", 1);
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
        auto* log = new CollectLog;
        delete wxLog::SetActiveTarget(log);
        ASSERT_TRUE(wxTheApp->CallOnInit());
        TabviewApp& app = wxGetApp();
        tavrlang::Pump();
        ASSERT_NE(app.m_Frame, nullptr);
        EXPECT_TRUE(log->Told().empty());
        EXPECT_EQ(app.m_Frame->GetTitle(), wxString::FromUTF8(home.out) + " - Tabview");

        // The Russian check in both starts: no word in Latin letters (the title's path is the
        // user's file). The toolkit gives the standard items (open, save, ...) its own help
        // text, which a frame shows only in a status bar: the viewer has none.
        EXPECT_EQ(app.m_Frame->GetStatusBar(), nullptr);
        std::vector<std::string> problems;
        for (const std::string& p : tavrlang::CheckShownWindows(false))
            if (p.find(" menu help: ") == std::string::npos)
                problems.push_back(p);
        EXPECT_EQ(tavrlang::Describe(problems), "");
        // The print preview is the toolkit's window; it speaks the viewer's language too (its
        // buttons, tool tips, page count and title; the page shows the report).
        wxCommandEvent preview(wxEVT_MENU, ID_PREVIEW);
        app.m_Frame->OnPrintPreview(preview);
        tavrlang::Pump();
        wxPreviewFrame* shown = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* p = wxDynamicCast(w, wxPreviewFrame))
                shown = p;
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->GetTitle().EndsWith(wxString::FromUTF8(" Предпросмотр"))) << shown->GetTitle();
        problems.clear();
        for (const std::string& p : tavrlang::CheckShownWindows(false))
            if (p.find(" menu help: ") == std::string::npos)
                problems.push_back(p);
        EXPECT_EQ(tavrlang::Describe(problems), "");
        shown->Close(true);
        tavrlang::Pump();

        // The open and save dialogs name their file types by the templates' descriptions.
        for (wxObjectList::compatibility_iterator n = app.m_DocManager->GetTemplates().GetFirst(); n; n = n->GetNext()) {
            auto* t = static_cast<wxDocTemplate*>(n->GetData());
            if (t->IsVisible() && !t->GetDescription().empty()) {
                EXPECT_EQ(tavrlang::TextProblem(t->GetDescription() + " (" + t->GetFileFilter() + ")", false), "");
            }
        }

        const std::vector<wxString> texts = FrameTexts(app.m_Frame);
        EXPECT_EQ(texts.at(1), wxString::FromUTF8("Файл"));
        if (english)
            EXPECT_EQ(texts, russianTexts);
        else
            russianTexts = texts;

        // A form that cannot be made is reported in Russian, followed by the command line.
        app.Convert(home.dir + "/none.txt", "no-such-blank");
        ASSERT_EQ(log->Told().size(), 1u);
        EXPECT_TRUE(log->Told()[0].StartsWith(failed + "Blankgen -o")) << log->Told()[0];
        EXPECT_EQ(tavrlang::TextProblem(failed, false), "");

        // As the Exit command and the end of the main loop do: the frame closes its document
        // first.
        EXPECT_TRUE(app.m_Frame->Close());
        tavrlang::Pump();
        app.OnExit();
        wxEntryCleanup();
        std::filesystem::remove(home.out);
    }
}

}  // namespace
