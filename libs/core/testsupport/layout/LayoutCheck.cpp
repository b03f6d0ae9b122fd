#include "layout/LayoutCheck.h"

#include "ui/ScreenFrame.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include <poll.h>

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/treelist.h>
#include <wx/dataview.h>
#include <wx/toplevel.h>
#include <wx/vscroll.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

namespace tavrlayout {

namespace {

std::string Utf8(const wxString& s) { return s.utf8_string(); }

// "wxDialog 'Title' / wxPanel / wxStaticText 'Label'"
std::string PathOf(const wxWindow* w)
{
    std::string path;
    for (const wxWindow* p = w; p; p = p->IsTopLevel() ? nullptr : p->GetParent()) {
        // The tree list has no class information of its own.
        std::string part = dynamic_cast<const wxTreeListCtrl*>(p) ? std::string("wxTreeListCtrl")
                                                                  : Utf8(p->GetClassInfo()->GetClassName());
        const wxString label = p->GetLabel();
        if (!label.empty())
            part += " '" + Utf8(label.Left(40)) + "'";
        path = path.empty() ? part : part + " / " + path;
    }
    return path;
}

std::string Rect(const wxRect& r)
{
    std::ostringstream s;
    s << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
    return s.str();
}

// The widest and the total height of the lines of `text` in w's font.
wxSize Extent(const wxWindow* w, const wxString& text)
{
    int width = 0, height = 0;
    for (const wxString& line : wxSplit(text, '\n', '\0')) {
        const wxSize e = w->GetTextExtent(line.empty() ? wxString("W") : line);
        width = std::max(width, line.empty() ? 0 : e.x);
        height += e.y;
    }
    return wxSize(width, height);
}

bool Scrolls(const wxWindow* w)
{
    return dynamic_cast<const wxScrollHelperBase*>(w) != nullptr ||
           dynamic_cast<const wxVarScrollHelperBase*>(w) != nullptr;
}

void Problem(std::vector<std::string>& out, const wxWindow* w, const std::string& what)
{
    out.push_back(PathOf(w) + ": " + what);
}

// A text of `w` that needs more than `room` pixels.
void TooWide(std::vector<std::string>& out, wxWindow* w, const wxString& text, int room, const char* what)
{
    const wxSize e = Extent(w, text);
    if (e.x > room) {
        std::ostringstream s;
        s << what << " '" << Utf8(text.Left(60)) << "' needs " << e.x << " px, has " << room;
        Problem(out, w, s.str());
    }
}

// The headers of every column of a tree list; the texts of the columns after the first (the
// first is indented by its level, and may be narrowed by the user).
void CheckTreeList(std::vector<std::string>& out, wxTreeListCtrl* t)
{
    wxDataViewCtrl* view = t->GetDataView();
    const unsigned columns = t->GetColumnCount();
    for (unsigned c = 0; c < columns && view; ++c) {
        wxDataViewColumn* col = view->GetColumn(c);
        if (!col || col->IsHidden())
            continue;
        const int width = col->GetWidth();
        if (!col->GetTitle().empty())
            TooWide(out, t, col->GetTitle(), width - 12, "column header");
        if (c == 0)
            continue;
        int rows = 0;
        for (wxTreeListItem i = t->GetFirstItem(); i.IsOk() && rows < 500; i = t->GetNextItem(i), ++rows) {
            const wxString cell = t->GetItemText(i, c);
            if (cell.empty())
                continue;
            const wxSize e = Extent(view, cell);
            if (e.x > width - 8) {
                std::ostringstream s;
                s << "cell " << rows << "," << c << " '" << Utf8(cell.Left(60)) << "' needs " << e.x
                  << " px, column has " << width - 8;
                Problem(out, t, s.str());
                break;
            }
        }
    }
}

// The headers and cells of a list in its report view.
void CheckList(std::vector<std::string>& out, wxListCtrl* l)
{
    if (!l->InReportView())
        return;
    const int columns = l->GetColumnCount();
    const long rows = std::min<long>(l->GetItemCount(), 500);
    for (int c = 0; c < columns; ++c) {
        const int width = l->GetColumnWidth(c);
        if (width <= 0)
            continue;
        wxListItem head;
        head.SetMask(wxLIST_MASK_TEXT);
        l->GetColumn(c, head);
        if (!head.GetText().empty())
            TooWide(out, l, head.GetText(), width - 8, "column header");
        // The first column also holds the row's picture, when the list has pictures.
        int room = width - 8;
        if (c == 0 && l->GetImageList(wxIMAGE_LIST_SMALL))
            room -= 20;
        for (long r = 0; r < rows; ++r) {
            const wxString cell = l->GetItemText(r, c);
            if (cell.empty())
                continue;
            const wxSize e = Extent(l, cell);
            if (e.x > room) {
                std::ostringstream s;
                s << "cell " << r << "," << c << " '" << Utf8(cell.Left(60)) << "' needs " << e.x
                  << " px, column has " << room;
                Problem(out, l, s.str());
                break;
            }
        }
    }
}

void CheckText(std::vector<std::string>& out, wxWindow* w)
{
    const wxSize size = w->GetSize();
    auto tooWide = [&](const wxString& text, int room, const char* what) { TooWide(out, w, text, room, what); };
    if (auto* t = wxDynamicCast(w, wxStaticText)) {
        if (t->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END))
            return;
        const wxString text = t->GetLabelText();
        if (text.empty())
            return;
        tooWide(text, size.x + 1, "text");
        const wxSize e = Extent(w, text);
        if (e.y > size.y + 2) {
            std::ostringstream s;
            s << "text '" << Utf8(text.Left(60)) << "' needs " << e.y << " px of height, has " << size.y;
            Problem(out, w, s.str());
        }
        return;
    }
    if (wxDynamicCast(w, wxCheckBox) || wxDynamicCast(w, wxRadioButton)) {
        // The box or the dot and its gap stand before the text.
        const wxString text = static_cast<wxControl*>(w)->GetLabelText();
        if (!text.empty())
            tooWide(text, size.x - 16, "label");
        return;
    }
    if (wxDynamicCast(w, wxBitmapButton))
        return;
    if (wxDynamicCast(w, wxButton) || wxDynamicCast(w, wxToggleButton)) {
        const wxString text = static_cast<wxControl*>(w)->GetLabelText();
        if (!text.empty())
            tooWide(text, size.x - 4, "button label");
        else if (auto* b = wxDynamicCast(w, wxAnyButton); b && !b->GetBitmap().IsOk())
            Problem(out, w, "a button with neither a label nor a picture");
        return;
    }
    if (auto* c = wxDynamicCast(w, wxChoice)) {
        const wxString text = c->GetStringSelection();
        if (!text.empty())
            tooWide(text, size.x - 28, "choice");
        return;
    }
    if (auto* c = wxDynamicCast(w, wxComboBox)) {
        const wxString text = c->GetValue();
        if (!text.empty())
            tooWide(text, size.x - 28, "combo box value");
        return;
    }
    if (auto* t = wxDynamicCast(w, wxTextCtrl)) {
        if (t->IsMultiLine())
            return;
        const wxString text = t->GetValue();
        if (!text.empty() && !t->HasFlag(wxTE_PASSWORD))
            tooWide(text, t->GetClientSize().x - 4, "field value");
        return;
    }
    if (auto* t = dynamic_cast<wxTreeListCtrl*>(w)) {
        CheckTreeList(out, t);
        return;
    }
    if (auto* l = wxDynamicCast(w, wxListCtrl))
        CheckList(out, l);
}

void Walk(std::vector<std::string>& out, wxWindow* w)
{
    CheckText(out, w);
    // List controls and other composite controls hold internal windows of their own.
    if (wxDynamicCast(w, wxListCtrl) || dynamic_cast<wxTreeListCtrl*>(w) || wxDynamicCast(w, wxComboBox) ||
        wxDynamicCast(w, wxChoice))
        return;
    const wxSize client = w->GetClientSize();
    const bool scrolls = Scrolls(w);
    std::vector<wxWindow*> shown;
    // A frame's tool bar and status bar stand outside its client area, beside its panes.
    auto* frame = wxDynamicCast(w, wxFrame);
    for (wxWindow* child : w->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        if (frame && (child == frame->GetToolBar() || child == frame->GetStatusBar())) {
            Walk(out, child);
            continue;
        }
        const wxRect r = child->GetRect();
        if (r.width <= 0 || r.height <= 0)
            continue;
        if (!scrolls && !wxDynamicCast(w, wxBookCtrlBase) &&
            (r.x < -1 || r.y < -1 || r.GetRight() > client.x || r.GetBottom() > client.y)) {
            Problem(out, child,
                    "lies outside its parent (" + Rect(r) + " in " + std::to_string(client.x) + "x" +
                        std::to_string(client.y) + ")");
        }
        shown.push_back(child);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        if (wxDynamicCast(shown[i], wxStaticBox))
            continue;
        for (size_t j = i + 1; j < shown.size(); ++j) {
            if (wxDynamicCast(shown[j], wxStaticBox))
                continue;
            const wxRect both = shown[i]->GetRect().Intersect(shown[j]->GetRect());
            if (both.width > 1 && both.height > 1)
                Problem(out, shown[i], "overlaps " + PathOf(shown[j]) + " (" + Rect(both) + ")");
        }
    }
    for (wxWindow* child : shown)
        Walk(out, child);
}

using Clock = std::chrono::steady_clock;

// A round trip through the window manager, on a connection to the X server of its own: a
// request for a frame's extents (which every window manager that tells frames answers by
// setting them on the window asked about), sent after everything the program asked of the
// server so far, and its answer awaited. The window manager handles its requests in
// order, so by the answer it has dealt with what the program's windows asked of it.
class WmRoundTrip
{
public:
    static WmRoundTrip& Get()
    {
        static WmRoundTrip trip;
        return trip;
    }

    // False when there is no answer by `deadline` (or no window manager to ask).
    bool Run(Clock::time_point deadline)
    {
        if (m_Display == nullptr || !WindowManagerTellsFrames())
            return false;
        // What the program's own connection asked reaches the server first.
        gdk_display_sync(gdk_display_get_default());
        XEvent ask{};
        ask.xclient.type = ClientMessage;
        ask.xclient.window = m_Window;
        ask.xclient.message_type = m_Request;
        ask.xclient.format = 32;
        XSendEvent(m_Display, DefaultRootWindow(m_Display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &ask);
        XFlush(m_Display);
        for (;;) {
            while (XPending(m_Display) > 0) {
                XEvent e;
                XNextEvent(m_Display, &e);
                if (e.type == PropertyNotify && e.xproperty.window == m_Window && e.xproperty.atom == m_Extents) {
                    // What the window manager did to the program's windows before it
                    // answered reaches the program's connection.
                    gdk_display_sync(gdk_display_get_default());
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{ConnectionNumber(m_Display), POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
        }
    }

private:
    WmRoundTrip()
    {
        GdkDisplay* gdk = gdk_display_get_default();
        if (gdk == nullptr || !GDK_IS_X11_DISPLAY(gdk))
            return;
        m_Display = XOpenDisplay(DisplayString(GDK_DISPLAY_XDISPLAY(gdk)));
        if (m_Display == nullptr)
            return;
        // Never mapped: the window manager only tells the frame it would give it.
        XSetWindowAttributes attrs{};
        attrs.event_mask = PropertyChangeMask;
        m_Window = XCreateWindow(m_Display, DefaultRootWindow(m_Display), -10, -10, 1, 1, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWEventMask, &attrs);
        m_Request = XInternAtom(m_Display, "_NET_REQUEST_FRAME_EXTENTS", False);
        m_Extents = XInternAtom(m_Display, "_NET_FRAME_EXTENTS", False);
    }
    ~WmRoundTrip()
    {
        if (m_Display != nullptr)
            XCloseDisplay(m_Display);
    }

    Display* m_Display = nullptr;
    Window m_Window = 0;
    Atom m_Request = 0;
    Atom m_Extents = 0;
};

void PumpToolkit()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

// One round: the toolkit's events handled, a round trip through the window manager (or,
// without one, through the X server), the events that came of it handled.
void Settle(Clock::time_point deadline)
{
    PumpToolkit();
    if (!WmRoundTrip::Get().Run(deadline))
        gdk_display_sync(gdk_display_get_default());
    PumpToolkit();
}

// Where a window stands after a round, and whether the toolkit agrees with the server.
struct Sample
{
    wxRect rect;
    bool agreed = true;
};

// Waits until `placed` gives the same rectangle over two rounds in a row, or over eight
// while the toolkit does not agree with the server: the toolkit may keep a place of a
// window that is no longer the window's (it misses a move by the window manager now and
// then), and the user sees the server's.
template <typename Placed>
std::optional<wxRect> AwaitSteady(Placed placed, std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    std::optional<wxRect> last;
    int same = 0;
    while (Clock::now() < deadline) {
        Settle(deadline);
        const std::optional<Sample> now = placed();
        same = (now && last && now->rect == *last) ? same + 1 : 0;
        if (now && same >= (now->agreed ? 1 : 7))
            return now->rect;
        last = now ? std::optional<wxRect>(now->rect) : std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

// The rectangle the window covers as the user sees it: the X server's, frame included,
// once the window is placed; the toolkit's before.
wxRect SeenRect(wxTopLevelWindow* window)
{
    if (IsPlacedOnScreen(window->GetHandle()))
        if (const std::optional<wxRect> r = FramedRectOf(window->GetHandle()))
            return *r;
    return window->GetScreenRect();
}

std::vector<std::string> CheckPlaced(wxTopLevelWindow* window, bool placed)
{
    std::vector<std::string> out;
    if (!window || !window->IsShown() || window->IsBeingDeleted())
        return out;
    if (!placed) {
        const std::optional<wxRect> real = FramedRectOf(window->GetHandle());
        Problem(out, window,
                "was not placed on the screen within 5 s (the toolkit has it at " + Rect(window->GetScreenRect()) +
                    ", the X server " + (real ? "at " + Rect(*real) : std::string("not shown")) +
                    (IsPlacedOnScreen(window->GetHandle()) ? ", framed" : ", not framed") + ")");
    }
    int n = wxDisplay::GetFromWindow(window);
    if (n == wxNOT_FOUND)
        n = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(n)).GetClientArea();
    const wxRect r = SeenRect(window);
    if (!area.Contains(r))
        Problem(out, window, "lies outside the work area (" + Rect(r) + " on " + Rect(area) + ")");
    Walk(out, window);
    return out;
}

}  // namespace

void SettleRound(std::chrono::milliseconds limit)
{
    Settle(Clock::now() + limit);
}

bool AwaitPlaced(wxTopLevelWindow* window, std::chrono::milliseconds limit)
{
    // wx's idea of the place of a toolkit's dialog (wxFileDialog's chooser) is not the
    // dialog's: only the server's account counts.
    if (window && window->GetHandle() && GTK_IS_DIALOG(window->GetHandle()))
        return !window->IsShown() || AwaitPlacedDialog(window->GetHandle(), limit).has_value();
    const wxWeakRef<wxTopLevelWindow> w(window);
    return AwaitSteady(
               [&]() -> std::optional<Sample> {
                   if (!w || !w->IsShown() || w->IsBeingDeleted())
                       return Sample{};
                   if (!IsPlacedOnScreen(w->GetHandle()))
                       return std::nullopt;
                   const std::optional<wxRect> real = FramedRectOf(w->GetHandle());
                   if (!real)
                       return std::nullopt;
                   return Sample{*real, *real == w->GetScreenRect()};
               },
               limit)
        .has_value();
}

std::optional<wxRect> AwaitPlacedDialog(WXWidget dialog, std::chrono::milliseconds limit)
{
    return AwaitSteady(
        [&]() -> std::optional<Sample> {
            const std::optional<wxRect> real = FramedRectOf(dialog);
            if (!real || !IsPlacedOnScreen(dialog))
                return std::nullopt;
            return Sample{*real};
        },
        limit);
}

std::vector<std::string> CheckLayout(wxTopLevelWindow* window)
{
    if (!window || !window->IsShown())
        return {};
    const bool placed = AwaitPlaced(window);
    return CheckPlaced(window, placed);
}

std::vector<std::string> CheckShownWindows()
{
    // Every window is waited for before any is checked: waiting handles events, and a
    // window may come or go meanwhile.
    std::vector<wxWeakRef<wxTopLevelWindow>> shown;
    for (wxWindow* w : wxTopLevelWindows) {
        auto* tlw = wxDynamicCast(w, wxTopLevelWindow);
        if (tlw && tlw->IsShown() && !tlw->IsBeingDeleted())
            shown.emplace_back(tlw);
    }
    std::vector<bool> placed;
    for (const wxWeakRef<wxTopLevelWindow>& w : shown)
        placed.push_back(w && AwaitPlaced(w.get()));
    std::vector<std::string> out;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!shown[i])
            continue;
        for (std::string& p : CheckPlaced(shown[i].get(), placed[i]))
            out.push_back(std::move(p));
    }
    return out;
}

std::string Describe(const std::vector<std::string>& problems)
{
    std::string s;
    for (const std::string& p : problems)
        s += "  " + p + "\n";
    return s;
}

std::vector<bool> Languages()
{
    const char* lang = std::getenv("TAVR_LAYOUT_LANG");
    const std::string l = lang ? lang : "";
    if (l == "rus")
        return {false};
    if (l == "enu")
        return {true};
    return {false, true};
}

std::string ScreenName()
{
    const wxRect g = wxDisplay(0u).GetGeometry();
    // The same screen with a window manager on it (scripts/xvfb-screen --wm) is a case
    // of its own: its pictures and messages must not be taken for the bare screen's.
    const char* wm = std::getenv("TAVR_LAYOUT_WM");
    return std::to_string(g.width) + "x" + std::to_string(g.height) + (wm && *wm ? std::string("-") + wm : "");
}

namespace {

// Saves what the screen shows in `seen` (clipped to the screen) under `name`.
bool ShotOf(wxRect seen, const std::string& name)
{
    const char* dir = std::getenv("TAVR_LAYOUT_SHOTS");
    if (!dir || !*dir)
        return false;
    std::filesystem::create_directories(dir);
    const wxRect r = seen.Intersect(wxDisplay(0u).GetGeometry());
    if (r.IsEmpty())
        return false;
    const std::string file = std::string(dir) + "/" + name + "-" + ScreenName() + ".png";
    // Read back from the X server itself: a screen context may answer from an older copy
    // and show the window that stood there before.
    gdk_display_sync(gdk_display_get_default());
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height);
    if (shot == nullptr)
        return false;
    const bool saved = gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return saved;
}

}  // namespace

bool LayoutShot(wxTopLevelWindow* window, const std::string& name)
{
    const char* dir = std::getenv("TAVR_LAYOUT_SHOTS");
    if (!dir || !*dir || !window)
        return false;
    AwaitPlaced(window);
    // The window as the user sees it, frame included.
    return ShotOf(SeenRect(window), name);
}

bool DialogShot(WXWidget dialog, const std::string& name)
{
    const std::optional<wxRect> seen = FramedRectOf(dialog);
    return seen && ShotOf(*seen, name);
}

std::string ShotAndCheck(wxTopLevelWindow* window, const std::string& name)
{
    LayoutShot(window, name);
    const std::vector<std::string> problems = CheckShownWindows();
    return problems.empty() ? std::string() : name + " on " + ScreenName() + ":\n" + Describe(problems);
}

}  // namespace tavrlayout
