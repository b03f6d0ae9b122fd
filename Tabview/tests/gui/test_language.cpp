// The viewer in each language of the suite under the system locale of the other. It has
// Russian texts only and ignores 'enu': an English start shows the same Russian window as a
// Russian one (menus, tools, title) and reports a failed form generation in Russian, and
// nothing of it is in Latin letters but the names both interfaces write alike.
#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/prntbase.h>
#include <wx/toolbar.h>
#include <wx/wx.h>
#include <wx/bookctrl.h>
#include <wx/fontenum.h>
#include <wx/richtext/richtextformatdlg.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <clocale>
#include <fstream>
#include <set>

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

// The toolkit's formatting dialogs the viewer opens (the font and the paragraph) speak the
// viewer's Russian, whatever the system's language: their titles, tabs, labels, lists and
// tool tips. (The dialog stood titled "Formatting", its check box "Capitals", in English.)
TEST(TabviewLanguage, TheFormattingDialogsSpeakRussian)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string file = home.dir + "/small.txt";
    std::ofstream(file) << "ab cd\nef\n";
    // The faces of the fonts installed are their own names, the lists of faces show them.
    std::set<std::wstring> faces;
    for (const wxString& face : wxFontEnumerator::GetFacenames())
        for (const wxString& word : wxSplit(face, ' '))
            faces.insert(word.ToStdWstring());
    for (const char* lang : {"C.UTF-8", "ru_RU.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(lang);
        setenv("LANG", lang, 1);
        ASSERT_NE(tabviewtest::StartViewer({"Tabview"}), nullptr);
        TabviewApp& app = wxGetApp();
        app.m_DocManager->CreateDocument(wxString::FromUTF8(file), wxDOC_SILENT);
        tavrlang::Pump();
        ASSERT_NE(app.m_Frame->GetTable(), nullptr);
        for (const int id : {ID_FONT, ID_PARAGRAPH}) {
            SCOPED_TRACE(id == ID_FONT ? "the font dialog" : "the paragraph dialog");
            std::vector<std::string> problems;
            bool walked = false;
            wxTheApp->CallAfter([&] {
                for (wxWindow* w : wxTopLevelWindows)
                    if (auto* dlg = dynamic_cast<wxRichTextFormattingDialog*>(w)) {
                        // Every page of the book, each shown in turn, walked.
                        wxBookCtrlBase* book = dlg->GetBookCtrl();
                        for (size_t k = 0; book != nullptr && k < book->GetPageCount(); ++k) {
                            book->SetSelection(k);
                            tavrlang::Pump();
                            for (std::string& p : tavrlang::CheckShownWindows(false, faces))
                                // The frame's menu help is shown nowhere (the viewer has no
                                // status bar).
                                if (p.find(" menu help: ") == std::string::npos &&
                                    std::find(problems.begin(), problems.end(), p) == problems.end())
                                    problems.push_back(std::move(p));
                        }
                        walked = true;
                        dlg->EndModal(wxID_CANCEL);
                    }
            });
            wxCommandEvent open(wxEVT_MENU, id);
            app.m_Frame->GetEventHandler()->ProcessEvent(open);
            tavrlang::Pump();
            EXPECT_TRUE(walked);
            EXPECT_EQ(tavrlang::Describe(problems), "");
        }
        EXPECT_TRUE(app.m_Frame->Close());
        tavrlang::Pump();
        app.OnExit();
        wxEntryCleanup();
    }
}

}  // namespace

namespace {

// What the desktop toolkit draws on the buttons of `top` (a stock button's text is the
// toolkit's own, translated when it is drawn, not the label the window keeps).
void DrawnLabels(GtkWidget* widget, std::vector<std::string>& texts)
{
    if (GTK_IS_LABEL(widget)) {
        texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
        return;
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer into) { DrawnLabels(child, *static_cast<std::vector<std::string>*>(into)); },
            &texts);
}

std::vector<std::string> ButtonTexts(wxWindow* top)
{
    std::vector<std::string> texts;
    std::vector<wxWindow*> stack = {top};
    while (!stack.empty()) {
        wxWindow* w = stack.back();
        stack.pop_back();
        if (auto* b = dynamic_cast<wxButton*>(w); b != nullptr && b->IsShown())
            DrawnLabels(GTK_WIDGET(b->GetHandle()), texts);
        for (wxWindow* child : w->GetChildren())
            stack.push_back(child);
    }
    return texts;
}

}  // namespace

// A system locale that is not installed leaves a starting process the "C" locale, where
// gettext ignores LANGUAGE: the formatting dialog's stock buttons stood in English ("Help",
// "Cancel", "OK") under LANG=en_US.UTF-8, in Russian under C.UTF-8.
TEST(TabviewLanguage, StockButtonsSpeakRussianWhateverTheSystemLocale)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string file = home.dir + "/small.txt";
    std::ofstream(file) << "ab\n";
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* lang : {"en_US.UTF-8", "xx_XX", "", "C.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(std::string("LANG=") + lang);
        setenv("LANG", lang, 1);
        // As a process starts: the desktop toolkit's setlocale from the environment, which
        // fails on a locale the system lacks.
        std::setlocale(LC_ALL, "C");
        std::setlocale(LC_ALL, "");
        ASSERT_NE(tabviewtest::StartViewer({"Tabview"}), nullptr);
        TabviewApp& app = wxGetApp();
        app.m_DocManager->CreateDocument(wxString::FromUTF8(file), wxDOC_SILENT);
        tavrlang::Pump();
        std::vector<std::string> texts;
        wxTheApp->CallAfter([&] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<wxRichTextFormattingDialog*>(w)) {
                    tavrlang::Pump();
                    texts = ButtonTexts(dlg);
                    dlg->EndModal(wxID_CANCEL);
                }
        });
        wxCommandEvent open(wxEVT_MENU, ID_FONT);
        app.m_Frame->GetEventHandler()->ProcessEvent(open);
        tavrlang::Pump();
        std::string all;
        for (const std::string& t : texts)
            all += "[" + t + "]";
        EXPECT_NE(all.find("[Справка]"), std::string::npos) << all;
        EXPECT_NE(all.find("[Отменить]"), std::string::npos) << all;
        for (const std::string& t : texts)
            EXPECT_EQ(tavrlang::TextProblem(wxString::FromUTF8(t), false), "") << all;
        EXPECT_TRUE(app.m_Frame->Close());
        tavrlang::Pump();
        app.OnExit();
        wxEntryCleanup();
    }
    std::setlocale(LC_ALL, saved.c_str());
}
