// A box that a modal dialog shows leaves the dialog above its parent, with a window manager
// and without one: the dialog is still the one the user works in.
#include "layout/LayoutCheck.h"
#include "layout/OnTop.h"
#include "layout/RealInput.h"
#include "ui/MessageBox.h"
#include "ui/ScreenFrame.h"
#include "ui/WindowFit.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace {

// The application and its temporary home are started once for the whole test program by
// the layout tests' environment (test_layout_check.cpp).

void Pump(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(20);
    }
}

// Where `w` stands among the screen's shown windows, bottom first; -1 when not shown.
int StackIndex(wxTopLevelWindow* w)
{
    return tavrlayout::StackPlace(w->GetHandle());
}

using tavrlayout::ShownMessageBox;

// Answers the next real box once it is on the screen, as a person would after reading it.
void AnswerNextBox()
{
    static int ticks = 0;
    ticks = 0;
    g_timeout_add(
        50,
        [](gpointer) -> gboolean {
            GtkWidget* box = ShownMessageBox();
            if (box == nullptr)
                return ++ticks < 200;
            if (++ticks < 6)  // let the window manager place and focus it
                return TRUE;
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
            return FALSE;
        },
        nullptr);
}

// Every way a box comes while a modal dialog is open: without a parent, over the dialog,
// over the main window (a caller that names the wrong window), a question, and a notice that
// a worker thread hands to the window thread.
TEST(BoxStacking, AModalDialogStaysAboveItsParentAfterItsBox)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(50, 50), wxSize(700, 500));
    main->Show();
    wxTheApp->SetTopWindow(main);
    Pump(10);
    const wxString text = "A subnet with this number has already been create";
    struct Case {
        const char* what;
        std::function<void(wxDialog*)> box;
    } cases[] = {
        {"a box without a parent", [&](wxDialog*) { TavrMessageBox(text, "Merovax", wxOK | wxICON_ERROR); }},
        {"a box over the dialog", [&](wxDialog* d) { TavrMessageBox(text, "Merovax", wxOK | wxICON_ERROR, d); }},
        {"a box over the main window", [&](wxDialog*) { TavrMessageBox(text, "Merovax", wxOK | wxICON_ERROR, main); }},
        {"a question", [&](wxDialog*) { TavrMessageBox("Save", "Merovax", wxYES_NO | wxCANCEL | wxICON_QUESTION); }},
        {"a worker's notice",
         [&](wxDialog*) {
             std::thread([&] { TavrMessageBox(text, "Merovax", wxOK | wxICON_ERROR); }).join();
             for (int i = 0; i < 100 && ShownMessageBox() == nullptr; ++i)
                 Pump(1);
             while (ShownMessageBox() != nullptr)
                 Pump(1);
         }},
    };
    for (const Case& c : cases) {
        auto* dialog = new wxDialog(main, wxID_ANY, "subnet", wxDefaultPosition, wxSize(400, 300));
        new wxButton(dialog, wxID_ANY, "field");
        int before = -1, after = -1, mainAfter = -1, beforeMain = -1;
        dialog->CallAfter([&] {
            Pump(10);
            before = StackIndex(dialog);
            beforeMain = StackIndex(main);
            AnswerNextBox();
            c.box(dialog);
            Pump(20);
            after = StackIndex(dialog);
            mainAfter = StackIndex(main);
            dialog->EndModal(wxID_CANCEL);
        });
        dialog->ShowModal();
        EXPECT_GT(before, beforeMain) << c.what << ": the dialog opened behind its parent";
        EXPECT_GT(after, mainAfter) << c.what << ": the dialog fell behind its parent after the box";
        dialog->Destroy();
        Pump();
    }
    main->Destroy();
    Pump();
}

// Every box a person meets while modal windows are open stands on top of them all, over the
// topmost one (whatever its caller named, and though the toolkit takes none of its own
// boxes as an owner), and takes the pointer's click; the window it stood over is on top
// again once it is answered.
TEST(BoxStacking, EveryBoxStandsOverTheTopmostModalWindowAndTakesThePointersClick)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(50, 50), wxSize(700, 500));
    main->Show();
    wxTheApp->SetTopWindow(main);
    ASSERT_TRUE(tavrlayout::AwaitPlaced(main));
    using Step = tavrlayout::BoxAnswers::Step;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> owners;  // the window each box stands over, by its title
        // Runs in the dialog's modal loop; `inner` is a dialog made before it.
        std::function<void(wxDialog* dialog, wxDialog* inner)> run;
        bool inner = false;
    } cases[] = {
        {"two boxes one after the other over a dialog",
         {{"The first box", GTK_RESPONSE_OK}, {"The second box", GTK_RESPONSE_OK}},
         {"dialog", "dialog"},
         [&](wxDialog*, wxDialog*) {
             TavrMessageBox("The first box", "Merovax", wxOK | wxICON_ERROR);
             TavrMessageBox("The second box", "Merovax", wxOK | wxICON_ERROR, main);
         }},
        {"a worker's notice over a question, and a box after both",
         {{"does not answer", GTK_RESPONSE_OK}, {"Save the changes", GTK_RESPONSE_YES}, {"Saved", GTK_RESPONSE_OK}},
         {"Question", "dialog", "dialog"},
         [&](wxDialog*, wxDialog*) {
             // Handed over now, shown once the question's loop runs: over the question.
             std::thread([] { TavrMessageBox("The unit 1001 does not answer", "Kordale", wxOK | wxICON_WARNING); })
                 .join();
             EXPECT_EQ(TavrMessageBox("Save the changes?", "Question", wxYES_NO | wxICON_QUESTION), wxYES);
             TavrMessageBox("Saved", "Merovax", wxOK | wxICON_INFORMATION);
         }},
        {"nested dialogs, the inner one made first",
         {{"In the inner dialog", GTK_RESPONSE_OK}},
         {"inner"},
         [&](wxDialog*, wxDialog* inner) {
             inner->CallAfter([inner] {
                 TavrMessageBox("In the inner dialog", "Merovax", wxOK | wxICON_ERROR);
                 std::string why;
                 EXPECT_TRUE(tavrlayout::AwaitOnTop(inner->GetHandle(), &why))
                     << "the inner dialog fell behind after its box (" << tavrlayout::ScreenName() << "): " << why;
                 inner->EndModal(wxID_OK);
             });
             inner->ShowModal();
         },
         true},
    };
    for (const Case& c : cases) {
        wxDialog* inner = c.inner ? new wxDialog(main, wxID_ANY, "inner", wxDefaultPosition, wxSize(300, 200)) : nullptr;
        if (inner)
            new wxButton(inner, wxID_ANY, "field");
        auto* dialog = new wxDialog(main, wxID_ANY, "dialog", wxDefaultPosition, wxSize(400, 300));
        new wxButton(dialog, wxID_ANY, "field");
        std::string met, after;
        bool done = false;
        dialog->CallAfter([&] {
            tavrlayout::AwaitPlaced(dialog);
            tavrlayout::BoxAnswers person(c.steps);
            c.run(dialog, inner);
            done = tavrlayout::PumpUntil([&] { return person.Done(); });
            met = person.Describe();
            for (size_t i = 0; i < c.steps.size(); ++i) {
                const tavrlayout::BoxAnswers::Met& m = person.Seen()[i];
                EXPECT_TRUE(m.onTop && m.clicked) << c.what << " (" << tavrlayout::ScreenName() << "): " << met;
                EXPECT_EQ(m.owner, c.owners[i]) << c.what << ": " << m.text;
            }
            if (!tavrlayout::AwaitOnTop(dialog->GetHandle(), &after))
                ADD_FAILURE() << c.what << ": the dialog fell behind after its boxes (" << tavrlayout::ScreenName()
                              << "): " << after;
            dialog->EndModal(wxID_CANCEL);
        });
        dialog->ShowModal();
        EXPECT_TRUE(done) << c.what << ": " << met;
        dialog->Destroy();
        if (inner)
            inner->Destroy();
        Pump();
    }
    main->Destroy();
    Pump();
}

// Escape pressed on the keyboard, as the X server delivers it to the focused window.
void PressEscapeOnTheScreen()
{
    std::thread([] { [[maybe_unused]] int rc = std::system("xdotool key Escape"); }).detach();
}

// Every window can be closed from the keyboard: a modal dialog that holds no control at all
// (a list left empty because the user cancelled the file chooser it needed) or only a list,
// as well as one with a field, ends on Escape.
TEST(WindowKeys, EscapeEndsAModalDialogWithoutButtonsWhateverItHolds)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(50, 50), wxSize(700, 500));
    main->Show();
    wxTheApp->SetTopWindow(main);
    Pump(10);
    struct Case {
        const char* what;
        std::function<void(wxDialog*)> fill;
    } cases[] = {
        {"an empty dialog", [](wxDialog*) {}},
        {"a dialog of texts", [](wxDialog* d) { new wxStaticText(d, wxID_ANY, "No unit suits the image"); }},
        {"a dialog with a list", [](wxDialog* d) { new wxListCtrl(d, wxID_ANY, wxDefaultPosition, wxSize(300, 200), wxLC_REPORT); }},
        {"a dialog with a field", [](wxDialog* d) { new wxButton(d, wxID_ANY, "field"); }},
    };
    for (const Case& c : cases) {
        auto* dialog = new wxDialog(main, wxID_ANY, "List of devices for uploading firmware", wxDefaultPosition,
                                    wxSize(400, 300));
        c.fill(dialog);
        bool stuck = false;
        wxTimer giveUp;
        giveUp.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            stuck = true;
            dialog->EndModal(wxID_ABORT);
        });
        dialog->CallAfter([&] {
            Pump(10);
            PressEscapeOnTheScreen();
            giveUp.StartOnce(5000);
        });
        const int result = dialog->ShowModal();
        giveUp.Stop();
        EXPECT_FALSE(stuck) << c.what << ": Escape left it open";
        EXPECT_NE(result, wxID_ABORT) << c.what;
        dialog->Destroy();
        Pump();
    }
    main->Destroy();
    Pump();
}

}  // namespace

namespace {

// A box with a short message ("Saved") is wide enough for its whole title in the window
// manager's bar: its width takes the title's, in bold, and the bar's icon and three buttons.
TEST(BoxTitle, AShortMessageLeavesTheTitleWhole)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(50, 50), wxSize(700, 500));
    main->Show();
    wxTheApp->SetTopWindow(main);
    Pump(10);
    struct Case {
        const char* text;
        const char* caption;
    } cases[] = {{"Сохранено", "Zandor"}, {"Saved", "Merovax"}, {"OK", "Configurator of the Modbus TCP adapter"}};
    for (const Case& c : cases) {
        static int width, titleWidth, ticks;
        width = titleWidth = ticks = 0;
        g_timeout_add(
            50,
            [](gpointer) -> gboolean {
                GtkWidget* box = ShownMessageBox();
                if (!box)
                    return ++ticks < 200;
                if (++ticks < 6)
                    return TRUE;
                width = gtk_widget_get_allocated_width(box);
                PangoLayout* layout = gtk_widget_create_pango_layout(box, nullptr);
                const std::string bold = std::string("<b>") + gtk_window_get_title(GTK_WINDOW(box)) + "</b>";
                pango_layout_set_markup(layout, bold.c_str(), -1);
                int h = 0;
                pango_layout_get_pixel_size(layout, &titleWidth, &h);
                g_object_unref(layout);
                gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
                return FALSE;
            },
            nullptr);
        TavrMessageBox(wxString::FromUTF8(c.text), wxString::FromUTF8(c.caption), wxOK | wxICON_INFORMATION, main);
        ASSERT_GT(titleWidth, 0) << c.caption << ": no box was seen";
        EXPECT_GE(width, titleWidth + 100) << c.caption << ": the title bar cuts the title";
    }
    main->Destroy();
    Pump();
}

// The toolkit's message boxes on the screen now.
std::vector<GtkWidget*> OpenMessageBoxes()
{
    std::vector<GtkWidget*> open;
    GList* all = gtk_window_list_toplevels();
    for (GList* i = all; i != nullptr; i = i->next)
        if (GTK_IS_MESSAGE_DIALOG(i->data) && gtk_widget_get_mapped(GTK_WIDGET(i->data)))
            open.push_back(GTK_WIDGET(i->data));
    g_list_free(all);
    return open;
}

// Two notices handed to the window thread one after the other: the second opens while the
// first is still open, and stands off it instead of exactly over it.
TEST(BoxStacking, ABoxOpenedOverAnotherStandsOffIt)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(50, 50), wxSize(700, 500));
    main->Show();
    wxTheApp->SetTopWindow(main);
    Pump(10);
    struct Seen {
        std::vector<wxRect> boxes;
        int ticks = 0;
        int settled = 0;
    } seen;
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            auto* s = static_cast<Seen*>(data);
            const std::vector<GtkWidget*> open = OpenMessageBoxes();
            if (open.size() < 2)
                return ++s->ticks < 300;
            // The window manager places and frames both, and the second is moved off the
            // first, each in its own time: on a loaded machine that is more than half a
            // second. What is seen is taken once they stand apart, or after ten seconds.
            std::vector<wxRect> rects;
            for (GtkWidget* box : open)
                rects.push_back(FramedRectOf(box).value_or(wxRect()));
            const bool apart =
                std::abs(rects[0].x - rects[1].x) >= 16 || std::abs(rects[0].y - rects[1].y) >= 16;
            if (++s->settled < 10 || (!apart && s->settled < 200))
                return TRUE;
            s->boxes = rects;
            for (GtkWidget* box : open)
                gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
            return FALSE;
        },
        &seen);
    std::thread([] {
        TavrMessageBox("The unit 1001 does not answer", "Kordale", wxOK | wxICON_WARNING);
        TavrMessageBox("The unit 1002 does not answer", "Kordale", wxOK | wxICON_WARNING);
    }).join();
    for (int i = 0; i < 400 && seen.boxes.empty(); ++i)
        Pump(1);
    for (int i = 0; i < 50 && ShownMessageBox() != nullptr; ++i)
        Pump(1);
    ASSERT_EQ(seen.boxes.size(), 2u) << "the two boxes were not open together";
    EXPECT_TRUE(std::abs(seen.boxes[0].x - seen.boxes[1].x) >= 16 || std::abs(seen.boxes[0].y - seen.boxes[1].y) >= 16)
        << "one box stands exactly over the other";
    main->Destroy();
    Pump();
}

// Boxes of one owner asked for in the same turn of the window thread (a monitor losing three
// lifts at once, each lift's box over the frame), on a frame that stands at the screen's
// right edge as the monitor's does, kept on top or not: each box is on a place of its own
// and above its owner, bare and under a window manager.
TEST(BoxStacking, BoxesOfOneOwnerOpenedTogetherEachStandApartAboveTheOwner)
{
    struct Case
    {
        bool ownerOnTop;
        int boxes;
    };
    const Case cases[] = {{false, 1}, {false, 2}, {false, 3}, {true, 1}, {true, 2}, {true, 3}};
    for (const Case& c : cases) {
        const std::string name = std::string(c.ownerOnTop ? "owner on top" : "owner") + ", " +
                                 std::to_string(c.boxes) + " boxes, " + tavrlayout::ScreenName();
        const wxRect area = WorkAreaOf(nullptr);
        auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(area.GetRight() + 1 - 200, area.y),
                                  wxSize(200, std::min(600, area.height)),
                                  wxDEFAULT_FRAME_STYLE | (c.ownerOnTop ? wxSTAY_ON_TOP : 0));
        owner->Show();
        wxTheApp->SetTopWindow(owner);
        ASSERT_TRUE(tavrlayout::AwaitPlaced(owner)) << name;
        struct Seen
        {
            int want = 0;
            WXWidget owner = nullptr;
            std::vector<wxRect> rects;
            std::vector<int> places;
            int ownerPlace = -1;
            std::vector<wxRect> last;
            int steady = 0;
            int ticks = 0;
        } seen;
        seen.want = c.boxes;
        seen.owner = owner->GetHandle();
        g_timeout_add(
            50,
            [](gpointer data) -> gboolean {
                auto* s = static_cast<Seen*>(data);
                const std::vector<GtkWidget*> open = OpenMessageBoxes();
                if (static_cast<int>(open.size()) < s->want)
                    return ++s->ticks < 400;
                // Taken once they have stood still for half a second (the window manager
                // places, frames and moves each in its own time), or after ten seconds.
                std::vector<wxRect> rects;
                for (GtkWidget* box : open)
                    rects.push_back(IsPlacedOnScreen(box) ? FramedRectOf(box).value_or(wxRect()) : wxRect());
                s->steady = rects == s->last ? s->steady + 1 : 0;
                s->last = rects;
                if (s->steady < 10 && ++s->ticks < 600)
                    return TRUE;
                s->rects = rects;
                for (GtkWidget* box : open)
                    s->places.push_back(tavrlayout::StackPlace(box));
                s->ownerPlace = tavrlayout::StackPlace(s->owner);
                for (GtkWidget* box : open)
                    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
                return FALSE;
            },
            &seen);
        // All asked for in one turn: each box's loop takes the next request.
        for (int i = 0; i < c.boxes; ++i)
            wxTheApp->CallAfter([owner, i] {
                TavrMessageBox(wxString::Format("No link with the device: unit %d", 1001 + i), "Kordale",
                               wxOK | wxICON_ERROR, owner);
            });
        for (int i = 0; i < 800 && seen.rects.empty(); ++i)
            Pump(1);
        for (int i = 0; i < 100 && ShownMessageBox() != nullptr; ++i)
            Pump(1);
        ASSERT_EQ(static_cast<int>(seen.rects.size()), c.boxes) << name << ": the boxes were not open together";
        for (int i = 0; i < c.boxes; ++i) {
            EXPECT_FALSE(seen.rects[i].IsEmpty()) << name << ": box " << i << " not placed";
            EXPECT_TRUE(area.Contains(seen.rects[i])) << name << ": box " << i << " off the work area";
            EXPECT_GT(seen.places[i], seen.ownerPlace) << name << ": box " << i << " under its owner";
            for (int j = 0; j < i; ++j)
                EXPECT_TRUE(std::abs(seen.rects[i].x - seen.rects[j].x) >= 16 ||
                            std::abs(seen.rects[i].y - seen.rects[j].y) >= 16)
                    << name << ": box " << i << " stands on box " << j << " at " << seen.rects[i].x << ","
                    << seen.rects[i].y;
        }
        owner->Destroy();
        Pump();
    }
}

// A box opened at once, or a moment, after its frame is shown (a program that finds a fault
// in the file it opens) stands over the frame as the user sees it, not where the window
// manager puts a window it has no owner's place for (the screen's top left), and its button
// takes the pointer's click.
TEST(BoxStacking, ABoxOpenedJustAfterItsFrameStandsOverIt)
{
    for (const int delayMs : {0, 50, 500}) {
        const std::string name = std::to_string(delayMs) + " ms after the frame, " + tavrlayout::ScreenName();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "viewer", wxDefaultPosition, wxSize(640, 480));
        wxTheApp->SetTopWindow(frame);
        // Once the box stands on top, where it and its frame are is taken, and the person
        // presses its button with the pointer.
        wxRect box, owner;
        struct Fallback
        {
            guint id = 0;
            bool used = false;
        } fallback;
        tavrlayout::BoxAnswers person({{"damaged", GTK_RESPONSE_OK, [&] {
                                            GtkWidget* shown = ShownMessageBox();
                                            box = FramedRectOf(shown).value_or(wxRect());
                                            owner = FramedRectOf(frame->GetHandle()).value_or(wxRect());
                                            tavrlayout::PressMessageBoxButton(shown, tavrlayout::typBoxButton::ok);
                                            // A click that missed leaves it open: closed after
                                            // five seconds so that the test goes on to say so.
                                            fallback.id = g_timeout_add_seconds(5, [](gpointer p) -> gboolean {
                                                auto* f = static_cast<Fallback*>(p);
                                                f->id = 0;
                                                if (GtkWidget* left = ShownMessageBox()) {
                                                    f->used = true;
                                                    gtk_dialog_response(GTK_DIALOG(left), GTK_RESPONSE_OK);
                                                }
                                                return FALSE;
                                            }, &fallback);
                                        }}});
        frame->Show();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
        if (delayMs > 0)
            tavrlayout::PumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
        TavrMessageBox("The file header is damaged", "Viewer", wxOK | wxICON_WARNING, frame);
        ASSERT_TRUE(tavrlayout::PumpUntil([&] { return person.Done(); }, std::chrono::seconds(5))) << name;
        EXPECT_TRUE(person.Seen().at(0).onTop) << name << ": " << person.Describe();
        if (fallback.id != 0)
            g_source_remove(fallback.id);
        EXPECT_FALSE(fallback.used) << name << ": the pointer's click on OK did not close the box";
        ASSERT_FALSE(box.IsEmpty()) << name << ": the box was never placed";
        const wxPoint centre(box.x + box.width / 2, box.y + box.height / 2);
        EXPECT_TRUE(owner.Contains(centre))
            << name << ": the box at " << box.x << "," << box.y << " " << box.width << "x"
            << box.height << " is not over its frame at " << owner.x << "," << owner.y << " "
            << owner.width << "x" << owner.height;
        frame->Destroy();
        Pump();
    }
}

}  // namespace
