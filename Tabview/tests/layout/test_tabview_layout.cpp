// The viewer's window with a report the form generator rendered, started in either
// language of the suite (it speaks Russian in both): it fits the screen and every text is
// whole.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/prntbase.h>
#include <wx/wx.h>

#include <wx/progdlg.h>
#include <wx/richtext/richtextctrl.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Tabview.h"
#include "TabviewDoc.h"
#include "TabviewText.h"
#include "TabviewFrame.h"
#include "TabviewLinesView.h"
#include "TabviewPrint.h"
#include "TabviewProgress.h"
#include "gui/FileChooser.h"
#include "gui/PrintToFile.h"
#include "gui/ViewerTestHome.h"
#include "layout/LayoutCheck.h"
#include "layout/OnTop.h"
#include "layout/RealInput.h"
#include "ui/ScreenFrame.h"
#include "ui/WindowFit.h"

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
        EXPECT_TRUE(log->Told().empty());

        const std::string shot = std::string("Tabview-report") + (english ? "-enu" : "-rus");
        EXPECT_EQ(tavrlayout::ShotAndCheck(app.m_Frame, shot), "");

        // The title in a serif face twice the table's size: its line is measured and the
        // window still fits, every text whole (the preview below shows it too).
        TabviewDoc* doc = app.m_Frame->GetTable();
        TabviewLinesView* view = app.m_Frame->GetLinesView();
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(view, nullptr);
        wxRichTextAttr heading;
        heading.SetFontFaceName("DejaVu Serif");
        heading.SetFontSize(2 * view->GetFont().GetPointSize());
        ASSERT_TRUE(doc->Styles().Apply(0, doc->Lines().CharsOf(0), heading));
        view->Changed();
        Pump();
        EXPECT_FALSE(view->LineLayout().OnGrid(0));
        EXPECT_EQ(tavrlayout::ShotAndCheck(app.m_Frame, std::string("Tabview-heading") + (english ? "-enu" : "-rus")),
                  "");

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

using tabviewtest::ReadAll;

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
            // The box that says the table is being made is the generator's, not the job's.
            if (opened || box.GetMessage() == wxString::FromUTF8(TabviewApp::s_Making))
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
    ASSERT_NE(app.m_Frame->GetLinesView(), nullptr);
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

// What the window shows of its text: which lines are in sight, the row height and how far it is
// scrolled sideways, by the view, and where the rows' ink begins on the screen, by the X
// server's pixels.
struct Shown
{
    std::vector<int> lines;  // the first line in sight, how many, the row's height, the scroll sideways
    std::vector<int> ink;    // the first pixel row of each band of text, from the control's top

    bool operator==(const Shown&) const = default;
};

Shown ShownText(TabviewLinesView* ctrl)
{
    Shown s;
    const auto [first, count] = ctrl->InSight();
    s.lines = {static_cast<int>(first), static_cast<int>(count), ctrl->Glyph().y, ctrl->GetViewStart().x};
    // Painted, and read back from the X server itself.
    ctrl->Refresh();
    ctrl->Update();
    tavrlayout::SettleRound();
    tavrlayout::SettleRound();
    gdk_display_sync(gdk_display_get_default());
    const wxRect r = wxRect(ctrl->GetScreenPosition(), ctrl->GetClientSize()).Deflate(8);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height);
    if (shot == nullptr)
        return s;
    const int n = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* px = gdk_pixbuf_get_pixels(shot);
    bool inText = false;
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
        // A row of text has ink across it; the caret is a pixel or two wide.
        int dark = 0;
        for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
            const guchar* p = px + y * stride + x * n;
            dark += p[0] + p[1] + p[2] < 3 * 128 ? 1 : 0;
        }
        if (dark > 3 && !inText)
            s.ink.push_back(y);
        inText = dark > 3;
    }
    g_object_unref(shot);
    return s;
}

// A person at the desktop's print dialog: once it has chosen its printer and stands on top, its
// Print button is pressed with the pointer; a dialog that does not come on top is answered
// without it after a while, so that the test goes on to tell so.
struct PrintDialogPerson
{
    bool clicked = false;   // the pointer's click on Print answered the dialog
    bool answered = false;  // the dialog was answered, by the pointer or not
    std::future<bool> click;
    int ticks = 0;       // while the dialog waits for the pointer
    int sinceClick = 0;  // while a click made waits for the dialog to go
    guint timer = 0;

    PrintDialogPerson()
    {
        timer = g_timeout_add(
            50,
            [](gpointer p) -> gboolean {
                static_cast<PrintDialogPerson*>(p)->Tick();
                return G_SOURCE_CONTINUE;
            },
            this);
    }
    ~PrintDialogPerson() { g_source_remove(timer); }

    void Tick()
    {
        if (answered)
            return;
        GtkWidget* dialog = nullptr;
        GList* all = gtk_window_list_toplevels();
        for (GList* w = all; w != nullptr; w = w->next)
            if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                dialog = GTK_WIDGET(w->data);
        g_list_free(all);
        if (click.valid()) {
            if (click.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return;
            if (dialog == nullptr) {
                clicked = click.get();
                answered = true;
            } else if (++sinceClick > 100) {
                // The click went elsewhere.
                answered = true;
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
            }
            return;
        }
        if (dialog == nullptr || gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog)) == nullptr)
            return;
        if (++ticks > 200) {
            answered = true;
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
            return;
        }
        GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        int x = 0, y = 0, ox = 0, oy = 0;
        if (ticks < 4 || button == nullptr || !IsPlacedOnScreen(dialog) || !tavrlayout::OnTop(dialog) ||
            !gtk_widget_translate_coordinates(button, dialog, 0, 0, &x, &y))
            return;
        gdk_window_get_origin(gtk_widget_get_window(dialog), &ox, &oy);
        click = tavrlayout::ClickOnScreen(wxPoint(ox + x + gtk_widget_get_allocated_width(button) / 2,
                                                  oy + y + gtk_widget_get_allocated_height(button) / 2));
    }
};

// A report previewed, printed to a PostScript file, and printed from its preview leaves the
// window's text as it was: its rows stand where they stood, as high, and the screen shows them
// at the same pixels. The
// printouts lay the viewer's own text out on their pages and set the text's scale for their
// context; the window's rows came back closer after a print (17 pixels a line, then 14).
TEST(TabviewLayout, PrintingAndPreviewingLeaveTheWindowsTextAsItWas)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display";
    for (const bool english : tavrlayout::Languages()) {
        SCOPED_TRACE(english ? "enu" : "rus");
        tabviewtest::ViewerHome home;
        ASSERT_FALSE(home.dir.empty());
        // The report the demo shows, as the report program hands it over.
        const std::string source = TAVR_SOURCE_DIR;
        std::vector<std::string> args = {"Tabview", "-o" + home.out,
                                         "-i" + source + "/scripts/demos/data/" + (english ? "Pril1-enu.lbt" : "Pril1.lbt"),
                                         "-p" + source + "/Quillon/blanks/" + (english ? "enu/" : ""), "-bPril1",
                                         "-fParDisp.Dat"};
        if (english)
            args.push_back("enu");
        ASSERT_NE(tabviewtest::StartViewer(args), nullptr);
        TabviewApp& app = wxGetApp();
        Pump();
        ASSERT_TRUE(tavrlayout::AwaitPlaced(app.m_Frame));
        TabviewLinesView* ctrl = app.m_Frame->GetLinesView();
        ASSERT_NE(ctrl, nullptr);
        const std::string where = " (" + tavrlayout::ScreenName() + ")";
        const Shown before = ShownText(ctrl);
        ASSERT_GT(before.ink.size(), 5u) << "the window shows no rows" << where;

        // Previewed, and the preview closed.
        auto openPreview = [&app] {
            wxCommandEvent preview(wxEVT_MENU, ID_PREVIEW);
            app.m_Frame->OnPrintPreview(preview);
            Pump();
            wxPreviewFrame* frame = nullptr;
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* p = wxDynamicCast(w, wxPreviewFrame); p != nullptr && !p->IsBeingDeleted())
                    frame = p;
            return frame;
        };
        wxPreviewFrame* frame = openPreview();
        ASSERT_NE(frame, nullptr);
        frame->Close(true);
        Pump();
        const Shown previewed = ShownText(ctrl);
        EXPECT_EQ(previewed.lines, before.lines) << "a preview moved the window's rows" << where;
        EXPECT_EQ(previewed.ink, before.ink) << "a preview changed the rows on the screen" << where;

        // Printed to a PostScript file through the desktop's print dialog, as Ctrl+P opens it.
        const std::string printer = tabviewtest::FilePrinter();
        ASSERT_FALSE(printer.empty()) << "the desktop has no printer that prints to a file";
        const std::string file = home.dir + "/report.ps";
        tabviewtest::PrintToFile(*app.m_Printing->GetPrintData(), printer, file);
        {
            PrintDialogPerson person;
            wxCommandEvent print(wxEVT_MENU, ID_PRINT);
            app.m_Frame->GetEventHandler()->ProcessEvent(print);
            EXPECT_TRUE(tavrlayout::PumpUntil([&person] { return person.answered; })) << "no print dialog" << where;
            EXPECT_TRUE(person.clicked) << "the print dialog's Print was not pressed with the pointer" << where;
        }
        std::error_code ec;
        EXPECT_GT(std::filesystem::file_size(file, ec), 0u) << "nothing was printed" << where;
        const Shown printed = ShownText(ctrl);
        EXPECT_EQ(printed.lines, before.lines) << "a print moved the window's rows" << where;
        EXPECT_EQ(printed.ink, before.ink) << "a print changed the rows on the screen" << where;

        // Printed from the preview with its own Print button, and the preview closed.
        std::filesystem::remove(file, ec);
        frame = openPreview();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(tavrlayout::AwaitPlaced(frame));
        wxWindow* printButton = frame->FindWindow(wxID_PREVIEW_PRINT);
        ASSERT_NE(printButton, nullptr);
        {
            PrintDialogPerson person;
            std::future<bool> press = tavrlayout::ClickOnScreen(tavrlayout::MiddleOnScreen(printButton));
            EXPECT_TRUE(tavrlayout::PumpUntil([&person] { return person.answered; })) << "no print dialog" << where;
            EXPECT_TRUE(press.get());
            EXPECT_TRUE(person.clicked) << "the print dialog's Print was not pressed with the pointer" << where;
        }
        EXPECT_GT(std::filesystem::file_size(file, ec), 0u) << "nothing was printed from the preview" << where;
        frame->Close(true);
        Pump();
        const Shown fromPreview = ShownText(ctrl);
        EXPECT_EQ(fromPreview.lines, before.lines) << "a print from the preview moved the window's rows" << where;
        EXPECT_EQ(fromPreview.ink, before.ink) << "a print from the preview changed the rows on the screen" << where;

        EXPECT_TRUE(app.m_Frame->Close());
        Pump();
        app.OnExit();
        wxEntryCleanup();
    }
}

// The viewer started on the generator's test report, as the report program starts it, its
// frame placed on the screen; false when it did not start.
// What the viewer tells (its boxes answered by the script); null when it did not start or was
// not placed.
tabviewtest::CollectLog* StartOnReport(const tabviewtest::ViewerHome& home)
{
    tabviewtest::CollectLog* log = tabviewtest::StartViewer(
        {"Tabview", "-o" + home.out, "-i" + home.data + "/report.lbt", "-p" + home.data + "/", "-breport"});
    if (log == nullptr)
        return nullptr;
    Pump();
    return tavrlayout::AwaitPlaced(wxGetApp().m_Frame) ? log : nullptr;
}

// The file choosers of Open and Save As, as the menu opens them, stand inside the screen's work
// area, frame included, bare and under a window manager: GTK's chooser opened at 1096 x 822 at
// (-36,-27) on a bare 1024 x 768 screen, its title and buttons off the screen.
TEST(TabviewLayout, TheFileChoosersFitTheScreen)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    tabviewtest::CollectLog* log = StartOnReport(home);
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    const wxRect area = WorkAreaOf(app.m_Frame);
    const std::string where = " (" + tavrlayout::ScreenName() + ")";
    // The close of an edited report answered Yes names the file to save it in: the report
    // just made is never saved over unasked.
    bool closed = true;
    const std::pair<const char*, std::function<void()>> asks[] = {
        {"Open", [&] {
             wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
             app.m_Frame->GetEventHandler()->ProcessEvent(open);
         }},
        {"Save As", [&] {
             wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
             app.m_Frame->GetEventHandler()->ProcessEvent(saveAs);
         }},
        {"Yes to the close's question", [&] {
             app.m_Frame->GetLinesView()->Replace("x");
             log->boxes.Answer(wxYES);
             closed = app.m_Frame->Close();
         }},
    };
    for (const auto& [what, ask] : asks) {
        SCOPED_TRACE(what);
        struct Seen
        {
            std::optional<wxRect> rect;
            bool answered = false;
            int ticks = 0;
        } seen;
        const guint timer = g_timeout_add(
            50,
            [](gpointer p) -> gboolean {
                auto* seen = static_cast<Seen*>(p);
                if (seen->answered)
                    return G_SOURCE_CONTINUE;
                GtkWidget* chooser = tabviewtest::ShownFileChooser();
                if (chooser == nullptr && ++seen->ticks < 200)
                    return G_SOURCE_CONTINUE;
                if (chooser != nullptr)
                    seen->rect = tavrlayout::AwaitPlacedDialog(chooser);
                seen->answered = true;
                if (chooser != nullptr)
                    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
                return G_SOURCE_CONTINUE;
            },
            &seen);
        ask();
        tavrlayout::PumpUntil([&seen] { return seen.answered; });
        g_source_remove(timer);
        Pump();
        ASSERT_TRUE(seen.rect.has_value()) << "no file chooser" << where;
        const wxRect& r = *seen.rect;
        EXPECT_TRUE(area.Contains(r)) << "the chooser at " << r.x << "," << r.y << " " << r.width << "x" << r.height
                                      << " is not inside the work area " << area.x << "," << area.y << " "
                                      << area.width << "x" << area.height << where;
    }
    // The chooser cancelled, the close was: the frame and the edit stay.
    EXPECT_FALSE(closed);
    ASSERT_NE(app.m_Frame->GetTable(), nullptr);
    EXPECT_TRUE(app.m_Frame->GetTable()->IsModified());
    log->boxes.Answer(wxNO);
    EXPECT_TRUE(app.m_Frame->Close());
    Pump();
    app.OnExit();
    wxEntryCleanup();
}

// The menu whose popup is open now, if one: the label of its title in the menu bar.
std::string OpenMenu()
{
    std::string label;
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w != nullptr; w = w->next) {
        GtkWidget* top = GTK_WIDGET(w->data);
        if (!gtk_widget_get_mapped(top) || gtk_window_get_window_type(GTK_WINDOW(top)) != GTK_WINDOW_POPUP)
            continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
        if (child == nullptr || !GTK_IS_MENU(child))
            continue;
        GtkWidget* title = gtk_menu_get_attach_widget(GTK_MENU(child));
        if (title != nullptr && GTK_IS_MENU_ITEM(title))
            if (const gchar* text = gtk_menu_item_get_label(GTK_MENU_ITEM(title)))
                label = text;
    }
    g_list_free(all);
    return label;
}

// F10 opens the first menu whatever has the focus (with a report shown the text took the key
// and no menu opened), as a person presses it; Escape closes it again.
TEST(TabviewLayout, F10OpensTheMenuWithAReportShown)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    ASSERT_TRUE(StartOnReport(home));
    TabviewApp& app = wxGetApp();
    TabviewLinesView* ctrl = app.m_Frame->GetLinesView();
    ASSERT_NE(ctrl, nullptr);
    const std::string where = " (" + tavrlayout::ScreenName() + ")";
    tavrlayout::PressWithPointer(ctrl);
    ASSERT_TRUE(tavrlayout::PumpUntil([ctrl] { return ctrl->HasFocus(); })) << "the text took no focus" << where;
    tavrlayout::Xdotool("key F10");
    EXPECT_TRUE(tavrlayout::PumpUntil([] { return !OpenMenu().empty(); })) << "F10 opened no menu" << where;
    EXPECT_EQ(OpenMenu(), "_Файл") << where;
    tavrlayout::Xdotool("key Escape");
    tavrlayout::PumpUntil([] { return OpenMenu().empty(); });
    tavrlayout::Xdotool("key Escape");
    Pump();
    EXPECT_TRUE(app.m_Frame->Close());
    Pump();
    app.OnExit();
    wxEntryCleanup();
}

// The attributes of the character at `pos` of `doc`'s table.
wxRichTextAttr StyleAt(TabviewDoc& doc, long pos)
{
    wxRichTextAttr a;
    doc.Styles().At(pos, a);
    return a;
}

// The viewer started on the test report in `home`, the window of its table and its document
// in `view` and `doc`, what it tells in `told` when asked for.
void ShowReport(tabviewtest::ViewerHome& home, TabviewLinesView*& view, TabviewDoc*& doc,
                tabviewtest::CollectLog** told = nullptr)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display";
    ASSERT_FALSE(home.dir.empty());
    tabviewtest::CollectLog* log = StartOnReport(home);
    ASSERT_NE(log, nullptr);
    if (told != nullptr)
        *told = log;
    view = wxGetApp().m_Frame->GetLinesView();
    doc = wxGetApp().m_Frame->GetTable();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc, nullptr);
}

// The middle of tool `id` of the frame's toolbar on the screen, or (-1, -1).
wxPoint ToolOnScreen(wxFrame* frame, int id)
{
    wxToolBar* bar = frame->GetToolBar();
    if (bar == nullptr)
        return {-1, -1};
    std::vector<GtkWidget*> look{static_cast<GtkWidget*>(bar->GetHandle())};
    GtkToolbar* toolbar = nullptr;
    while (!look.empty() && toolbar == nullptr) {
        GtkWidget* w = look.back();
        look.pop_back();
        if (GTK_IS_TOOLBAR(w)) {
            toolbar = GTK_TOOLBAR(w);
        } else if (GTK_IS_CONTAINER(w)) {
            GList* children = gtk_container_get_children(GTK_CONTAINER(w));
            for (GList* c = children; c != nullptr; c = c->next)
                look.push_back(GTK_WIDGET(c->data));
            g_list_free(children);
        }
    }
    const int pos = bar->GetToolPos(id);
    GtkToolItem* item = toolbar != nullptr && pos >= 0 ? gtk_toolbar_get_nth_item(toolbar, pos) : nullptr;
    if (item == nullptr || gtk_widget_get_window(GTK_WIDGET(item)) == nullptr)
        return {-1, -1};
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(item), &a);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(item)), &x, &y);
    return {x + a.x + a.width / 2, y + a.y + a.height / 2};
}

// The toolbar's style and selection buttons pressed with the pointer act on the table's
// selection in its window, and the keys typed into the window after a click in it edit the
// table (typed, selected, cut, pasted through the clipboard, erased); bare and under a window
// manager, at both sizes.
TEST(TabviewLayout, TheToolbarsButtonsAndTheKeysActOnTheTableShown)
{
    tabviewtest::ViewerHome home;
    TabviewLinesView* view = nullptr;
    TabviewDoc* doc = nullptr;
    tabviewtest::CollectLog* log = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowReport(home, view, doc, &log));
    TabviewApp& app = wxGetApp();
    const std::string where = " (" + tavrlayout::ScreenName() + ")";
    auto style = [doc](long pos) { return StyleAt(*doc, pos); };
    auto press = [&](int id) {
        const wxPoint at = ToolOnScreen(app.m_Frame, id);
        ASSERT_GE(at.x, 0) << "tool " << id << " is not on the screen" << where;
        tavrlayout::Xdotool(tavrlayout::ClickCommand(at.x, at.y));
    };
    view->Select(0, 7);
    press(ID_BOLD);
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return style(2).GetFontWeight() == wxFONTWEIGHT_BOLD; }))
        << "Bold did nothing" << where;
    press(ID_ITALIC);
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return style(2).GetFontStyle() == wxFONTSTYLE_ITALIC; }))
        << "Italic did nothing" << where;
    press(ID_UNDERLINE);
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return style(2).GetFontUnderlined(); })) << "Underline did nothing" << where;
    press(ID_ALIGN_CENTRE);
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return style(0).GetAlignment() == wxTEXT_ALIGNMENT_CENTRE; }))
        << "Centre did nothing" << where;
    press(ID_ALIGN_LEFT);
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return style(0).GetAlignment() == wxTEXT_ALIGNMENT_LEFT; }))
        << "Left did nothing" << where;
    press(ID_SELECT_ALL);
    EXPECT_TRUE(tavrlayout::PumpUntil([&] {
        return view->Selection() == std::make_pair(0L, doc->Lines().Chars());
    })) << "Select all did nothing" << where;

    // Clicked into, the window takes the keys: typed at the table's start, then erased again.
    const std::string before = doc->Lines().Text(0, doc->Lines().Chars());
    tavrlayout::PressWithPointer(view);
    ASSERT_TRUE(tavrlayout::PumpUntil([view] { return view->HasFocus(); })) << "the table took no focus" << where;
    tavrlayout::Xdotool("key ctrl+Home");
    tavrlayout::Xdotool("type --delay 40 Zq");
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return doc->Lines().Text(0, 2) == "Zq"; }))
        << "typing did nothing: " << doc->Lines().Text(0, 10) << where;
    // Selected with the keys, cut to the clipboard, pasted at the end, and erased there.
    tavrlayout::Xdotool("key shift+Left shift+Left ctrl+x");
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return doc->Lines().Text(0, doc->Lines().Chars()) == before; }))
        << "Ctrl+X did not cut what was typed" << where;
    tavrlayout::Xdotool("key ctrl+End ctrl+v");
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return doc->Lines().Text(0, doc->Lines().Chars()) == before + "Zq"; }))
        << "Ctrl+V did not paste what was cut" << where;
    tavrlayout::Xdotool("key BackSpace BackSpace");
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return doc->Lines().Text(0, doc->Lines().Chars()) == before; }))
        << "Backspace did not erase what was pasted" << where;

    // Edited, the table is to be saved: the close asks, and No lets it go.
    log->boxes.Clear();
    log->boxes.Answer(wxNO);
    EXPECT_TRUE(app.m_Frame->Close());
    EXPECT_EQ(log->boxes.Count(), 1u) << "the close did not offer to save the edits" << where;
    Pump();
    app.OnExit();
    wxEntryCleanup();
}

// Whether the frame's Undo stands enabled, as the menu shows it once opened.
bool UndoEnabled(wxFrame* frame)
{
    frame->DoMenuUpdates();
    return frame->GetMenuBar()->IsEnabled(wxID_UNDO);
}

// What the viewer cuts or copies comes back in its styles when pasted with the keys, through
// the clipboard of a screen of the test's own; Ctrl+Z and the menu's Undo take the edits back
// one by one, the menu item greyed when there is none.
TEST(TabviewLayout, APasteKeepsTheStylesCopiedAndUndoTakesTheEditsBack)
{
    struct
    {
        tabviewtest::ViewerHome home;
        TabviewLinesView* view = nullptr;
        TabviewDoc* doc = nullptr;
        tabviewtest::CollectLog* log = nullptr;
    } shown;
    ASSERT_NO_FATAL_FAILURE(ShowReport(shown.home, shown.view, shown.doc, &shown.log));
    TabviewLinesView* view = shown.view;
    TabviewDoc* doc = shown.doc;
    TabviewApp& app = wxGetApp();
    // Named once the viewer has opened the display.
    const auto where = " (" + tavrlayout::ScreenName() + ")";
    auto bold = [doc](long pos) { return StyleAt(*doc, pos).GetFontWeight() == wxFONTWEIGHT_BOLD; };
    auto text = [doc] { return doc->Lines().Text(0, doc->Lines().Chars()); };
    const std::string before = text();
    EXPECT_FALSE(UndoEnabled(app.m_Frame)) << "Undo is enabled with nothing to take back" << where;

    tavrlayout::PressWithPointer(view);
    ASSERT_TRUE(tavrlayout::PumpUntil([view] { return view->HasFocus(); })) << "the table took no focus" << where;
    tavrlayout::Xdotool("key ctrl+Home");
    tavrlayout::Xdotool("type --delay 40 Zq");
    ASSERT_TRUE(tavrlayout::PumpUntil([&] { return doc->Lines().Text(0, 2) == "Zq"; })) << where;
    EXPECT_TRUE(UndoEnabled(app.m_Frame)) << "Undo is greyed after typing" << where;
    // "Z" made bold, and both cut and pasted at the end.
    view->Select(0, 1);
    wxCommandEvent boldCommand(wxEVT_MENU, ID_BOLD);
    app.m_Frame->ProcessWindowEvent(boldCommand);
    ASSERT_TRUE(bold(0) && !bold(1)) << where;
    tavrlayout::Xdotool("key ctrl+Home shift+Right shift+Right ctrl+x");
    ASSERT_TRUE(tavrlayout::PumpUntil([&] { return text() == before; })) << "Ctrl+X did not cut" << where;
    tavrlayout::Xdotool("key ctrl+End ctrl+v");
    ASSERT_TRUE(tavrlayout::PumpUntil([&] { return text() == before + "Zq"; })) << "Ctrl+V did not paste" << where;
    const long end = doc->Lines().Chars();
    EXPECT_TRUE(bold(end - 2)) << "the pasted Z lost its bold" << where;
    EXPECT_FALSE(bold(end - 1)) << "the pasted q took bold" << where;

    // Taken back: the paste by Ctrl+Z, the cut by the menu's Undo, then the bold, then the typing.
    tavrlayout::Xdotool("key ctrl+z");
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return text() == before; })) << "Ctrl+Z did not take the paste back" << where;
    wxCommandEvent undo(wxEVT_MENU, wxID_UNDO);
    app.m_Frame->ProcessWindowEvent(undo);
    EXPECT_EQ(doc->Lines().Text(0, 2), "Zq") << "Undo did not take the cut back" << where;
    EXPECT_TRUE(bold(0)) << where;
    tavrlayout::Xdotool("key ctrl+z");
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return !bold(0); })) << "Ctrl+Z did not take the bold back" << where;
    tavrlayout::Xdotool("key ctrl+z ctrl+z");
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return text() == before; })) << "the typing was not taken back" << where;
    EXPECT_FALSE(UndoEnabled(app.m_Frame)) << "Undo is enabled with everything taken back" << where;

    // A text another program put on the clipboard is pasted plain.
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject("Zq")));
    }
    view->Select(0, 0);
    ASSERT_TRUE(view->Paste());
    EXPECT_EQ(doc->Lines().Text(0, 2), "Zq");
    EXPECT_FALSE(bold(0)) << where;

    // The edits are not kept: the close's question is answered No.
    shown.log->boxes.Clear();
    shown.log->boxes.Answer(wxNO);
    EXPECT_TRUE(app.m_Frame->Close());
    EXPECT_EQ(shown.log->boxes.Count(), 1u) << "the close did not offer to save the edits" << where;
    Pump();
    app.OnExit();
    wxEntryCleanup();
}

// A data file with a damaged record: the viewer's box saying so opens just after its frame
// is shown, while the report program that started it has the focus, and stands over the frame
// as the user sees it (not at the screen's top left under a window manager); the pointer's
// click on its OK closes it.
TEST(TabviewLayout, TheBoxOnADamagedFileStandsOverTheFrame)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string data = tabviewtest::DamagedReportData(home);
    ASSERT_FALSE(data.empty());
    const tavrlayout::OtherProgramWithFocus reportProgram;
    wxRect box;
    tavrlayout::BoxAnswers person({{"повреждённые", GTK_RESPONSE_OK, [&] {
                                        GtkWidget* shown = tavrlayout::ShownMessageBox();
                                        box = FramedRectOf(shown).value_or(wxRect());
                                        tavrlayout::PressMessageBoxButton(shown, tavrlayout::typBoxButton::ok);
                                    }}});
    // Started without a script of the boxes: the toolkit's own box is the one looked at.
    std::vector<std::string> args = {"Tabview", "-o" + home.out, "-i" + data, "-p" + home.data + "/", "-breport"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    wxApp::SetInstance(new TabviewApp);
    ASSERT_TRUE(wxEntryStart(argc, argv.data()));
    ASSERT_TRUE(wxTheApp->CallOnInit());
    TabviewApp& app = wxGetApp();
    const std::string where = " (" + tavrlayout::ScreenName() + ")";
    EXPECT_TRUE(tavrlayout::PumpUntil([&] { return person.Done(); }, std::chrono::seconds(5))) << where;
    EXPECT_TRUE(person.Seen().size() == 1 && person.Seen()[0].onTop) << person.Describe() << where;
    EXPECT_EQ(tavrlayout::ShownMessageBox(), nullptr) << "the pointer's click on OK did not close the box" << where;
    const wxRect framed = FramedRectOf(app.m_Frame->GetHandle()).value_or(wxRect());
    EXPECT_TRUE(framed.Contains(wxPoint(box.x + box.width / 2, box.y + box.height / 2)))
        << "the box at " << box.x << "," << box.y << " " << box.width << "x" << box.height
        << " is not over the frame at " << framed.x << "," << framed.y << " " << framed.width << "x"
        << framed.height << where;
    if (GtkWidget* left = tavrlayout::ShownMessageBox())
        gtk_dialog_response(GTK_DIALOG(left), GTK_RESPONSE_OK);
    EXPECT_TRUE(app.m_Frame->Close());
    Pump();
    app.OnExit();
    wxEntryCleanup();
}

}  // namespace
