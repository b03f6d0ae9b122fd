// Where the programs' main windows open, with a window manager and without one: a window
// given a place before it is shown (the monitor at the screen's right edge, a tool centred)
// opens there, and tools started together each open on a place of their own, with no
// title bar under another window.
#include "layout/LayoutCheck.h"
#include "layout/OnTop.h"
#include "ui/ScreenFrame.h"
#include "ui/WindowFit.h"
#include "ui/WindowPlace.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string Text(const wxRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

TEST(PlaceApart, KeepsAFreePlaceAndStepsOffATakenOne)
{
    const wxRect area(0, 0, 1024, 768);
    const wxRect tool(0, 0, 400, 300);
    const PlaceClaim plain{wxRect(0, 0, 400, 300), false};
    const PlaceClaim onTop{wxRect(0, 0, 576, 110), true};
    struct Case {
        const char* what;
        wxRect wanted;
        bool onTop;
        std::vector<PlaceClaim> others;
        wxPoint expected;
    } cases[] = {
        {"nothing there", tool, false, {}, wxPoint(0, 0)},
        {"a window elsewhere", wxRect(300, 300, 400, 300), false, {plain}, wxPoint(300, 300)},
        {"on another's place, a step aside", tool, false, {plain}, wxPoint(32, 32)},
        {"a corner within half a step counts as the same place", wxRect(10, 10, 400, 300), false, {plain},
         wxPoint(42, 42)},
        {"its title bar under a tool kept on top: below that tool", tool, false, {onTop}, wxPoint(128, 128)},
        {"kept on top over another's title bar: below that title bar", wxRect(0, 0, 576, 110), true, {plain},
         wxPoint(32, 32)},
        {"kept on top over the title bar of another kept on top", wxRect(100, 0, 300, 300), true, {onTop},
         wxPoint(132, 32)},
        {"over the title bar of one opened before, as it stands over it: below that title bar", tool, false,
         {{wxRect(100, 100, 400, 300), false}}, wxPoint(128, 128)},
        {"two taken places: the first free step", tool, false, {plain, {wxRect(32, 32, 400, 300), false}},
         wxPoint(64, 64)},
        {"the steps meet the screen's end: from the corner", wxRect(624, 468, 400, 300), false,
         {{wxRect(624, 468, 400, 300), false}}, wxPoint(0, 0)},
        {"as large as the screen under one kept on top: nowhere better", wxRect(0, 0, 1024, 768), false, {onTop},
         wxPoint(0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceApart(c.wanted, c.onTop, c.others, area, 24), c.expected) << c.what;
}

// A screen smaller than the window: the window stands at the area's corner and that is the
// place given (never one off the screen's near edge); a second such window steps off the
// first over the far edge rather than standing exactly on it.
TEST(PlaceApart, OnAScreenSmallerThanTheWindow)
{
    const wxRect area(0, 0, 640, 480);
    const wxSize framed(802, 625);
    struct Case {
        const char* what;
        wxRect wanted;
        std::vector<PlaceClaim> others;
        wxPoint expected;
    } cases[] = {
        {"centred, alone: at the corner", wxRect(wxPoint(-81, -72), framed), {}, wxPoint(0, 0)},
        {"at the corner, alone", wxRect(wxPoint(0, 0), framed), {}, wxPoint(0, 0)},
        {"a second one centred: a step off the first", wxRect(wxPoint(-81, -72), framed),
         {{wxRect(wxPoint(0, 0), framed), false}}, wxPoint(32, 32)},
        {"a third: the next step", wxRect(wxPoint(-81, -72), framed),
         {{wxRect(wxPoint(0, 0), framed), false}, {wxRect(wxPoint(32, 32), framed), false}}, wxPoint(64, 64)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceApart(c.wanted, false, c.others, area, 24), c.expected) << c.what;
    // A work area that does not start at the screen's origin (a panel on the left, on top).
    EXPECT_EQ(PlaceApart(wxRect(wxPoint(-100, -100), framed), false, {}, wxRect(40, 30, 600, 450), 24), wxPoint(40, 30));
}

// The top of a window where the user takes it: its title bar under a window manager, its
// menu bar on a bare screen.
wxRect TitleBarOf(const wxRect& framed, WXWidget window)
{
    const int top = std::max(24, FrameExtentsOf(window).value_or(FrameExtents{}).top);
    return wxRect(framed.x, framed.y, framed.width, top);
}

TEST(WindowPlace, ToolsStartedTogetherEachOpenOnAPlaceOfTheirOwn)
{
    const wxRect area = WorkAreaOf(nullptr);
    struct Tool {
        const char* name;
        wxFrame* frame;
        std::optional<wxRect> framed;
    };
    // The memory tool kept on top, with no place of its own; the dump tool centred; two
    // keypads kept on top, with no place of their own; the monitor at the screen's width
    // less 200, at the top.
    auto* memory = new wxFrame(nullptr, wxID_ANY, "memory", wxDefaultPosition, wxSize(576, 110),
                               wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP);
    auto* dump = new wxFrame(nullptr, wxID_ANY, "dump", wxDefaultPosition, wxSize(500, 280));
    dump->Centre(wxBOTH);
    const wxPoint centred = dump->GetScreenPosition();
    auto* keypad = new wxFrame(nullptr, wxID_ANY, "keypad", wxDefaultPosition, wxSize(300, 420),
                               wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP);
    auto* keypad2 = new wxFrame(nullptr, wxID_ANY, "keypad 2", wxDefaultPosition, wxSize(300, 420),
                                wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP);
    const wxPoint monitorAt(area.GetRight() + 1 - 200, area.y);
    auto* monitor = new wxFrame(nullptr, wxID_ANY, "monitor", monitorAt, wxSize(200, std::min(600, area.height)),
                                wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP);
    std::vector<Tool> tools{{"memory", memory, {}}, {"dump", dump, {}}, {"keypad", keypad, {}},
                            {"keypad 2", keypad2, {}}, {"monitor", monitor, {}}};
    for (Tool& t : tools)
        t.frame->Show();
    for (Tool& t : tools) {
        ASSERT_TRUE(tavrlayout::AwaitPlaced(t.frame)) << t.name;
        t.framed = FramedRectOf(t.frame->GetHandle());
        ASSERT_TRUE(t.framed.has_value()) << t.name;
    }
    const std::string screen = tavrlayout::ScreenName();
    tavrlayout::LayoutShot(monitor, "tools-started-together");

    EXPECT_EQ(tools[1].framed->GetPosition(), centred) << screen << ": the centred tool at " << Text(*tools[1].framed);
    EXPECT_EQ(tools[4].framed->GetRight(), area.GetRight()) << screen << ": the monitor at " << Text(*tools[4].framed);
    EXPECT_EQ(tools[4].framed->y, area.y) << screen << ": the monitor at " << Text(*tools[4].framed);
    for (const Tool& a : tools) {
        EXPECT_TRUE(area.Contains(*a.framed)) << screen << ": " << a.name << " at " << Text(*a.framed);
        const int aStack = tavrlayout::StackPlace(a.frame->GetHandle());
        for (const Tool& b : tools) {
            if (&a == &b)
                continue;
            EXPECT_NE(a.framed->GetPosition(), b.framed->GetPosition())
                << screen << ": " << a.name << " and " << b.name << " both at " << Text(*a.framed);
            // No window stacked above another covers its title bar.
            if (tavrlayout::StackPlace(b.frame->GetHandle()) > aStack) {
                EXPECT_FALSE(b.framed->Intersects(TitleBarOf(*a.framed, a.frame->GetHandle())))
                    << screen << ": " << b.name << " at " << Text(*b.framed) << " covers the title bar of " << a.name
                    << " at " << Text(*a.framed) << " (stacking " << tavrlayout::StackText() << ")";
            }
        }
    }
    for (Tool& t : tools)
        t.frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// A main window hidden again stands nowhere: a tool that opens meanwhile may take its place.
TEST(WindowPlace, AHiddenWindowLeavesItsPlace)
{
    auto* first = new wxFrame(nullptr, wxID_ANY, "first", wxPoint(100, 100), wxSize(400, 300));
    first->Show();
    ASSERT_TRUE(tavrlayout::AwaitPlaced(first));
    first->Hide();
    tavrlayout::SettleRound();
    auto* second = new wxFrame(nullptr, wxID_ANY, "second", wxPoint(100, 100), wxSize(400, 300));
    second->Show();
    ASSERT_TRUE(tavrlayout::AwaitPlaced(second));
    const std::optional<wxRect> seen = FramedRectOf(second->GetHandle());
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->GetPosition(), wxPoint(100, 100)) << tavrlayout::ScreenName() << ": at " << Text(*seen);
    first->Destroy();
    second->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// ---- tools started together, each a program of its own

// One tool: this test program run again with TAVR_PLACE_TOOL="<width> <height> <kept on top
// 0|1> <centred 0|1>" opens one such main window, writes its X window once it is placed, and
// keeps it open until its standard input ends.
TEST(WindowPlaceTool, OpensOneMainWindow)
{
    const char* spec = std::getenv("TAVR_PLACE_TOOL");
    if (spec == nullptr)
        GTEST_SKIP() << "run by WindowPlace.ProgramsStartedTogether";
    int width = 0, height = 0, onTop = 0, centred = 0;
    ASSERT_EQ(std::sscanf(spec, "%d %d %d %d", &width, &height, &onTop, &centred), 4) << spec;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tool", wxDefaultPosition, wxSize(width, height),
                              wxDEFAULT_FRAME_STYLE | (onTop ? wxSTAY_ON_TOP : 0));
    if (centred)
        frame->Centre(wxBOTH);
    frame->Show();
    ASSERT_TRUE(tavrlayout::AwaitPlaced(frame));
    std::printf("window %lu\n", static_cast<unsigned long>(GDK_WINDOW_XID(gtk_widget_get_window(frame->GetHandle()))));
    std::fflush(stdout);
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

struct ToolProcess {
    pid_t pid = -1;
    int in = -1;   // its standard input: closed, it ends
    int out = -1;  // its standard output
    unsigned long window = 0;
};

ToolProcess StartTool(const std::string& spec)
{
    int toChild[2], fromChild[2];
    EXPECT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(fromChild, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "TAVR_PLACE_TOOL=", 16) != 0)
            env.emplace_back(*e);
    env.push_back("TAVR_PLACE_TOOL=" + spec);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=WindowPlaceTool.OpensOneMainWindow";
    char* argv[] = {self.data(), filter.data(), nullptr};
    ToolProcess p;
    EXPECT_EQ(posix_spawn(&p.pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    p.in = toChild[1];
    p.out = fromChild[0];
    return p;
}

// Reads the tool's X window from its output; false when it wrote none within `limit`.
bool ReadWindow(ToolProcess& p, std::chrono::milliseconds limit)
{
    std::string text;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        pollfd f{p.out, POLLIN, 0};
        if (::poll(&f, 1, 100) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(p.out, buf, sizeof buf);
        if (n <= 0)
            return false;
        text.append(buf, static_cast<size_t>(n));
        const size_t at = text.find("window ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            std::istringstream(text.substr(at + 7)) >> p.window;
            return p.window != 0;
        }
    }
    return false;
}

// The window's place among the screen's windows, the bottom one 0, by the child of the root
// that holds it (the window manager's frame).
int StackOfXWindow(Display* d, Window x)
{
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    for (Window w = x;; w = parent) {
        if (!XQueryTree(d, w, &root, &parent, &children, &count))
            return -1;
        if (children != nullptr)
            XFree(children);
        if (parent == root) {
            x = w;
            break;
        }
    }
    if (!XQueryTree(d, root, &root, &parent, &children, &count))
        return -1;
    int at = -1;
    for (unsigned i = 0; i < count; ++i)
        if (children[i] == x)
            at = static_cast<int>(i);
    if (children != nullptr)
        XFree(children);
    return at;
}

// Three programs started at the same moment, each with its main window: the memory tool
// kept on top with no place of its own, the dump tool centred, a keypad kept on top with no
// place of its own. They see each other's claims through the X server only.
TEST(WindowPlace, ProgramsStartedTogetherEachOpenOnAPlaceOfTheirOwn)
{
    if (std::getenv("TAVR_PLACE_TOOL") != nullptr)
        GTEST_SKIP();
    const wxRect area = WorkAreaOf(nullptr);
    const char* names[] = {"memory", "dump", "keypad"};
    std::vector<ToolProcess> tools{StartTool("576 110 1 0"), StartTool("500 280 0 1"), StartTool("300 420 1 0")};
    for (size_t i = 0; i < tools.size(); ++i)
        EXPECT_TRUE(ReadWindow(tools[i], std::chrono::seconds(30))) << names[i] << " showed no window";
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XSync(d, False);
    std::vector<std::optional<wxRect>> seen;
    std::vector<int> stack;
    for (const ToolProcess& t : tools) {
        seen.push_back(t.window ? FramedRectOfXWindow(t.window) : std::nullopt);
        stack.push_back(t.window ? StackOfXWindow(d, t.window) : -1);
    }
    const std::string screen = tavrlayout::ScreenName();
    for (size_t a = 0; a < tools.size(); ++a) {
        ASSERT_TRUE(seen[a].has_value()) << names[a];
        EXPECT_TRUE(area.Contains(*seen[a])) << screen << ": " << names[a] << " at " << Text(*seen[a]);
        for (size_t b = 0; b < tools.size(); ++b) {
            if (a == b || !seen[b])
                continue;
            EXPECT_NE(seen[a]->GetPosition(), seen[b]->GetPosition())
                << screen << ": " << names[a] << " and " << names[b] << " both at " << Text(*seen[a]);
            if (stack[b] > stack[a]) {
                EXPECT_FALSE(seen[b]->Intersects(wxRect(seen[a]->x, seen[a]->y, seen[a]->width, 24)))
                    << screen << ": " << names[b] << " at " << Text(*seen[b]) << " covers the title bar of "
                    << names[a] << " at " << Text(*seen[a]);
            }
        }
    }
    // The centred tool stands where it centred itself, unless a tool that opened first
    // stands there.
    if (seen[1]) {
        const wxRect centred(area.x + (area.width - seen[1]->width) / 2, area.y + (area.height - seen[1]->height) / 2,
                             seen[1]->width, seen[1]->height);
        const bool taken = (seen[0] && seen[0]->Intersects(centred)) || (seen[2] && seen[2]->Intersects(centred));
        if (!taken) {
            EXPECT_LE(std::abs(seen[1]->x - centred.x), 16) << screen << ": dump at " << Text(*seen[1]);
            EXPECT_LE(std::abs(seen[1]->y - centred.y), 16) << screen << ": dump at " << Text(*seen[1]);
        }
    }
    for (ToolProcess& t : tools) {
        ::close(t.in);
        int status = 0;
        ::waitpid(t.pid, &status, 0);
        ::close(t.out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a tool ended with " << status;
    }
}

}  // namespace
