#include "ui/WindowFit.h"

#include "ui/ModalWindows.h"
#include "ui/ScreenFrame.h"
#include "ui/WindowPlace.h"

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <wx/aboutdlg.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <gtk/gtk.h>

wxRect FitRect(const wxRect& window, const wxRect& area, const wxRect* parent)
{
    wxRect r = window;
    r.width = std::min(r.width, area.width);
    r.height = std::min(r.height, area.height);
    if (area.Contains(r))
        return r;
    const wxRect around = (parent && !parent->IsEmpty()) ? *parent : area;
    r.x = around.x + (around.width - r.width) / 2;
    r.y = around.y + (around.height - r.height) / 2;
    r.x = std::clamp(r.x, area.x, area.GetRight() + 1 - r.width);
    r.y = std::clamp(r.y, area.y, area.GetBottom() + 1 - r.height);
    return r;
}

wxRect WorkAreaOf(const wxWindow* w)
{
    int n = w ? wxDisplay::GetFromWindow(w) : wxNOT_FOUND;
    if (n == wxNOT_FOUND)
        n = 0;
    if (static_cast<unsigned>(n) >= wxDisplay::GetCount())
        return wxRect(0, 0, 1024, 768);
    wxRect area = wxDisplay(static_cast<unsigned>(n)).GetClientArea();
    if (area.IsEmpty())
        area = wxDisplay(static_cast<unsigned>(n)).GetGeometry();
    return area;
}

namespace {

// `refit`: the window's size changed while it stands partly off the work area.
void FitInside(wxTopLevelWindow* w, bool centre, bool refit)
{
    if (!w || w->IsBeingDeleted())
        return;
    wxWindow* parent = w->GetParent();
    if (parent)
        parent = wxGetTopLevelParent(parent);
    // The display of the parent when the window has not been placed yet.
    const wxRect area = WorkAreaOf(parent && parent->IsShown() ? parent : w);
    wxRect parentRect;
    if (parent && parent->IsShown())
        parentRect = parent->GetScreenRect();
    // A minimum size larger than the screen would keep the window from shrinking.
    const wxSize minSize = w->GetMinSize();
    if (minSize.x > area.width || minSize.y > area.height)
        w->SetMinSize(wxSize(std::min(minSize.x, area.width), std::min(minSize.y, area.height)));
    wxRect current = w->GetScreenRect();
    if (centre) {
        // Moved off the area so that FitRect centres it.
        current.x = area.GetRight() + 1;
    }
    // A main window standing among the suite's others keeps as near its place as it can, and
    // off theirs: centred, one keypad grown past the screen's bottom would land on another
    // that grew before it.
    std::optional<wxRect> claimed;
    if (refit && !centre)
        claimed = RefitClaimedPlace(w, current, area);
    const wxRect fitted = claimed ? *claimed : FitRect(current, area, parentRect.IsEmpty() ? nullptr : &parentRect);
    const bool resized = fitted.GetSize() != w->GetSize();
    if (resized)
        w->SetSize(fitted.GetSize());
    // A shrunk or centred window is given its place explicitly, else the toolkit places
    // it by the size it asked for (a tall dialog with its top above the screen). A window
    // not placed yet may already report the place it must go to, and the toolkit ignores
    // a move to the place a window reports: it is moved a pixel aside first.
    const bool place = resized || centre;
    if (place && fitted.GetPosition() == w->GetScreenPosition())
        w->Move(fitted.GetPosition() + wxPoint(1, 1));
    if (place || fitted.GetPosition() != w->GetScreenPosition())
        w->Move(fitted.GetPosition());
}

}  // namespace

void FitToWorkArea(wxTopLevelWindow* w, bool centre) { FitInside(w, centre, false); }

namespace {

// The toolkit's own dialogs behind wx's file and colour dialogs are not fitted by their wx
// windows: wx's idea of their size and place is not theirs.
bool IsToolkitDialog(const wxTopLevelWindow* w)
{
    return w->GetHandle() != nullptr && GTK_IS_DIALOG(w->GetHandle());
}

// A shown window whose size changed while it stands partly off the work area is fitted
// again once the toolkit has dealt with the change. Under a window manager this is how a
// window comes inside after it is placed and framed: the toolkit shows a window first at
// a provisional size, the window manager places that, and the real size and the frame
// arrive afterwards. A window the user only moves is left where the user put it. A main
// window already on the display moves the least that brings it inside, and off the places
// of the suite's other windows (RefitClaimedPlace); one that grew inside claims its new size.
void RefitWhenOutside(wxTopLevelWindow* w)
{
    if (!w->IsShown() || w->IsBeingDeleted() || w->IsIconized() || w->IsMaximized() || w->IsFullScreen())
        return;
    if (WorkAreaOf(w).Contains(w->GetScreenRect())) {
        ClaimNewSize(w);
        return;
    }
    // Events pending for a window are dropped when it is destroyed.
    w->CallAfter([w] {
        if (w->IsShown() && !w->IsBeingDeleted() && !w->IsIconized() && !w->IsMaximized() && !w->IsFullScreen())
            FitInside(w, false, true);
    });
}

// Escape closes a dialog that has no Cancel button of its own (the toolkit handles those)
// and a secondary window (a frame with a parent); the main window stays.
bool EscapeMayClose(wxWindow* top)
{
    if (auto* dialog = wxDynamicCast(top, wxDialog))
        return dialog->GetEscapeId() == wxID_ANY && dialog->FindWindow(wxID_CANCEL) == nullptr;
    auto* frame = wxDynamicCast(top, wxFrame);
    return frame && frame->GetParent() != nullptr;
}

// True when a control of `w` can take the keyboard's focus.
bool HoldsAFocus(const wxWindow* w)
{
    for (const wxWindow* child : w->GetChildren())
        if (!child->IsTopLevel() && child->IsShown() && (child->AcceptsFocus() || HoldsAFocus(child)))
            return true;
    return false;
}

// A window that holds nothing that takes the focus (a device list left empty because the
// user cancelled the file chooser it needed, a window of texts) gets no key at all from the
// toolkit, so that Escape could not close it: the window itself takes the focus then.
void TakeFocusWhenEmpty(wxTopLevelWindow* w)
{
    if (!EscapeMayClose(w) || HoldsAFocus(w))
        return;
    w->SetCanFocus(true);
    // Once the toolkit has shown it: a window not yet on the screen cannot take the focus.
    w->CallAfter([w] {
        if (w->IsShown() && !w->IsBeingDeleted() && !HoldsAFocus(w))
            w->SetFocus();
    });
}

// Fits each top-level window whenever it is shown: a window shown again after the
// screen changed, or one that placed itself off the area, comes back inside it. Escape
// closes the windows EscapeMayClose names.
class WindowFitFilter : public wxEventFilter
{
public:
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_CHAR_HOOK)
            return EscapeCloses(static_cast<wxKeyEvent&>(event)) ? Event_Processed : Event_Skip;
        // The window is also fitted when it is created on the screen, before it is first
        // shown: the toolkit centres a window with a default position by the size it then
        // has, and a window still taller than the screen would have its top above it.
        if (type == wxEVT_CREATE) {
            if (auto* w = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow); w && !IsToolkitDialog(w)) {
                const wxRect area = WorkAreaOf(w);
                const wxSize size = w->GetSize();
                FitToWorkArea(w, size.x > area.width || size.y > area.height);
            }
            return Event_Skip;
        }
        if (type == wxEVT_SIZE) {
            // The window's own size, not one of its children's.
            if (auto* w = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow); w && !IsToolkitDialog(w))
                RefitWhenOutside(w);
            return Event_Skip;
        }
        if (type != wxEVT_SHOW || !static_cast<wxShowEvent&>(event).IsShown())
            return Event_Skip;
        if (auto* w = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow); w && !IsToolkitDialog(w)) {
            FitToWorkArea(w, false);
            TakeFocusWhenEmpty(w);
        }
        return Event_Skip;
    }

private:
    // True when the filter dealt with the key (the window's own handling included).
    bool EscapeCloses(const wxKeyEvent& key)
    {
        if (m_Inside || key.GetKeyCode() != WXK_ESCAPE || key.HasAnyModifiers())
            return false;
        auto* focus = wxDynamicCast(key.GetEventObject(), wxWindow);
        wxWindow* top = focus ? wxGetTopLevelParent(focus) : nullptr;
        if (!top || !EscapeMayClose(top))
            return false;
        // The window's own Escape handling comes first; it closes only when nothing else
        // took the key.
        wxKeyEvent copy(key);
        m_Inside = true;
        const bool handled = focus->GetEventHandler()->ProcessEvent(copy);
        m_Inside = false;
        if (!handled && top->IsShown() && !top->IsBeingDeleted())
            top->Close();
        return true;
    }

    bool m_Inside = false;
};

}  // namespace

int SashInside(int wanted, int room, int sash, int least)
{
    if (room < 2 * least + sash)
        return std::max(0, (room - sash) / 2);
    return std::min(wanted, room - sash - least);
}

int SashInside(const wxSplitterWindow* splitter, int wanted)
{
    const wxSize size = splitter->GetClientSize();
    const int room = splitter->GetSplitMode() == wxSPLIT_VERTICAL ? size.x : size.y;
    return SashInside(wanted, room, splitter->GetSashSize(), std::max(splitter->GetMinimumPaneSize(), room / 5));
}

void KeepSashInside(wxSplitterWindow* splitter)
{
    auto last = std::make_shared<int>(0);
    splitter->Bind(wxEVT_SIZE, [splitter, last](wxSizeEvent& event) {
        event.Skip();
        const int room = splitter->GetSplitMode() == wxSPLIT_VERTICAL ? event.GetSize().x : event.GetSize().y;
        const bool shrunk = room < *last;
        *last = room;
        if (!shrunk)
            return;
        // Once the splitter has laid its panes out at the new size, as it does after this
        // event: the sash it then has is the one to keep inside.
        splitter->CallAfter([splitter] {
            if (!splitter->IsSplit() || splitter->IsBeingDeleted())
                return;
            const int at = SashInside(splitter, splitter->GetSashPosition());
            if (at != splitter->GetSashPosition())
                splitter->SetSashPosition(at);
        });
    });
}

void InstallWindowFit()
{
    static WindowFitFilter* filter = nullptr;
    if (filter)
        return;
    filter = new WindowFitFilter;
    wxEvtHandler::AddFilter(filter);
    KeepAskedPlaceOnMap();
    TavrModalWindows::Install();
}

// ---- the toolkit's own dialogs

namespace {

// The helpers alive now, the latest last; the show hook is installed while any lives.
std::vector<StandardDialogFit*>& LiveFits()
{
    static std::vector<StandardDialogFit*> live;
    return live;
}
gulong s_ShowHook = 0;

// What a dialog of the toolkit's keeps while it is open: the area it is kept in, the
// window it opened over and its size when last seen (a change of size, not a move by the
// user, brings it back inside).
struct DialogFit
{
    wxRect area;
    wxRect parent;
    int width = -1;
    int height = -1;
    bool stepped = false;  // looked for a box it would cover (StepOffTwin)
    wxRect placed;         // where it stood before it stepped off another (StepOffTwin)
    unsigned shown = 0;    // the order in which the dialogs were shown
};

constexpr const char* kDialogFitKey = "tavr-standard-dialog-fit";

// Moves and shrinks the dialog inside its area, frame included, once it is on the screen.
void KeepDialogInside(GtkWindow* dialog, DialogFit& fit, bool always)
{
    const std::optional<wxRect> framed = FramedRectOf(GTK_WIDGET(dialog));
    if (!framed || !IsPlacedOnScreen(GTK_WIDGET(dialog)))
        return;
    const bool resized = framed->width != fit.width || framed->height != fit.height;
    fit.width = framed->width;
    fit.height = framed->height;
    if ((!always && !resized) || fit.area.Contains(*framed))
        return;
    const FrameExtents frame = FrameExtentsOf(GTK_WIDGET(dialog)).value_or(FrameExtents{});
    const wxRect to = FitRect(*framed, fit.area, fit.parent.IsEmpty() ? nullptr : &fit.parent);
    if (to.GetSize() != framed->GetSize())
        gtk_window_resize(dialog, std::max(1, to.width - frame.left - frame.right),
                          std::max(1, to.height - frame.top - frame.bottom));
    // The toolkit places a top-level window by its frame's top left corner.
    gtk_window_move(dialog, to.x, to.y);
}

DialogFit* FitOf(GtkWidget* widget)
{
    return static_cast<DialogFit*>(g_object_get_data(G_OBJECT(widget), kDialogFitKey));
}

void StepOffTwin(GtkWindow* dialog, DialogFit& fit);

gboolean OnDialogConfigure(GtkWidget* widget, GdkEvent*, gpointer)
{
    if (DialogFit* fit = FitOf(widget)) {
        KeepDialogInside(GTK_WINDOW(widget), *fit, false);
        StepOffTwin(GTK_WINDOW(widget), *fit);
    }
    return FALSE;
}

// A message box that opens while others are open (notices handed over one after the other,
// a question asked over a notice, a monitor losing three lifts at once) would stand exactly
// over the one placed where it was placed, hiding it: it stands a step down and to the right
// for each box shown before it that was placed where it was. Only where the boxes were first
// placed counts, never where another stands now: boxes placed about the same moment would
// each see the others where they stood before their own steps, and step onto one place.
void StepOffTwin(GtkWindow* dialog, DialogFit& fit)
{
    if (fit.stepped || !GTK_IS_MESSAGE_DIALOG(dialog))
        return;
    const std::optional<wxRect> mine = FramedRectOf(GTK_WIDGET(dialog));
    if (!mine || !IsPlacedOnScreen(GTK_WIDGET(dialog)))
        return;
    fit.stepped = true;
    fit.placed = *mine;
    constexpr int kStep = 32;
    int before = 0;
    GList* all = gtk_window_list_toplevels();
    for (GList* i = all; i != nullptr; i = i->next) {
        auto* other = static_cast<GtkWidget*>(i->data);
        if (other == GTK_WIDGET(dialog) || !GTK_IS_MESSAGE_DIALOG(other) || !gtk_widget_get_mapped(other))
            continue;
        const DialogFit* theirs = FitOf(other);
        if (theirs == nullptr || !theirs->stepped || theirs->shown > fit.shown)
            continue;
        if (std::abs(theirs->placed.x - mine->x) < kStep / 2 && std::abs(theirs->placed.y - mine->y) < kStep / 2)
            ++before;
    }
    g_list_free(all);
    if (before == 0)
        return;
    // The steps go down and to the right, or back the other way where the screen ends there
    // (a box of a frame at the screen's right edge); the box stays wholly on the screen.
    const int by = kStep * before;
    wxRect to = *mine;
    to.x = mine->x + by + mine->width <= fit.area.GetRight() + 1 ? mine->x + by : mine->x - by;
    to.y = mine->y + by + mine->height <= fit.area.GetBottom() + 1 ? mine->y + by : mine->y - by;
    to.x = std::clamp(to.x, fit.area.x, std::max(fit.area.x, fit.area.GetRight() + 1 - to.width));
    to.y = std::clamp(to.y, fit.area.y, std::max(fit.area.y, fit.area.GetBottom() + 1 - to.height));
    gtk_window_move(dialog, to.x, to.y);
}

// Without a window manager nothing keeps the toolkit's dialogs over their owners but the
// order of mapping and raising, and a box that opens brings its owner forward (over the
// boxes open before it), as does a window kept on top (a monitor's frame) raised while a box
// was being shown. Each time one is mapped, the open ones are raised again in the order they
// were shown, the newest last.
void RaiseDialogsInOrder()
{
    std::vector<std::pair<unsigned, GdkWindow*>> open;
    GList* all = gtk_window_list_toplevels();
    for (GList* i = all; i != nullptr; i = i->next) {
        auto* w = static_cast<GtkWidget*>(i->data);
        if (const DialogFit* fit = FitOf(w); fit != nullptr && gtk_widget_get_mapped(w))
            if (GdkWindow* g = gtk_widget_get_window(w))
                open.emplace_back(fit->shown, g);
    }
    g_list_free(all);
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [shown, g] : open)
        gdk_window_raise(g);
    KeepKeptOnTopOver();
}

gboolean OnDialogMapped(GtkWidget* widget, GdkEvent*, gpointer)
{
    if (!WindowManagerTellsFrames())
        RaiseDialogsInOrder();
    if (DialogFit* fit = FitOf(widget)) {
        KeepDialogInside(GTK_WINDOW(widget), *fit, true);
        StepOffTwin(GTK_WINDOW(widget), *fit);
    }
    return FALSE;
}

// The window manager framed the dialog, or changed its frame: the frame may now stand off
// the area.
gboolean OnDialogProperty(GtkWidget* widget, GdkEventProperty* event, gpointer)
{
    if (event->atom != gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"))
        return FALSE;
    if (DialogFit* fit = FitOf(widget)) {
        KeepDialogInside(GTK_WINDOW(widget), *fit, true);
        StepOffTwin(GTK_WINDOW(widget), *fit);
    }
    return FALSE;
}

// The work area of the screen the dialog opens on: that of the window it opens over, else
// that of the window the latest helper was given.
wxRect DialogArea(GtkWindow* parent)
{
    if (parent != nullptr)
        if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(parent)))
            if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(window), window)) {
                GdkRectangle r;
                gdk_monitor_get_workarea(monitor, &r);
                if (r.width > 0 && r.height > 0)
                    return wxRect(r.x, r.y, r.width, r.height);
            }
    wxWindow* given = LiveFits().empty() ? nullptr : LiveFits().back()->Parent();
    if (given)
        given = wxGetTopLevelParent(given);
    return WorkAreaOf(given && given->IsShown() ? given : nullptr);
}

// The width at which a message box shows its whole title in the window manager's title bar
// (its text in bold, beside the bar's icon and buttons): a short message ("Saved") makes a
// box too narrow for the program's name above it. Other dialogs of the toolkit's are wide
// enough by their contents.
int TitleWidth(GtkWindow* dialog)
{
    const gchar* title = gtk_window_get_title(dialog);
    if (!GTK_IS_MESSAGE_DIALOG(dialog) || title == nullptr || *title == '\0')
        return 1;
    PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(dialog), nullptr);
    gchar* escaped = g_markup_escape_text(title, -1);
    const std::string bold = std::string("<b>") + escaped + "</b>";
    g_free(escaped);
    pango_layout_set_markup(layout, bold.c_str(), -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    constexpr int kBarIconAndButtons = 128;
    return width + width / 4 + kBarIconAndButtons;
}

// A dialog of the toolkit's is being shown: it is given a largest size that leaves room
// for its frame in the work area (the toolkit then keeps every size it sets within it),
// and it is brought inside when it is placed and whenever its size changes.
void FitDialogOnShow(GtkWindow* dialog)
{
    DialogFit* fit = FitOf(GTK_WIDGET(dialog));
    if (fit == nullptr) {
        fit = new DialogFit;
        g_object_set_data_full(G_OBJECT(dialog), kDialogFitKey, fit,
                               [](gpointer p) { delete static_cast<DialogFit*>(p); });
        gtk_widget_add_events(GTK_WIDGET(dialog), GDK_STRUCTURE_MASK | GDK_PROPERTY_CHANGE_MASK);
        g_signal_connect_after(dialog, "configure-event", G_CALLBACK(OnDialogConfigure), nullptr);
        g_signal_connect_after(dialog, "map-event", G_CALLBACK(OnDialogMapped), nullptr);
        g_signal_connect_after(dialog, "property-notify-event", G_CALLBACK(OnDialogProperty), nullptr);
    }
    GtkWindow* parent = gtk_window_get_transient_for(dialog);
    fit->area = DialogArea(parent);
    fit->parent = (parent ? FramedRectOf(GTK_WIDGET(parent)) : std::nullopt).value_or(wxRect());
    fit->width = fit->height = -1;
    fit->stepped = false;
    static unsigned s_Shown = 0;
    fit->shown = ++s_Shown;
    // Before the window manager has framed the dialog, its frame is taken to be that of
    // the window it opens over.
    const FrameExtents frame = ExpectedFrame(GTK_WIDGET(dialog), parent ? GTK_WIDGET(parent) : nullptr);
    GdkGeometry hints{};
    hints.max_width = std::max(1, fit->area.width - frame.left - frame.right);
    hints.max_height = std::max(1, fit->area.height - frame.top - frame.bottom);
    hints.min_width = std::min(hints.max_width, TitleWidth(dialog));
    hints.min_height = 1;
    gtk_window_set_geometry_hints(dialog, nullptr, &hints, GdkWindowHints(GDK_HINT_MAX_SIZE | GDK_HINT_MIN_SIZE));
}

gboolean OnWidgetShown(GSignalInvocationHint*, guint count, const GValue* params, gpointer)
{
    if (count > 0 && !LiveFits().empty()) {
        auto* object = static_cast<GObject*>(g_value_get_object(&params[0]));
        // The toolkit's dialogs are GtkDialogs; the program's own windows are plain
        // GtkWindows, fitted by the window fit.
        if (object != nullptr && GTK_IS_DIALOG(object))
            FitDialogOnShow(GTK_WINDOW(object));
    }
    return TRUE;  // stays installed
}

}  // namespace

StandardDialogFit::StandardDialogFit(wxWindow* parent) : m_Parent(parent)
{
    LiveFits().push_back(this);
    if (s_ShowHook == 0)
        s_ShowHook = g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, OnWidgetShown, nullptr,
                                                nullptr);
}

StandardDialogFit::~StandardDialogFit()
{
    std::vector<StandardDialogFit*>& live = LiveFits();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (live.empty() && s_ShowHook != 0) {
        g_signal_remove_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), s_ShowHook);
        s_ShowHook = 0;
    }
}

void StandardDialogFit::WhileOpen(wxTopLevelWindow* window)
{
    if (window == nullptr)
        return;
    auto* fit = new StandardDialogFit(window);
    window->Bind(wxEVT_DESTROY, [window, fit](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window)
            delete fit;
        event.Skip();
    });
}

void ShowAboutBox(wxAboutDialogInfo info, wxWindow* parent)
{
    if (!info.HasIcon()) {
        wxWindow* top = parent ? wxGetTopLevelParent(parent) : wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        if (auto* tlw = wxDynamicCast(top, wxTopLevelWindow)) {
            const wxIconBundle& icons = tlw->GetIcons();
            if (!icons.IsEmpty())
                info.SetIcon(icons.GetIcon(wxSize(64, 64), wxIconBundle::FALLBACK_NEAREST_LARGER));
        }
    }
    // A program without an icon of its own shows the desktop's picture of a program.
    if (!info.HasIcon()) {
        const wxIcon program = wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_OTHER, wxSize(64, 64));
        if (program.IsOk())
            info.SetIcon(program);
    }
    StandardDialogFit fit(parent);
    wxAboutBox(info, parent);
}
