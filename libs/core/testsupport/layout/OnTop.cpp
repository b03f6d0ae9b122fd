/*
 * Asks the X server which windows are shown and in what order, and answers the program's boxes
 * with real pointer clicks. A widget is turned into its X window, then into the root's child that
 * holds it, and that child is looked up in the root's bottom-first list. PumpUntil keeps the
 * toolkit's events running while another process acts, and AwaitOnTop adds rounds through the
 * window manager. BoxAnswers runs the same checks from a main loop timer as a small state machine,
 * so its owner must keep that loop running and outlive no box pointer it holds unchecked.
 */
#include "layout/OnTop.h"

#include "layout/RealInput.h"

#include "layout/LayoutCheck.h"

#include "support/GuiPump.h"
#include "ui/ScreenFrame.h"

#include <wx/window.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace tavrlayout {

namespace {

Display* X() { return gdk_x11_get_default_xdisplay(); }

// Windows of other clients (the window manager's frames) may go while they are looked at:
// the X server's error is no error here.
struct IgnoreXErrors
{
    // The trap covers the toolkit's own connection, which X() returns, so the Xlib calls here must
    // go through that one. Traps nest: StackText holds one while ShownStack takes another.
    IgnoreXErrors() { gdk_x11_display_error_trap_push(gdk_display_get_default()); }
    ~IgnoreXErrors() { gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default()); }
};

// The child of the root window that holds `w` (its frame under a window manager).
Window RootChildOf(Display* d, Window w)
{
    // Climbs until the parent is the root. A client C in a frame F gives F on the first query and
    // the root on the second, so F is returned; an unframed window is returned at once.
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // The window went meanwhile. 0 is never in ShownStack's list, so StackPlace then answers
        // -1.
        if (!XQueryTree(d, w, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return w;
        w = parent;
    }
}

// The root's children that are shown on the screen, bottom first (the toolkit keeps windows
// of its own mapped off the screen).
std::vector<Window> ShownStack(Display* d)
{
    IgnoreXErrors ignore;
    // Lets the server finish what this connection has already sent, so the tree read next reflects
    // it; False keeps the queued events for the toolkit.
    XSync(d, False);
    std::vector<Window> shown;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        // A window partly on the screen counts. One 10 wide at x = -100 ends at -90 and is left
        // out.
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.x + a.width > 0 &&
            a.y + a.height > 0 && a.x < DisplayWidth(d, DefaultScreen(d)) && a.y < DisplayHeight(d, DefaultScreen(d)))
            shown.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return shown;
}

Window XidOf(WXWidget window)
{
    // A widget has an X window only from its realization on; 0 stands for none.
    if (window == nullptr || !gtk_widget_get_realized(window))
        return 0;
    GdkWindow* g = gtk_widget_get_window(window);
    return g != nullptr ? GDK_WINDOW_XID(g) : 0;
}

// The name of the window or of the first named window inside it (a frame's client).
std::string NameOf(Display* d, Window w, int depth = 0)
{
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        std::string n = name;
        XFree(name);
        if (!n.empty())
            return n;
    }
    // Bounds the search: names are read down to three levels below the first window, and children
    // of that level are not visited.
    if (depth >= 3)
        return {};
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::string found;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found.empty(); ++i)
            found = NameOf(d, children[i], depth + 1);
        if (children)
            XFree(children);
    }
    return found;
}

}  // namespace

// The condition is asked before the clock, so even a limit already used up gets one look at it.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        tavrtest::PumpWindowEvents(1);
        if (done())
            return true;
        // Until the next event of the toolkit's, or a few milliseconds: what is awaited may
        // come from another process (the X server, the window manager, a click).
        struct Wake
        {
            bool fired = false;
        } wake;
        // The iteration below blocks until some source is ready; without this timeout a quiet
        // program would never get back to the deadline check.
        const guint id = g_timeout_add(
            5,
            [](gpointer p) -> gboolean {
                static_cast<Wake*>(p)->fired = true;
                return G_SOURCE_REMOVE;
            },
            &wake);
        g_main_context_iteration(nullptr, TRUE);
        // A fired timeout has removed itself. One that has not must go now, since it points at
        // `wake`, which ends with this turn of the loop.
        if (!wake.fired)
            g_source_remove(id);
    }
    return true;
}

int StackPlace(WXWidget window)
{
    IgnoreXErrors ignore;
    Display* d = X();
    const Window xid = XidOf(window);
    if (xid == 0)
        return -1;
    const Window mine = RootChildOf(d, xid);
    const std::vector<Window> shown = ShownStack(d);
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == mine)
            return static_cast<int>(i);
    return -1;
}

bool OnTop(WXWidget window)
{
    const int place = StackPlace(window);
    // With three windows shown, place 2 is the top one. The test for place >= 0 matters: -1 + 1
    // would equal the size of an empty stack.
    return place >= 0 && place + 1 == static_cast<int>(ShownStack(X()).size());
}

std::string StackText()
{
    IgnoreXErrors ignore;
    Display* d = X();
    std::string text;
    for (Window w : ShownStack(d)) {
        if (!text.empty())
            text += ", ";
        const std::string name = NameOf(d, w);
        // Zeroed first, so a window that goes after it was listed prints as 0x0+0+0.
        XWindowAttributes a{};
        XGetWindowAttributes(d, w, &a);
        text += (name.empty() ? "(unnamed)" : "\"" + name + "\"") + " " + std::to_string(a.width) + "x" +
                std::to_string(a.height) + "+" + std::to_string(a.x) + "+" + std::to_string(a.y) +
                (a.override_redirect ? " override-redirect" : "");
    }
    return "bottom first: " + text;
}

bool AwaitOnTop(WXWidget window, std::string* why, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // One deadline serves the whole wait: when 4 s of 10 s went into the first wait, the rounds
    // below start with 6 s.
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    };
    const auto onTop = [&] { return IsPlacedOnScreen(window) && OnTop(window); };
    bool ok = PumpUntil(onTop, left());
    // The window manager may still be stacking what it took on after the window (the
    // window under it, mapped late): two rounds through it, and the window is on top still.
    for (int round = 0; ok && round < 2; ++round) {
        SettleRound(left());
        ok = onTop();
    }
    if (!ok && why)
        *why = StackText();
    return ok;
}

std::future<bool> ClickOnScreen(const wxPoint& at)
{
    const std::string command = "xdotool " + ClickCommand(at.x, at.y);
    // The command is copied into the thread, which outlives this call. The caller must keep the
    // future: destroying it waits for the thread, and no events are handled meanwhile.
    return std::async(std::launch::async, [command] { return std::system(command.c_str()) == 0; });
}

OtherProgramWithFocus::OtherProgramWithFocus()
{
    const char* wm = std::getenv("TAVR_LAYOUT_WM");
    if (wm == nullptr || *wm == '\0')
        return;
    // The process id keeps the titles of tests running side by side apart, and the search below
    // matches the whole title.
    const std::string title = "tavr-focus-" + std::to_string(::getpid());
    std::vector<std::string> args = {"xmessage", "-center", "-title", title, "Another program"};
    // These pointers reach into the strings of `args`, which must stay unchanged until the spawn
    // has returned.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xmessage", nullptr, nullptr, argv.data(), ::environ) != 0)
        return;
    // Kept before the focus is tried, so the destructor ends the program even when activation
    // fails.
    m_Pid = pid;
    // Found once the window manager has mapped it, then given the focus as a person's click
    // gives it.
    const std::string activate =
        "timeout 20 xdotool search --sync --name '^" + title + "$' windowactivate --sync >/dev/null 2>&1";
    m_Holds = std::system(activate.c_str()) == 0;
}

OtherProgramWithFocus::~OtherProgramWithFocus()
{
    // Also guards the kill: a pid of -1 would signal every process the user may signal, and 0 the
    // test's own group.
    if (m_Pid <= 0)
        return;
    ::kill(m_Pid, SIGTERM);
    int status = 0;
    ::waitpid(m_Pid, &status, 0);
}

wxPoint MiddleOnScreen(const wxWindow* control)
{
    const wxRect r = control->GetScreenRect();
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

namespace {

using Clock = std::chrono::steady_clock;

bool IsToplevel(GtkWidget* w)
{
    // Compares addresses and never looks into `w`, so it may be asked about a box already
    // destroyed. Ask it before any other call on a kept pointer.
    GList* all = gtk_window_list_toplevels();
    const bool found = g_list_find(all, w) != nullptr;
    g_list_free(all);
    return found;
}

std::string BoxText(GtkWidget* box)
{
    gchar* text = nullptr;
    // The property comes back as a copy that the caller frees; a null text becomes "".
    g_object_get(G_OBJECT(box), "text", &text, nullptr);
    std::string t = text ? text : "";
    g_free(text);
    return t;
}

// The shown message box whose text holds `part`, other than those in `skip`.
GtkWidget* FindBox(const std::string& part, const std::vector<GtkWidget*>& skip)
{
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* i = all; i != nullptr && found == nullptr; i = i->next) {
        auto* w = GTK_WIDGET(i->data);
        if (GTK_IS_MESSAGE_DIALOG(w) && gtk_widget_get_mapped(w) &&
            std::find(skip.begin(), skip.end(), w) == skip.end() && BoxText(w).find(part) != std::string::npos)
            found = w;
    }
    g_list_free(all);
    return found;
}

// The middle of the box's button for `response`, on the screen.
std::optional<wxPoint> ButtonOf(GtkWidget* box, int response)
{
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response);
    GdkWindow* window = gtk_widget_get_window(box);
    int x = 0, y = 0, ox = 0, oy = 0;
    if (button == nullptr || window == nullptr || !gtk_widget_translate_coordinates(button, box, 0, 0, &x, &y))
        return std::nullopt;
    // The button's place in the box plus the box's origin on the screen: origin 200,100 and a
    // 60x20 button at 30,80 give 260,190.
    gdk_window_get_origin(window, &ox, &oy);
    return wxPoint(ox + x + gtk_widget_get_allocated_width(button) / 2,
                   oy + y + gtk_widget_get_allocated_height(button) / 2);
}

}  // namespace

struct BoxAnswers::State
{
    // Each step goes from looking to clicking to going, then back to looking with `at` one higher.
    // A step with `instead`, or one whose patience runs out, takes a shorter way.
    enum Phase { looking, clicking, going };

    BoxAnswers* owner = nullptr;
    std::vector<Step> steps;
    std::chrono::milliseconds patience;
    size_t at = 0;
    Phase phase = looking;
    // Borrowed from the toolkit, which may destroy it whenever events are handled.
    GtkWidget* box = nullptr;
    // When the present box was found or the present phase began; patience is counted from here.
    Clock::time_point since;
    std::future<bool> click;
    std::vector<GtkWidget*> answered;  // shown still, but answered: their loops unwind
    guint timer = 0;
    bool inTick = false;

    // m_Met has one entry per step under the same index, so `at` must be below the number of
    // steps.
    Met& Current() { return owner->m_Met[at]; }
    void Next()
    {
        // The box may still be shown, and the next step's text may match it too; FindBox passes
        // over the boxes listed here.
        answered.push_back(box);
        box = nullptr;
        phase = looking;
        ++at;
    }
    void Tick();
};

void BoxAnswers::State::Tick()
{
    std::erase_if(answered, [](GtkWidget* w) { return !IsToplevel(w) || !gtk_widget_get_mapped(w); });
    if (at >= steps.size())
        return;
    const Step& step = steps[at];
    const Clock::time_point now = Clock::now();
    if (phase == looking) {
        GtkWidget* found = FindBox(step.text, answered);
        // The clock starts again only for a different box. While no box is found no patience runs,
        // and the step simply stays open.
        if (found != box) {
            box = found;
            since = now;
        }
        if (box == nullptr)
            return;
        bool top = IsPlacedOnScreen(box) && OnTop(box);
        // On top over two rounds through the window manager (what it was asked before is done).
        for (int round = 0; top && round < 2; ++round) {
            SettleRound();
            // The round handled events, so the box may be gone: its existence is checked before it
            // is touched.
            top = IsToplevel(box) && gtk_widget_get_mapped(box) && OnTop(box);
        }
        if (top) {
            Met& met = Current();
            met.onTop = true;
            if (GtkWindow* under = gtk_window_get_transient_for(GTK_WINDOW(box)))
                met.owner = gtk_window_get_title(under) ? gtk_window_get_title(under) : "";
            if (step.instead) {
                met.clicked = true;
                const std::function<void()> instead = step.instead;
                // The step is closed before `instead` runs, so Done() already counts it and the
                // box left open is not met again. Ticks that come while it runs do nothing, as
                // inTick is still set.
                Next();
                instead();
                return;
            }
            if (const std::optional<wxPoint> where = ButtonOf(box, step.response)) {
                click = ClickOnScreen(*where);
                phase = clicking;
                since = now;
                return;
            }
        }
        // Reached also when the box is on top but has no button for the response. The answer is
        // then given through the toolkit and `clicked` stays false.
        if (now - since > patience) {
            Current().stack = StackText();
            gtk_dialog_response(GTK_DIALOG(box), step.response);
            phase = going;
            since = now;
        }
        return;
    }
    if (phase == clicking) {
        // Only polls: waiting here would hold up the main loop that has to deliver the click to
        // the box.
        if (click.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        // So far this says only that xdotool succeeded; it is taken back below if the box stays.
        // get() also leaves the future invalid, which the destructor checks.
        Current().clicked = click.get();
        phase = going;
        since = now;
        return;
    }
    // going: the box goes once its answer is taken
    if (!IsToplevel(box) || !gtk_widget_get_mapped(box)) {
        // The box is gone, so unlike in Next() it need not be remembered as answered.
        box = nullptr;
        phase = looking;
        ++at;
        return;
    }
    if (now - since > patience) {
        Current().clicked = false;
        gtk_dialog_response(GTK_DIALOG(box), step.response);
        Next();
    }
}

BoxAnswers::BoxAnswers(std::vector<Step> steps, std::chrono::milliseconds patience) : m_State(new State)
{
    // Reads the texts before the steps are moved into the state below.
    for (const Step& s : steps) {
        Met met;
        met.text = s.text;
        m_Met.push_back(met);
    }
    m_State->owner = this;
    m_State->steps = std::move(steps);
    m_State->patience = patience;
    m_State->timer = g_timeout_add(
        20,
        [](gpointer p) -> gboolean {
            auto* s = static_cast<State*>(p);
            // A round through the window manager handles events: the tick never runs inside
            // itself.
            if (!s->inTick) {
                s->inTick = true;
                s->Tick();
                s->inTick = false;
            }
            return G_SOURCE_CONTINUE;
        },
        m_State);
}

BoxAnswers::~BoxAnswers()
{
    // The timer goes first, so no tick can reach the state once it is deleted.
    g_source_remove(m_State->timer);
    if (m_State->click.valid())
        m_State->click.wait();
    delete m_State;
}

bool BoxAnswers::Done() const
{
    // True at once for an empty list of steps.
    return m_State->at >= m_State->steps.size();
}

std::string BoxAnswers::Describe() const
{
    std::string text;
    // A step answered as planned reads ["Save?": on top, clicked, over "Report"]; one never met
    // reads "not on top ()", its stack being empty.
    for (const Met& m : m_Met)
        text += "[\"" + m.text + "\": " + (m.onTop ? "on top" : "not on top (" + m.stack + ")") +
                (m.clicked ? ", clicked" : ", not answered by the click") + ", over \"" + m.owner + "\"] ";
    return text;
}

}  // namespace tavrlayout
