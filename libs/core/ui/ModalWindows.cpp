#include "ui/ModalWindows.h"

#include "ui/ScreenFrame.h"
#include "ui/WindowPlace.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/progdlg.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

namespace {

struct Pending
{
    std::function<void()> then;
    bool end = false;              // loops found open before `then` runs are ended too
    wxWeakRef<wxWindow> except;    // one that closes itself
};

struct Entry
{
    wxWeakRef<wxTopLevelWindow> window;
    bool loop = true;  // runs a modal loop of its own (a progress box does not)
};

GtkWidget* HandleOf(const wxTopLevelWindow* w)
{
    return w != nullptr ? w->GetHandle() : nullptr;
}

// Open: alive, not going, and shown. The toolkit's own message box is a window of the
// toolkit's that the program object never shows itself; a dialog's first showing may be
// put off by the toolkit until the window manager has framed it.
bool IsOpen(const wxTopLevelWindow* w)
{
    if (w == nullptr || w->IsBeingDeleted())
        return false;
    GtkWidget* h = HandleOf(w);
    return w->IsShown() || (h != nullptr && gtk_widget_get_visible(h));
}

class Watch : public wxModalDialogHook, public wxEventFilter
{
public:
    static Watch& Get()
    {
        static Watch* watch = new Watch;
        return *watch;
    }

    void Start();
    std::vector<Entry>& Entries()
    {
        std::erase_if(m_Entries, [](const Entry& e) { return !e.window; });
        return m_Entries;
    }
    void Push(wxTopLevelWindow* w, bool loop);
    void Remove(const wxObject* w)
    {
        std::erase_if(m_Entries, [w](const Entry& e) { return !e.window || e.window.get() == w; });
    }
    Entry* Find(const GtkWidget* handle)
    {
        for (Entry& e : Entries())
            if (HandleOf(e.window) == handle)
                return &e;
        return nullptr;
    }
    void Opened()
    {
        for (const std::function<void()>& f : std::vector<std::function<void()>>(m_Opened))
            f();
    }
    std::vector<std::function<void()>> m_Opened;
    std::vector<Pending> m_WhenNone;

    int Running()
    {
        const std::vector<Entry>& all = Entries();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [](const Entry& e) { return e.loop && e.window; }));
    }
    void PostWhenNone()
    {
        wxAppConsole* app = wxTheApp;
        if (app == nullptr)
            return;
        for (Pending& p : std::exchange(m_WhenNone, {}))
            app->CallAfter([this, p = std::move(p)]() mutable { RunWhenNone(std::move(p)); });
    }
    // The posted call may be taken by a loop that opened after it was posted (a box queued
    // just before it): run inside that loop, it would pull the windows from under the box.
    // It waits for that loop's end instead, when it is posted again.
    void RunWhenNone(Pending p)
    {
        if (Running() == 0) {
            if (p.then)
                p.then();
            return;
        }
        const bool end = p.end;
        const wxWindow* except = p.except.get();
        m_WhenNone.push_back(std::move(p));
        if (end)
            TavrModalWindows::EndAll(except);
    }
    void Add(Pending p)
    {
        m_WhenNone.push_back(std::move(p));
        if (Running() == 0)
            PostWhenNone();
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        Push(dialog, true);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        Remove(dialog);
        if (Running() == 0) {
            m_EndRest = false;
            PostWhenNone();
            return;
        }
        // The loops under the one that returned are ended in their turn, each once it is the
        // innermost (see EndAll).
        if (m_EndRest) {
            wxWeakRef<wxWindow> except = m_EndExcept;
            if (wxAppConsole* app = wxTheApp)
                app->CallAfter([except] { TavrModalWindows::EndAll(except.get()); });
        }
    }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_SHOW) {
            // (The generic progress box has no class information of its own: the toolkit's
            // cast would take every dialog for one.)
            if (auto* box = dynamic_cast<wxGenericProgressDialog*>(event.GetEventObject())) {
                if (static_cast<wxShowEvent&>(event).IsShown())
                    Push(box, false);
                else
                    Remove(box);
            }
        } else if (type == wxEVT_DESTROY) {
            if (auto* w = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow)) {
                // A modal window destroyed without its loop's end told must not hold the
                // waiting calls for ever.
                const int before = Running();
                Remove(w);
                if (before > 0 && Running() == 0 && !m_WhenNone.empty())
                    PostWhenNone();
            }
        }
        return Event_Skip;
    }

public:
    // An end of every loop in progress: the rest are ended as each returns.
    bool m_EndRest = false;
    wxWeakRef<wxWindow> m_EndExcept;

private:
    std::vector<Entry> m_Entries;
    bool m_Started = false;
};

// The toolkit's window of an open modal window, null when it has none (yet).
GtkWidget* WindowOf(const Entry& e)
{
    GtkWidget* h = HandleOf(e.window);
    return IsOpen(e.window) && h != nullptr && GTK_IS_WINDOW(h) ? h : nullptr;
}

// The window a modal window opens over: the topmost one open below it.
GtkWindow* OwnerOf(const Entry& entry)
{
    std::vector<Entry>& all = Watch::Get().Entries();
    const auto at = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.window == entry.window; });
    for (auto i = std::make_reverse_iterator(at); i != all.rend(); ++i)
        if (GtkWidget* h = WindowOf(*i))
            return GTK_WINDOW(h);
    return nullptr;
}

// True when `window` stands over `below`, directly or through the windows it stands over.
bool StandsOver(GtkWindow* window, const GtkWidget* below)
{
    for (GtkWindow* p = gtk_window_get_transient_for(window); p != nullptr; p = gtk_window_get_transient_for(p))
        if (GTK_WIDGET(p) == below)
            return true;
    return false;
}

// Raises the open modal windows from the one of `from` up, each over the one shown before
// it. A window manager that took one on before the window under it (or before that window
// was mapped again) does not know yet whose transient it is: it is told again first.
void Restack(size_t from, const GtkWidget* leave = nullptr)
{
    const std::vector<Entry> all = Watch::Get().Entries();
    for (size_t i = from; i < all.size(); ++i) {
        GtkWidget* h = WindowOf(all[i]);
        GdkWindow* g = h != nullptr && h != leave && gtk_widget_get_mapped(h) ? gtk_widget_get_window(h) : nullptr;
        if (g == nullptr)
            continue;
        if (GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(h)))
            if (GdkWindow* o = gtk_widget_get_window(GTK_WIDGET(owner)))
                gdk_window_set_transient_for(g, o);
        gdk_window_raise(g);
    }
    KeepKeptOnTopOver();
}

// The top-level window a signal hook was called for, else null.
GtkWidget* HookedWindow(guint count, const GValue* params)
{
    auto* widget = count > 0 ? static_cast<GtkWidget*>(g_value_get_object(&params[0])) : nullptr;
    return widget != nullptr && GTK_IS_WINDOW(widget) ? widget : nullptr;
}

// The shown windows of the program kept above the others that are not modal (a self-closing
// notice, a main window that stays on top), but `widget`.
std::vector<GtkWidget*> KeptAbove(const GtkWidget* widget)
{
    std::vector<GtkWidget*> notes;
    for (wxWindow* w : wxTopLevelWindows) {
        auto* top = wxDynamicCast(w, wxTopLevelWindow);
        GtkWidget* h = HandleOf(top);
        if (top != nullptr && h != nullptr && h != widget && top->HasFlag(wxSTAY_ON_TOP) && top->IsShown() &&
            !top->IsBeingDeleted() && gtk_widget_get_mapped(h) && Watch::Get().Find(h) == nullptr)
            notes.push_back(h);
    }
    return notes;
}

// A modal window is being shown: it stands over the topmost modal window open below it.
// The toolkit's message box first brings its program owner forward, and the toolkit takes
// none of its own boxes as an owner: over one of them that is a window below the topmost
// one. The boxes of the toolkit's open above the last window it takes as an owner go back
// over it, and the new window comes over them. While a window of the program is kept above
// the others (a notice, a main window that stays on top), the new one is kept above as well:
// a window manager stacks it over that window then, which it would else leave over it;
// without one a notice goes back over the window brought forward.
gboolean OnShown(GSignalInvocationHint*, guint count, const GValue* params, gpointer)
{
    GtkWidget* widget = HookedWindow(count, params);
    if (widget == nullptr)
        return TRUE;
    Watch& watch = Watch::Get();
    Entry* entry = watch.Find(widget);
    if (entry == nullptr) {
        // A progress box is shown before the program object tells of it.
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxGenericProgressDialog*>(w); box && HandleOf(box) == widget) {
                watch.Push(box, false);
                entry = watch.Find(widget);
            }
    }
    if (entry == nullptr)
        return TRUE;
    // (A window manager keeps those above by itself, and one raised now would take the focus
    // the new window is to have.)
    const std::vector<GtkWidget*> notes = KeptAbove(widget);
    if (!notes.empty()) {
        gtk_window_set_keep_above(GTK_WINDOW(widget), TRUE);
        MarkKeptOnTop(widget);
    }
    if (!WindowManagerTellsFrames())
        for (GtkWidget* note : notes) {
            // One that a modal window stands over (a main window) stays under it.
            bool under = false;
            for (const Entry& e : watch.Entries())
                if (GtkWidget* h = WindowOf(e); h != nullptr && StandsOver(GTK_WINDOW(h), note))
                    under = true;
            if (GdkWindow* g = gtk_widget_get_window(note); g != nullptr && !under)
                gdk_window_raise(g);
        }
    GtkWindow* owner = OwnerOf(*entry);
    if (owner == nullptr || GTK_WIDGET(owner) == widget) {
        KeepKeptOnTopOver();
        return TRUE;
    }
    if (gtk_window_get_transient_for(GTK_WINDOW(widget)) != owner)
        gtk_window_set_transient_for(GTK_WINDOW(widget), owner);
    const std::vector<Entry> all = watch.Entries();
    size_t from = all.size();
    for (size_t i = 0; i < all.size() && HandleOf(all[i].window) != widget; ++i)
        if (all[i].window && all[i].window->IsShownOnScreen())
            from = i + 1;
    Restack(from, widget);
    return TRUE;
}

// A window was mapped: every modal window standing over it, and each shown after that one,
// goes above it again (the window under a progress box mapped after the box, say). Mapped
// on a bare screen, a window stands over every other, those kept on top too (a box whose
// owner the toolkit brought forward first): they go back over it.
gboolean OnMapped(GSignalInvocationHint*, guint count, const GValue* params, gpointer)
{
    GtkWidget* mapped = HookedWindow(count, params);
    if (mapped == nullptr)
        return TRUE;
    const std::vector<Entry> all = Watch::Get().Entries();
    for (size_t i = 0; i < all.size(); ++i)
        if (GtkWidget* h = WindowOf(all[i]); h != nullptr && (h == mapped || StandsOver(GTK_WINDOW(h), mapped))) {
            Restack(i);
            return TRUE;
        }
    KeepKeptOnTopOver();
    return TRUE;
}

void Watch::Start()
{
    if (m_Started)
        return;
    m_Started = true;
    Register();
    wxEvtHandler::AddFilter(this);
    g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, OnShown, nullptr, nullptr);
    g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, OnMapped, nullptr, nullptr);
}

void Watch::Push(wxTopLevelWindow* w, bool loop)
{
    for (const Entry& e : Entries())
        if (e.window == w)
            return;
    m_Entries.push_back({w, loop});
    Opened();
}

}  // namespace

void TavrModalWindows::Install()
{
    Watch::Get().Start();
}

std::vector<wxTopLevelWindow*> TavrModalWindows::Open()
{
    std::vector<wxTopLevelWindow*> open;
    for (const Entry& e : Watch::Get().Entries())
        if (IsOpen(e.window))
            open.push_back(e.window.get());
    return open;
}

wxTopLevelWindow* TavrModalWindows::Top()
{
    const std::vector<wxTopLevelWindow*> open = Open();
    return open.empty() ? nullptr : open.back();
}

void TavrModalWindows::Track(std::function<void()> opened)
{
    Install();
    if (opened)
        Watch::Get().m_Opened.push_back(std::move(opened));
}

int TavrModalWindows::Running()
{
    return Watch::Get().Running();
}

void TavrModalWindows::WhenNoneRunning(std::function<void()> then)
{
    Install();
    Watch::Get().Add({std::move(then), false, nullptr});
}

void TavrModalWindows::EndAllThen(std::function<void()> then, const wxWindow* except)
{
    Install();
    EndAll(except);
    Watch::Get().Add({std::move(then), true, const_cast<wxWindow*>(except)});
}

void TavrModalWindows::EndAll(const wxWindow* except)
{
    // One loop at a time, the topmost first: the toolkit ends only the innermost loop, and a
    // dialog under it told to end meanwhile would count as ended while its loop ran on (the
    // console's connect sheet under its reconnect dialog held the end for ever). The next is
    // ended when this one has returned (Watch::Exit).
    Watch& watch = Watch::Get();
    std::vector<Entry> all = watch.Entries();
    for (auto i = all.rbegin(); i != all.rend(); ++i) {
        wxTopLevelWindow* w = i->window.get();
        if (w == nullptr || w == except || !i->loop || w->IsBeingDeleted())
            continue;
        auto* dialog = wxDynamicCast(w, wxDialog);
        if (dialog != nullptr && dialog->IsModal()) {
            watch.m_EndRest = true;
            watch.m_EndExcept = const_cast<wxWindow*>(except);
            dialog->EndModal(wxID_CANCEL);
            return;
        }
        // The toolkit's own boxes and choosers run the toolkit's loop: answered as their close
        // button would.
        if (GtkWidget* h = HandleOf(w); h != nullptr && GTK_IS_DIALOG(h)) {
            watch.m_EndRest = true;
            watch.m_EndExcept = const_cast<wxWindow*>(except);
            gtk_dialog_response(GTK_DIALOG(h), GTK_RESPONSE_CANCEL);
            return;
        }
    }
}

void TavrModalWindows::DestroyWhenFree(wxTopLevelWindow* window, bool endOpen)
{
    wxWeakRef<wxTopLevelWindow> alive(window);
    // The toolkit's own end of the window, not the program's override that called this.
    auto go = [alive] {
        if (alive)
            alive->wxTopLevelWindow::Destroy();
    };
    if (endOpen)
        EndAllThen(go);
    else
        WhenNoneRunning(go);
}
