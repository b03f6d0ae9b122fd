// The fit of windows to the screen's work area and the layout check, on a private screen
// of each size the programs must fit (1024x768, 1366x768).
#include "layout/LayoutCheck.h"
#include "support/TestHome.h"
#include "ui/ScreenFrame.h"
#include "ui/WindowFit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treelist.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

namespace {

class Env : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "layout tests need an X display";
        // The toolkit's file chooser keeps bookmarks, recent files and its settings in the
        // home directory: a temporary one, and settings kept in memory.
        m_Home = std::make_unique<tavrtest::ScopedHome>();
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        static char arg0[] = "core_layout_tests";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxSetAssertHandler(nullptr);
        InstallWindowFit();
    }
    void TearDown() override
    {
        wxEntryCleanup();
        m_Home.reset();
    }

private:
    std::unique_ptr<tavrtest::ScopedHome> m_Home;
};

[[maybe_unused]] ::testing::Environment* const g_Env = ::testing::AddGlobalTestEnvironment(new Env);

void Pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

wxRect Area() { return wxDisplay(0u).GetClientArea(); }

std::string Text(const wxRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

// Where the window stands once the window manager (if any) has placed it, frame included,
// as the X server has it.
wxRect Seen(wxTopLevelWindow* w)
{
    EXPECT_TRUE(tavrlayout::AwaitPlaced(w)) << "not placed: " << w->GetTitle();
    return FramedRectOf(w->GetHandle()).value_or(w->GetScreenRect());
}

bool HasProblem(const std::vector<std::string>& problems, const std::string& part)
{
    for (const std::string& p : problems)
        if (p.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(FitRect, ShrinksAndCentresWhatDoesNotFit)
{
    const wxRect area(0, 0, 1024, 768);
    const wxRect parent(100, 100, 400, 300);
    struct Case {
        const char* what;
        wxRect window;
        const wxRect* parent;
        wxRect expected;
    } cases[] = {
        {"inside stays put", wxRect(10, 20, 300, 200), nullptr, wxRect(10, 20, 300, 200)},
        {"a fixed 600x800 above the top is shrunk and centred", wxRect(0, -16, 600, 800), nullptr,
         wxRect(212, 0, 600, 768)},
        {"off the right edge centres on the parent", wxRect(900, 100, 200, 100), &parent,
         wxRect(200, 200, 200, 100)},
        {"centred on a parent near the edge stays inside", wxRect(-50, 700, 300, 200), &area,
         wxRect(362, 284, 300, 200)},
        {"larger than the screen both ways", wxRect(0, 0, 1600, 1000), nullptr, wxRect(0, 0, 1024, 768)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRect(c.window, area, c.parent), c.expected) << c.what;
    // A parent partly off the area: the window is kept inside.
    const wxRect edge(900, 600, 400, 300);
    EXPECT_EQ(FitRect(wxRect(2000, 0, 300, 200), area, &edge), wxRect(724, 568, 300, 200));
}

TEST(SashInside, TheFarPaneKeepsItsLeastOrTheRoomIsShared)
{
    const struct
    {
        const char* what;
        int wanted, room, expected;
    } cases[] = {
        {"inside stays put", 300, 1000, 300},
        {"at the far pane's least exactly", 795, 1000, 795},
        {"past the room of a smaller screen: the far pane keeps its least", 1500, 1000, 795},
        {"into the far pane's least", 900, 1000, 795},
        {"a near pane made small by the person stays so", 10, 1000, 10},
        {"a room too small for two panes is shared", 300, 300, 147},
        {"no room", 300, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SashInside(c.wanted, c.room, 5, 200), c.expected) << c.what;
}

TEST(WindowFit, AShownWindowLargerThanTheScreenAndAboveItsTopIsBroughtInside)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "users", wxPoint(0, -16), wxSize(600, 2000));
    frame->Show();
    const wxRect r = Seen(frame);
    EXPECT_TRUE(Area().Contains(r)) << Text(r);
    EXPECT_TRUE(tavrlayout::CheckLayout(frame).empty()) << tavrlayout::Describe(tavrlayout::CheckLayout(frame));
    frame->Destroy();
    Pump();
}

// A window as large as the work area, with no title bar (a loader's main window): the
// toolkit shows it first at a provisional size, which a window manager places in the
// middle of the screen, and its real size arrives after. It ends up wholly on the screen.
TEST(WindowFit, AWindowAsLargeAsTheWorkAreaIsShownWhollyOnIt)
{
    const wxRect area = Area();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "loader", wxDefaultPosition, area.GetSize(), wxRESIZE_BORDER);
    frame->SetMinSize(area.GetSize());
    frame->Centre(wxBOTH);
    frame->Show();
    const wxRect r = Seen(frame);
    EXPECT_TRUE(area.Contains(r)) << Text(r) << " on " << Text(area);
    frame->Destroy();
    Pump();
}

// Once shown and placed, a window moved partly off the screen (as a user drags it) stays
// where it was put: only a change of size brings a window back inside.
TEST(WindowFit, AWindowMovedPartlyOffTheScreenStaysWhereItWasPut)
{
    const wxRect area = Area();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "moved", wxPoint(100, 100), wxSize(400, 300));
    frame->Show();
    Seen(frame);
    const wxPoint put(area.GetRight() - 150, area.GetBottom() - 100);
    frame->Move(put);
    const wxRect moved = Seen(frame);
    EXPECT_EQ(moved.GetPosition(), put) << Text(moved);
    frame->SetSize(wxSize(420, 300));
    const wxRect resized = Seen(frame);
    EXPECT_TRUE(area.Contains(resized)) << Text(resized);
    frame->Destroy();
    Pump();
}

// A dialog that asks for more height than the screen has and leaves its place to the
// toolkit: shrunk before the toolkit centres it, so its top is not lost above the screen.
// Shown both ways a dialog is shown (modeless and modal).
TEST(WindowFit, ATallDialogWithADefaultPositionIsShownInsideTheWorkArea)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(50, 50), wxSize(400, 300));
    owner->Show();
    Seen(owner);
    for (wxWindow* parent : {static_cast<wxWindow*>(nullptr), static_cast<wxWindow*>(owner)}) {
        auto* dialog = new wxDialog(parent, wxID_ANY, "users", wxDefaultPosition, wxSize(600, 2000),
                                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        dialog->Show();
        const wxRect r = Seen(dialog);
        EXPECT_TRUE(Area().Contains(r)) << (parent ? "with" : "without") << " a parent: " << Text(r);
        dialog->Destroy();
        Pump();
    }
    auto* modal = new wxDialog(owner, wxID_ANY, "users", wxDefaultPosition, wxSize(600, 2000),
                               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    wxRect shown;
    modal->CallAfter([&] {
        shown = Seen(modal);
        modal->EndModal(wxID_CANCEL);
    });
    modal->ShowModal();
    EXPECT_TRUE(Area().Contains(shown)) << "modal: " << Text(shown);
    modal->Destroy();
    owner->Destroy();
    Pump();
}

// The toolkit's dialog now shown (its file chooser, colour, page setup or print dialog).
GtkWidget* ShownToolkitDialog()
{
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* i = all; i != nullptr && found == nullptr; i = i->next)
        if (GTK_IS_DIALOG(i->data) && gtk_widget_get_mapped(GTK_WIDGET(i->data)))
            found = GTK_WIDGET(i->data);
    g_list_free(all);
    return found;
}

// Opens a standard dialog under the helper with `open` (which returns when the dialog is
// closed) and answers where the dialog stood once placed; the dialog is then cancelled.
std::optional<wxRect> PlaceOfStandardDialog(wxWindow* owner, const std::function<void()>& open,
                                            const std::string& shot)
{
    struct Watch {
        std::optional<wxRect> seen;
        std::string shot;
        int ticks = 0;
    } watch{std::nullopt, shot};
    // The toolkit runs some of these dialogs in loops of its own: the dialog is looked for
    // from a timer of the toolkit's.
    const guint timer = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            GtkWidget* dialog = ShownToolkitDialog();
            if (dialog == nullptr)
                return ++w->ticks < 500;  // ten seconds
            w->seen = tavrlayout::AwaitPlacedDialog(dialog);
            tavrlayout::DialogShot(dialog, w->shot);
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            return FALSE;
        },
        &watch);
    {
        StandardDialogFit fit(owner);
        open();
    }
    if (watch.ticks < 500 && !watch.seen)
        g_source_remove(timer);
    return watch.seen;
}

// GTK's file chooser opens at a size of its own whatever the screen (1096x822 and more),
// and GTK centres its dialogs on their parent without their frame counted. Under the
// helper each standard dialog, over a parent in the screen's bottom right corner, is no
// larger than the work area and stands inside it, frame included.
TEST(StandardDialogFit, TheToolkitsDialogsFitTheWorkArea)
{
    const wxRect area = Area();
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(area.GetRight() - 420, area.GetBottom() - 320),
                              wxSize(400, 300));
    owner->Show();
    Seen(owner);
    const wxString home = wxString::FromUTF8(std::getenv("HOME"));
    wxPrintData print;
    struct Case {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"save",
         [&] {
             wxFileDialog d(owner, "Export", home, "call.wav", "*.wav", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
             d.ShowModal();
         }},
        {"open",
         [&] {
             wxFileDialog d(owner, "Firmware", home, wxString(), "*.*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
             d.ShowModal();
         }},
        {"folder",
         [&] {
             wxDirDialog d(owner, "Folder", home);
             d.ShowModal();
         }},
        {"colour",
         [&] {
             wxColourData data;
             wxColourDialog d(owner, &data);
             d.ShowModal();
         }},
        {"page-setup",
         [&] {
             wxPageSetupDialogData data(print);
             wxPageSetupDialog d(owner, &data);
             d.ShowModal();
         }},
        {"print",
         [&] {
             wxPrintDialogData data(print);
             wxPrintDialog d(owner, &data);
             d.ShowModal();
         }},
    };
    for (const Case& c : cases) {
        const std::optional<wxRect> seen = PlaceOfStandardDialog(owner, c.open, std::string("core-dialog-") + c.what);
        ASSERT_TRUE(seen.has_value()) << c.what << ": the dialog was not placed on the screen";
        EXPECT_TRUE(area.Contains(*seen)) << c.what << ": " << Text(*seen) << " on " << Text(area);
    }
    owner->Destroy();
    Pump();
}

// Escape as the toolkit hands it to a window before its controls see it.
void PressEscape(wxWindow* focus)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(focus);
    focus->GetEventHandler()->ProcessEvent(key);
    Pump();
}

TEST(WindowKeys, EscapeClosesDialogsAndSecondaryWindowsButNotTheMainWindow)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    main->Show();
    auto* journal = new wxFrame(main, wxID_ANY, "journal");
    auto* journalList = new wxListCtrl(journal, wxID_ANY);
    journal->Show();
    auto* dialog = new wxDialog(main, wxID_ANY, "no cancel");
    auto* field = new wxButton(dialog, wxID_ANY, "Print");
    dialog->Show();
    // A window that handles Escape itself keeps doing so, once.
    auto* own = new wxDialog(main, wxID_ANY, "own escape");
    auto* ownField = new wxButton(own, wxID_ANY, "Stop");
    int ownCalls = 0;
    own->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent&) { ++ownCalls; });
    own->Show();
    Pump();
    PressEscape(field);
    EXPECT_FALSE(dialog->IsShown());
    PressEscape(ownField);
    EXPECT_EQ(ownCalls, 1);
    EXPECT_TRUE(own->IsShown());
    own->Destroy();
    // A secondary frame closed by Escape is destroyed by the time the events are pumped.
    wxWeakRef<wxFrame> journalLeft(journal);
    PressEscape(journalList);
    EXPECT_TRUE(!journalLeft || journalLeft->IsBeingDeleted() || !journalLeft->IsShown());
    PressEscape(main);
    EXPECT_TRUE(main->IsShown());
    EXPECT_FALSE(main->IsBeingDeleted());
    dialog->Destroy();
    main->Destroy();
    Pump();
}

TEST(LayoutCheck, FindsClippedTextsOverlapsAndControlsOutsideTheirWindow)
{
    auto* dlg = new wxDialog(nullptr, wxID_ANY, "check", wxDefaultPosition, wxSize(400, 300));
    new wxStaticText(dlg, wxID_ANY, "A label far too long for the forty pixels it gets", wxPoint(5, 5),
                     wxSize(40, -1));
    new wxButton(dlg, wxID_ANY, "One", wxPoint(5, 50), wxSize(90, 30));
    new wxButton(dlg, wxID_ANY, "Two", wxPoint(60, 60), wxSize(90, 30));
    new wxCheckBox(dlg, wxID_ANY, "Outside", wxPoint(350, 280), wxSize(200, 30));
    new wxButton(dlg, wxID_ANY, wxEmptyString, wxPoint(320, 5), wxSize(60, 30));
    auto* list = new wxListCtrl(dlg, wxID_ANY, wxPoint(5, 120), wxSize(300, 100), wxLC_REPORT);
    list->AppendColumn(wxString::FromUTF8("Заблокирован"), wxLIST_FORMAT_LEFT, 30);
    list->AppendColumn("State", wxLIST_FORMAT_LEFT, 100);
    list->InsertItem(0, "x");
    list->SetItem(0, 1, "a state text wider than its column");
    auto* tree = new wxTreeListCtrl(dlg, wxID_ANY, wxPoint(5, 225), wxSize(300, 70));
    tree->AppendColumn("Title", 100);
    tree->AppendColumn(wxString::FromUTF8("Состояние"), 30);
    tree->AppendColumn("Last", 50);  // the last column takes the rest of the width
    const wxTreeListItem row = tree->AppendItem(tree->GetRootItem(), "device");
    tree->SetItemText(row, 1, wxString::FromUTF8("Устаревшая"));
    dlg->Show();
    Pump();
    const std::vector<std::string> problems = tavrlayout::CheckLayout(dlg);
    const std::string all = tavrlayout::Describe(problems);
    EXPECT_TRUE(HasProblem(problems, "text 'A label far too long")) << all;
    EXPECT_TRUE(HasProblem(problems, "overlaps wxDialog 'check' / wxButton 'Two'")) << all;
    EXPECT_TRUE(HasProblem(problems, "wxCheckBox 'Outside': lies outside its parent")) << all;
    EXPECT_TRUE(HasProblem(problems, "column header 'Заблокирован'")) << all;
    EXPECT_TRUE(HasProblem(problems, "wxButton: a button with neither a label nor a picture")) << all;
    EXPECT_TRUE(HasProblem(problems, "cell 0,1 'a state text wider")) << all;
    EXPECT_TRUE(HasProblem(problems, "wxTreeListCtrl: column header 'Состояние'")) << all;
    EXPECT_TRUE(HasProblem(problems, "wxTreeListCtrl: cell 0,1 'Устаревшая'")) << all;
    dlg->Destroy();
    Pump();
}

TEST(LayoutCheck, ASizedDialogInBothScriptsHasNoProblem)
{
    auto* dlg = new wxDialog(nullptr, wxID_ANY, "ok");
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(new wxStaticText(dlg, wxID_ANY, wxString::FromUTF8("Состояние связи с лифтом")), 0, wxALL, 8);
    box->Add(new wxCheckBox(dlg, wxID_ANY, wxString::FromUTF8("Потокобезопасный режим")), 0, wxALL, 8);
    auto* list = new wxListCtrl(dlg, wxID_ANY, wxDefaultPosition, wxSize(320, 120), wxLC_REPORT);
    list->AppendColumn(wxString::FromUTF8("Состояние"));
    list->InsertItem(0, wxString::FromUTF8("Устаревшая"));
    list->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
    box->Add(list, 1, wxEXPAND | wxALL, 8);
    box->Add(dlg->CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    dlg->SetSizerAndFit(box);
    dlg->Show();
    Pump();
    EXPECT_TRUE(Area().Contains(dlg->GetScreenRect()));
    const std::vector<std::string> problems = tavrlayout::CheckLayout(dlg);
    EXPECT_TRUE(problems.empty()) << tavrlayout::Describe(problems);
    dlg->Destroy();
    Pump();
}

}  // namespace
