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
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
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
#include <stdexcept>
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
        {"the steps meet the screen's end: a new column and row, on the same steps", wxRect(624, 468, 400, 300),
         false, {{wxRect(624, 468, 400, 300), false}}, wxPoint(16, 20)},
        {"as large as the screen under one kept on top: nowhere better", wxRect(0, 0, 1024, 768), false, {onTop},
         wxPoint(0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceApart(c.wanted, c.onTop, c.others, area, 24), c.expected) << c.what;
}

// Programs started together map their windows in any order: a window is judged by the order
// it claimed in, against every claim on the display, those made after its own included.
TEST(PlaceApart, JudgesByClaimOrderAgainstEveryClaim)
{
    const wxRect area(0, 0, 1024, 768);
    const PlaceClaim later{wxRect(0, 0, 400, 300), false, 2};
    const PlaceClaim laterOnTop{wxRect(0, 0, 400, 300), true, 2};
    struct Case {
        const char* what;
        bool onTop;
        long order;
        PlaceClaim other;
        wxPoint expected;
    } cases[] = {
        {"claimed before the other: under it, its title bar out from under the other", false, 1, later,
         wxPoint(324, 324)},
        {"claimed after the other: over it, clear of its title bar", false, 3, later, wxPoint(100, 100)},
        {"kept on top, claimed before a plain one: over it all the same", true, 1, later, wxPoint(100, 100)},
        {"plain, claimed after one kept on top: under it all the same", false, 3, laterOnTop, wxPoint(324, 324)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceApart(wxRect(100, 100, 400, 300), c.onTop, {c.other}, area, 24, c.order), c.expected) << c.what;
}

// A screen smaller than the window: the window stands inside the area, at its corner, and
// that is the place given, never one off the screen's near edge.
TEST(PlaceApart, OnAScreenSmallerThanTheWindow)
{
    const wxRect area(0, 0, 640, 480);
    const wxSize framed(802, 625);
    EXPECT_EQ(PlaceApart(wxRect(wxPoint(-81, -72), framed), false, {}, area, 24), wxPoint(0, 0));
    EXPECT_EQ(PlaceApart(wxRect(wxPoint(0, 0), framed), false, {{wxRect(wxPoint(0, 0), framed), false}}, area, 24),
              wxPoint(0, 0));
    // A work area that does not start at the screen's origin (a panel on the left, on top).
    EXPECT_EQ(PlaceApart(wxRect(wxPoint(-100, -100), framed), false, {}, wxRect(40, 30, 600, 450), 24), wxPoint(40, 30));
}

// A window whose size changed (a keypad that grew its line under the keys, 460 to 536 high)
// and now passes the work area: kept where it stands when it can, else moved the least that
// brings it inside, and off the others' places by the rule of the first placing.
TEST(PlaceApart, RefitAfterAResizeMovesTheLeastAndStepsOffTheOthers)
{
    const wxRect area(0, 0, 1024, 768);
    const wxSize grown(300, 536);
    struct Case {
        const char* what;
        wxRect window;
        std::vector<PlaceClaim> others;
        wxRect expected;
    } cases[] = {
        {"inside already: where it stands", wxRect(wxPoint(362, 100), grown), {}, wxRect(wxPoint(362, 100), grown)},
        {"inside already, on another's place: it does not move to step off", wxRect(wxPoint(362, 100), grown),
         {{wxRect(wxPoint(362, 100), grown), true, 1}}, wxRect(wxPoint(362, 100), grown)},
        {"past the bottom, nothing else: up by what passes", wxRect(wxPoint(362, 308), grown), {},
         wxRect(wxPoint(362, 232), grown)},
        {"past the bottom, another elsewhere: up by what passes", wxRect(wxPoint(362, 308), grown),
         {{wxRect(wxPoint(0, 0), grown), true, 1}}, wxRect(wxPoint(362, 232), grown)},
        {"past the bottom, another grown and centred before it: up, not onto the centre",
         wxRect(wxPoint(362, 308), grown), {{wxRect(wxPoint(362, 116), grown), true, 1}},
         wxRect(wxPoint(362, 232), grown)},
        {"past the bottom, another where the move lands: a step aside, a step of its title bar left",
         wxRect(wxPoint(362, 308), grown), {{wxRect(wxPoint(362, 232), grown), true, 1}},
         wxRect(wxPoint(394, 232), grown)},
        {"past the bottom, over a part of the title bar of one cascaded before it: up by what passes",
         wxRect(wxPoint(362, 308), grown), {{wxRect(wxPoint(330, 230), grown), true, 1}},
         wxRect(wxPoint(362, 232), grown)},
        {"its own title bar a strip above one claimed after it: aside until a step of it shows whole",
         wxRect(wxPoint(362, 300), grown), {{wxRect(362, 249, 300, 400), true, 3}}, wxRect(wxPoint(330, 232), grown)},
        {"past the right edge and the bottom: into the corner", wxRect(wxPoint(900, 400), grown), {},
         wxRect(wxPoint(724, 232), grown)},
        {"taller than the area: shrunk to it, at its top", wxRect(100, 200, 300, 900), {}, wxRect(100, 0, 300, 768)},
        {"no room anywhere: as large as the screen, on the other's place all the same", wxRect(0, 40, 1024, 768),
         {{wxRect(0, 0, 1024, 768), true, 1}}, wxRect(0, 0, 1024, 768)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefitApart(c.window, true, c.others, area, 24, 2), c.expected)
            << c.what << ": at " << Text(RefitApart(c.window, true, c.others, area, 24, 2));
}

// Keypads started together cascade a step apart from the top left, and grow their lost line
// when their relays fall silent (435 to 511 high): each keypad grown past the bottom goes up
// by what passes, over the title bar of the one before it as the cascade left it, and one
// moved by hand keeps its column.
TEST(PlaceApart, KeypadsGrownTogetherMoveTheLeast)
{
    const wxSize grown(300, 511);
    const auto cascade = [&](int count, int skip) {
        std::vector<PlaceClaim> keypads;
        for (int k = 0; k < count; ++k)
            if (k != skip)
                keypads.push_back({wxRect(wxPoint(32 * k, std::min(32 * k, 768 - grown.y)), grown), true, k + 1});
        return keypads;
    };
    struct Case {
        const char* what;
        wxRect area;
        wxPoint at;
        long order;
        std::vector<PlaceClaim> others;
        wxPoint expected;
    } cases[] = {
        {"the last of ten, 31 pixels past the bottom", wxRect(0, 0, 1024, 768), wxPoint(288, 288), 10, cascade(9, -1),
         wxPoint(288, 257)},
        {"the ninth, the tenth already up", wxRect(0, 0, 1024, 768), wxPoint(256, 288), 9, cascade(10, 8),
         wxPoint(256, 257)},
        {"the fifth, moved by hand into the middle", wxRect(0, 0, 1366, 768), wxPoint(400, 320), 5, cascade(10, 4),
         wxPoint(400, 257)},
    };
    for (const Case& c : cases) {
        const wxRect to = RefitApart(wxRect(c.at, grown), true, c.others, c.area, 24, c.order);
        EXPECT_EQ(to, wxRect(c.expected, grown)) << c.what << ": at " << Text(to);
    }
}

// A window wholly covered by those over it shows nothing to be brought up by: worse than a
// title bar with nothing left to take it by. Over the
// keypad here one window kept on top covers the screen below 100 pixels, another the top 90.
TEST(PlaceApart, AWindowWhollyCoveredIsTheWorstPlace)
{
    const wxRect area(0, 0, 1024, 768);
    const wxSize grown(300, 536);
    const std::vector<PlaceClaim> over{{wxRect(0, 100, 1024, 668), true, 3}, {wxRect(0, 0, 1024, 90), true, 4}};
    // Its first place: the first step of the cascade that leaves a strip of it showing.
    EXPECT_EQ(PlaceApart(wxRect(wxPoint(362, 232), grown), true, over, area, 24, 2), wxPoint(394, 8));
    // Grown past the bottom: the nearest place that leaves a strip showing.
    EXPECT_EQ(RefitApart(wxRect(wxPoint(362, 300), grown), true, over, area, 24, 2), wxRect(wxPoint(362, 72), grown));
    // Moved up over a smaller window on no place of its own: a step aside, a step of the
    // other's title bar left.
    const PlaceClaim under{wxRect(362, 300, 200, 100), true, 1};
    EXPECT_EQ(RefitApart(wxRect(wxPoint(362, 300), grown), true, {under}, area, 24, 2),
              wxRect(wxPoint(394, 232), grown));
}

// A window kept on top that covers the title bar of one that is not keeps its place: the
// covered one moves the least that leaves every title bar to be taken by, or stays where no
// place on the screen does.
TEST(PlaceApart, AWindowCoveredByOneKeptOnTopStepsOutFromUnder)
{
    const wxRect small(0, 0, 1024, 768);
    const PlaceClaim memory{wxRect(0, 0, 576, 110), true, 2};
    struct Case {
        const char* what;
        wxRect area;
        PlaceClaim window;
        std::vector<PlaceClaim> others;
        std::optional<wxPoint> expected;
    } cases[] = {
        {"its title bar under one kept on top: below it, the least move", small, {wxRect(0, 0, 400, 300), false, 1},
         {memory}, wxPoint(0, 128)},
        {"the same on a wider screen", wxRect(0, 0, 1366, 768), {wxRect(0, 0, 400, 300), false, 3}, {memory},
         wxPoint(0, 128)},
        {"below it stands another: aside until a stretch of its title bar shows", small,
         {wxRect(0, 0, 400, 300), false, 1}, {memory, {wxRect(0, 128, 400, 300), false, 3}}, wxPoint(96, 128)},
        {"a stretch of its title bar left free: it stays", small, {wxRect(0, 0, 400, 300), false, 1},
         {{wxRect(300, 0, 200, 100), true, 2}}, std::nullopt},
        {"under one claimed after it, not kept on top: not this rule", small, {wxRect(0, 0, 400, 300), false, 1},
         {{wxRect(0, 0, 576, 110), false, 2}}, std::nullopt},
        {"kept on top itself", small, {wxRect(0, 0, 400, 300), true, 1}, {memory}, std::nullopt},
        {"no place on the screen leaves its title bar free: it stays", small, {wxRect(0, 0, 400, 300), false, 1},
         {{wxRect(0, 0, 1024, 700), true, 2}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<wxPoint> to = OutFromUnderOnTop(c.window, c.others, c.area, 24);
        EXPECT_EQ(to, c.expected) << c.what << ": " << (to ? std::to_string(to->x) + "," + std::to_string(to->y) : "stays");
    }
}

// The windows kept on top of a bare screen go back over a window raised over them, with their
// boxes, in the order they stood; nothing moves when none stands under another window.
TEST(KeptOnTopRaise, PutsTheLayerBackOverTheOthersInItsOrder)
{
    // Windows 1.. plain, 10.. kept on top, 20.. boxes: {x, kept on top, owner}.
    const StackedWindow plain{1}, plain2{2}, keypad{10, true}, keypad2{11, true}, memory{12, true},
        keypadBox{20, false, 11}, boxOfBox{21, false, 20}, plainBox{22, false, 1}, heldAbove{23, true, 1};
    const struct Case {
        const char* what;
        std::vector<StackedWindow> stacked;  // bottom first
        unsigned long over;
        std::vector<unsigned long> raised;
    } cases[] = {
        {"a plain window raised over one kept on top", {keypad, plain}, 1, {10}},
        {"one kept on top still over it stays where it stands", {keypad, plain, keypad2}, 1, {10}},
        {"two kept on top under a plain window keep their order", {keypad, keypad2, plain}, 1, {10, 11}},
        {"two kept on top the other way round keep theirs", {keypad2, keypad, plain}, 1, {11, 10}},
        {"one kept on top with its box, and the box's own box", {keypad2, keypadBox, boxOfBox, plain}, 1,
         {11, 20, 21}},
        {"a keypad with its box and one over it, under a plain window and its box",
         {keypad, keypad2, keypadBox, plain, plainBox}, 22, {10, 11, 20}},
        {"a plain window's box kept on top itself goes with the layer",
         {plain, keypad, heldAbove, plain2}, 2, {10, 23}},
        {"each plain window under every one kept on top: nothing", {plain, plainBox, keypad, keypad2, keypadBox},
         0, {}},
        {"a plain window's box over one kept on top goes under it, as a window manager keeps it",
         {plain, memory, plainBox}, 22, {12}},
        {"no window kept on top", {plain, plainBox, plain2}, 0, {}},
        {"only windows kept on top", {memory, keypad2, keypadBox}, 0, {}},
        {"nothing shown", {}, 0, {}},
        {"boxes whose owners name each other, none kept on top",
         {{30, false, 31}, {31, false, 30}, plain}, 0, {}},
    };
    for (const Case& c : cases) {
        const LayerRaise r = KeptOnTopRaise(c.stacked);
        EXPECT_EQ(r.raised, c.raised) << c.what;
        EXPECT_EQ(r.over, c.over) << c.what;
    }
}

// The top of a window where the user takes it: its title bar under a window manager, its
// menu bar on a bare screen.
wxRect TitleBarOf(const wxRect& framed, WXWidget window)
{
    const int top = std::max(24, FrameExtentsOf(window).value_or(FrameExtents{}).top);
    return wxRect(framed.x, framed.y, framed.width, top);
}

// The grabs of the server taken and given back meanwhile, the toolkit's calls still made.
struct CountedGrabs {
    static inline int taken = 0;
    static inline int given = 0;
    static inline int held = 0;
    static inline bool real = false;
    ServerGrabCalls before;
    explicit CountedGrabs(bool realCalls) : before(SwapServerGrabCalls({Grab, Ungrab}))
    {
        taken = given = held = 0;
        real = realCalls;
    }
    ~CountedGrabs() { SwapServerGrabCalls(before); }
    static void Grab(GdkDisplay* d)
    {
        ++taken;
        ++held;
        if (real)
            gdk_x11_display_grab(d);
    }
    static void Ungrab(GdkDisplay* d)
    {
        ++given;
        --held;
        if (real)
            gdk_x11_display_ungrab(d);
    }
};

// A grab left held freezes every other program on the display: the grab is given back on
// every way out of the scope that took it, a throw from the look under it included.
TEST(ServerGrab, IsGivenBackOnEveryWayOut)
{
    GdkDisplay* display = gdk_display_get_default();
    ASSERT_NE(display, nullptr);
    struct Case {
        const char* way;
        int nested;     // grabs held inside the first
        bool throws;    // the innermost scope throws
        int takenOut;   // grabs taken in all
    };
    const Case cases[] = {
        {"a return", 0, false, 1},
        {"a throw", 0, true, 1},
        {"a throw from a nested grab", 2, true, 3},
        {"nested returns", 2, false, 3},
    };
    for (const Case& c : cases) {
        const CountedGrabs counted(false);
        const auto under = [&](auto&& self, int depth) -> void {
            const ServerGrab grab(display);
            EXPECT_EQ(CountedGrabs::held, depth + 1) << c.way;
            if (depth < c.nested)
                self(self, depth + 1);
            else if (c.throws)
                throw std::runtime_error("the look failed");
        };
        bool thrown = false;
        try {
            under(under, 0);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, c.throws) << c.way;
        EXPECT_EQ(CountedGrabs::taken, c.takenOut) << c.way;
        EXPECT_EQ(CountedGrabs::given, CountedGrabs::taken) << c.way;
        EXPECT_EQ(CountedGrabs::held, 0) << c.way;
    }
}

// Windows claiming, renewing, refitting and stepping out from under one kept on top give back
// every grab they took.
TEST(ServerGrab, PlacingWindowsGivesBackEveryGrab)
{
    const CountedGrabs counted(true);
    const wxRect area = WorkAreaOf(nullptr);
    auto* under = new wxFrame(nullptr, wxID_ANY, "under", area.GetPosition(), wxSize(300, 200));
    auto* onTop = new wxFrame(nullptr, wxID_ANY, "on top", area.GetPosition(), wxSize(300, 200),
                              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP);
    under->Show();
    ASSERT_TRUE(tavrlayout::AwaitPlaced(under));
    onTop->Show();
    ASSERT_TRUE(tavrlayout::AwaitPlaced(onTop));
    under->SetSize(wxSize(360, 240));
    ASSERT_TRUE(tavrlayout::AwaitPlaced(under));
    EXPECT_GT(CountedGrabs::taken, 0);
    EXPECT_EQ(CountedGrabs::given, CountedGrabs::taken);
    EXPECT_EQ(CountedGrabs::held, 0);
    under->Destroy();
    onTop->Destroy();
    wxTheApp->ProcessPendingEvents();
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

// A window whose place is its program's rule (the monitor's) keeps it over another's claim;
// one opened after it steps off both.
TEST(WindowPlace, AWindowKeepingItsOwnPlaceStaysAndTheNextStepsOff)
{
    auto* first = new wxFrame(nullptr, wxID_ANY, "first", wxPoint(100, 100), wxSize(400, 300));
    first->Show();
    ASSERT_TRUE(tavrlayout::AwaitPlaced(first));
    auto* own = new wxFrame(nullptr, wxID_ANY, "own", wxPoint(100, 100), wxSize(400, 300));
    KeepOwnPlace(own);
    own->Show();
    ASSERT_TRUE(tavrlayout::AwaitPlaced(own));
    auto* next = new wxFrame(nullptr, wxID_ANY, "next", wxPoint(100, 100), wxSize(400, 300));
    next->Show();
    ASSERT_TRUE(tavrlayout::AwaitPlaced(next));
    const std::optional<wxRect> kept = FramedRectOf(own->GetHandle());
    const std::optional<wxRect> stepped = FramedRectOf(next->GetHandle());
    ASSERT_TRUE(kept.has_value() && stepped.has_value());
    EXPECT_EQ(kept->GetPosition(), wxPoint(100, 100)) << tavrlayout::ScreenName() << ": at " << Text(*kept);
    EXPECT_NE(stepped->GetPosition(), wxPoint(100, 100)) << tavrlayout::ScreenName() << ": at " << Text(*stepped);
    for (wxFrame* f : {first, own, next})
        f->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// A window its program moves again once it is shown (a dialog centred again) stands off its
// claim until the program handles its map, and then goes back to it: a window placed
// meanwhile steps off that claim, not off where the first stands for the moment. On a bare
// screen only: there the server does the move at once, while a window manager does it once
// it has placed the window, and the window stays where it was moved.
TEST(WindowPlace, AWindowPlacedWhileAnotherStandsOffItsClaimStepsOffTheClaim)
{
    if (WindowManagerTellsFrames())
        GTEST_SKIP() << "the move after the map is the window manager's to do";
    auto* first = new wxFrame(nullptr, wxID_ANY, "first", wxDefaultPosition, wxSize(400, 280));
    first->Centre(wxBOTH);
    const wxPoint centre = first->GetScreenPosition();
    first->Show();
    // Moved by its program once shown, its map not handled yet.
    first->Move(wxPoint(0, 0));
    // The second wants the centre too, and claims its place as it is created on the server.
    auto* second = new wxFrame(nullptr, wxID_ANY, "second", wxDefaultPosition, wxSize(400, 280));
    second->Centre(wxBOTH);
    gtk_widget_realize(second->GetHandle());
    second->Show();
    ASSERT_TRUE(tavrlayout::AwaitPlaced(first));
    ASSERT_TRUE(tavrlayout::AwaitPlaced(second));
    tavrlayout::SettleRound();
    const std::optional<wxRect> a = FramedRectOf(first->GetHandle());
    const std::optional<wxRect> b = FramedRectOf(second->GetHandle());
    ASSERT_TRUE(a.has_value() && b.has_value());
    const std::string screen = tavrlayout::ScreenName();
    EXPECT_EQ(a->GetPosition(), centre) << screen << ": the first at " << Text(*a);
    EXPECT_FALSE(std::abs(a->x - b->x) < 16 && std::abs(a->y - b->y) < 16)
        << screen << ": both at " << Text(*a) << " and " << Text(*b);
    for (wxFrame* f : {first, second})
        f->Destroy();
    wxTheApp->ProcessPendingEvents();
    // Gone from the display before the next test's programs look at the centre.
    tavrlayout::SettleRound();
}

// ---- tools started together, each a program of its own

// The claim a window holds on the display: x, y, width and height.
std::optional<wxRect> ClaimOf(Display* d, unsigned long x)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<wxRect> claim;
    if (XGetWindowProperty(d, x, XInternAtom(d, "_TAVR_WINDOW_PLACE", False), 0, 16, False, AnyPropertyType, &type,
                           &format, &items, &after, &data) == Success &&
        data != nullptr && format == 32 && items >= 4) {
        const long* v = reinterpret_cast<const long*>(data);
        claim = wxRect(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                       static_cast<int32_t>(v[3]));
    }
    if (data != nullptr)
        XFree(data);
    return claim;
}


// A tool's message box, once mapped: its X window written once, and the box answered when
// the tool's standard input ends.
gboolean KeepMessageUntilTheEnd(gpointer)
{
    GtkWidget* shown = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* i = all; i != nullptr; i = i->next)
        if (GTK_IS_MESSAGE_DIALOG(i->data) && gtk_widget_get_mapped(GTK_WIDGET(i->data)))
            shown = GTK_WIDGET(i->data);
    g_list_free(all);
    if (shown == nullptr)
        return G_SOURCE_CONTINUE;
    static bool s_Told = false;
    if (!s_Told) {
        s_Told = true;
        std::printf("message %lu\n", static_cast<unsigned long>(GDK_WINDOW_XID(gtk_widget_get_window(shown))));
        std::fflush(stdout);
    }
    pollfd f{STDIN_FILENO, POLLIN, 0};
    char more = 0;
    if (::poll(&f, 1, 0) <= 0 || ::read(STDIN_FILENO, &more, 1) > 0)
        return G_SOURCE_CONTINUE;
    gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
}

// One tool: this test program run again with TAVR_PLACE_TOOL="<width> <height> <kept on top
// 0|1> <centred 0|1> [<a dialog 0, 1, or 2 shown modally> [<centred again once shown 0|1>
// [<held at its map 0|1> [<a box over it 0|1> [<its place its own 0|1> [<a message box when
// asked 0|1>]]]]]]" makes one such main
// window (one whose place is its own keeps it, as the monitor does) and claims its
// place (writes "claimed"), shows it once a byte comes on its standard input, writes its claim
// as it is mapped and its X window once it is placed, and keeps it open until its standard
// input ends. With a box, a dialog of the window's is shown modally over it at once as it is
// shown (a tool with its modal dialog up as it maps), and its X window written once placed. Held, it writes "mapped <X window>" as it maps the window and handles nothing more
// until the next byte comes: a program on a loaded machine, slow to handle its map. With a
// message box, once placed it shows the toolkit's message box over the window when the next
// byte comes (the toolkit brings the window forward first), writes "message <X window>" once
// the box is mapped, and keeps it up until its standard input ends.
TEST(WindowPlaceTool, OpensOneMainWindow)
{
    const char* spec = std::getenv("TAVR_PLACE_TOOL");
    if (spec == nullptr)
        GTEST_SKIP() << "run by WindowPlace.ProgramsStartedTogether";
    int width = 0, height = 0, onTop = 0, centred = 0, dialog = 0, again = 0, box = 0, own = 0;
    static int s_Held = 0, s_Message = 0;
    ASSERT_GE(std::sscanf(spec, "%d %d %d %d %d %d %d %d %d %d", &width, &height, &onTop, &centred, &dialog, &again,
                          &s_Held, &box, &own, &s_Message),
              4)
        << spec;
    wxTopLevelWindow* frame = nullptr;
    if (dialog)
        frame = new wxDialog(nullptr, wxID_ANY, "tool", wxDefaultPosition, wxSize(width, height),
                             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | (onTop ? wxSTAY_ON_TOP : 0));
    else
        frame = new wxFrame(nullptr, wxID_ANY, "tool", wxDefaultPosition, wxSize(width, height),
                            wxDEFAULT_FRAME_STYLE | (onTop ? wxSTAY_ON_TOP : 0));
    // A control to hold the focus, as the programs' windows have.
    new wxButton(frame, wxID_OK, "OK");
    if (centred)
        frame->Centre(wxBOTH);
    if (own)
        KeepOwnPlace(frame);
    // Created on the server, the window claims its place.
    gtk_widget_realize(frame->GetHandle());
    std::printf("claimed\n");
    std::fflush(stdout);
    char c = 0;
    if (::read(STDIN_FILENO, &c, 1) == 1) {
        // What the window claimed last before its map (as the toolkit maps it), then where
        // it stands once placed.
        static std::string s_Claimed = "none";
        g_signal_connect(frame->GetHandle(), "map", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                             const std::optional<wxRect> claim =
                                 ClaimOf(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()),
                                         GDK_WINDOW_XID(gtk_widget_get_window(widget)));
                             s_Claimed = claim ? Text(*claim) : "none";
                             if (s_Held) {
                                 // The map is asked of the server; its notice waits.
                                 gdk_display_flush(gdk_display_get_default());
                                 std::printf("mapped %lu\n", static_cast<unsigned long>(
                                                                    GDK_WINDOW_XID(gtk_widget_get_window(widget))));
                                 std::fflush(stdout);
                                 char go = 0;
                                 if (::read(STDIN_FILENO, &go, 1) != 1)
                                     std::printf("not released\n");
                             }
                         }),
                         nullptr);
        const auto report = [frame] {
            const Window x = GDK_WINDOW_XID(gtk_widget_get_window(frame->GetHandle()));
            std::printf("claim %s\n", s_Claimed.c_str());
            std::fflush(stdout);
            const bool placed = tavrlayout::AwaitPlaced(frame);
            std::printf("window %lu\n", placed ? static_cast<unsigned long>(x) : 0UL);
            std::fflush(stdout);
            char rest = 0;
            if (s_Message && ::read(STDIN_FILENO, &rest, 1) == 1) {
                g_timeout_add(20, KeepMessageUntilTheEnd, nullptr);
                wxMessageDialog message(frame, "message", "tool");
                message.ShowModal();
            }
            while (::read(STDIN_FILENO, &rest, 1) > 0) {
            }
        };
        if (dialog == 2) {
            // A dialog main window shown modally, as the programs that ask for a link first do.
            auto* modal = static_cast<wxDialog*>(frame);
            modal->CallAfter([modal, report] {
                report();
                modal->EndModal(wxID_OK);
            });
            modal->ShowModal();
        } else if (box) {
            frame->Show();
            wxDialog over(frame, wxID_ANY, "box", wxDefaultPosition, wxSize(240, 120));
            new wxButton(&over, wxID_OK, "OK");
            over.CallAfter([&over, report] {
                const bool placed = tavrlayout::AwaitPlaced(&over);
                std::printf("box %lu\n", placed ? static_cast<unsigned long>(GDK_WINDOW_XID(
                                                       gtk_widget_get_window(over.GetHandle())))
                                                 : 0UL);
                std::fflush(stdout);
                report();
                over.EndModal(wxID_OK);
            });
            over.ShowModal();
        } else {
            frame->Show();
            if (again)
                frame->Centre(wxBOTH);
            report();
        }
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

struct ToolProcess {
    pid_t pid = -1;
    int in = -1;   // its standard input: closed, it ends
    int out = -1;  // its standard output
    unsigned long window = 0;
    std::string claimed;  // its claim as it was mapped
    std::string text;     // read from its output, not yet taken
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

// Reads the tool's output up to a line that starts with `word`; its rest, or none when the
// tool wrote none within `limit`.
std::optional<std::string> ReadLine(ToolProcess& p, const std::string& word, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        const size_t at = p.text.find(word);
        const size_t end = at == std::string::npos ? at : p.text.find('\n', at);
        if (end != std::string::npos) {
            std::string rest = p.text.substr(at + word.size(), end - at - word.size());
            p.text.erase(0, end + 1);
            return rest;
        }
        pollfd f{p.out, POLLIN, 0};
        if (::poll(&f, 1, 100) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(p.out, buf, sizeof buf);
        if (n <= 0)
            return std::nullopt;
        p.text.append(buf, static_cast<size_t>(n));
    }
    return std::nullopt;
}

// Asks the tool to show its window.
bool AskShow(ToolProcess& p) { return ::write(p.in, "s", 1) == 1; }

// Waits for the tool's window asked for: false when it showed none within `limit`. Its last
// claim before the map is kept.
bool AwaitShown(ToolProcess& p, std::chrono::milliseconds limit)
{
    const std::optional<std::string> claim = ReadLine(p, "claim ", limit);
    if (claim)
        p.claimed = *claim;
    const std::optional<std::string> window = ReadLine(p, "window ", limit);
    if (window)
        std::istringstream(*window) >> p.window;
    return p.window != 0;
}

// Shows the tool's window; false when it showed none within `limit`.
bool ShowTool(ToolProcess& p, std::chrono::milliseconds limit) { return AskShow(p) && AwaitShown(p, limit); }

void EndTools(std::vector<ToolProcess>& tools)
{
    for (ToolProcess& t : tools) {
        ::close(t.in);
        int status = 0;
        ::waitpid(t.pid, &status, 0);
        ::close(t.out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a tool ended with " << status;
    }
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
        EXPECT_TRUE(ShowTool(tools[i], std::chrono::seconds(30))) << names[i] << " showed no window";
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
    EndTools(tools);
}

// The order a window claimed its place in, by its X window (0 when it holds no claim).
long ClaimOrderOf(Display* d, unsigned long x)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long order = 0;
    if (XGetWindowProperty(d, x, XInternAtom(d, "_TAVR_WINDOW_PLACE", False), 0, 16, False, AnyPropertyType, &type,
                           &format, &items, &after, &data) == Success &&
        data != nullptr && format == 32 && items >= 7)
        order = reinterpret_cast<const long*>(data)[6];
    if (data != nullptr)
        XFree(data);
    return order;
}

// True when a window of the suite's other than the tools stands on the display (one the tests
// before left open): the tools would step around it.
bool OthersShown(Display* d, Window parent, int depth)
{
    Window root = None, up = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count))
        return false;
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i)
        shown = (ClaimOf(d, children[i]) && FramedRectOfXWindow(children[i])) ||
                (depth > 0 && OthersShown(d, children[i], depth - 1));
    if (children != nullptr)
        XFree(children);
    return shown;
}

// While it lives, X errors of the test's own requests are ignored: a window of a tool that
// ends goes away while the test asks after it.
struct XErrorsIgnored {
    XErrorsIgnored() { gdk_x11_display_error_trap_push(gdk_display_get_default()); }
    ~XErrorsIgnored() { gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default()); }
    XErrorsIgnored(const XErrorsIgnored&) = delete;
    XErrorsIgnored& operator=(const XErrorsIgnored&) = delete;
};

bool Fills(const wxRect& r, const wxRect& area) { return r.width >= area.width && r.height >= area.height; }

// The top of a window where it is taken, by its X window: its title bar under a window
// manager, its menu bar on a bare screen.
wxRect TitleStripOf(const wxRect& framed, unsigned long x)
{
    const int top = std::max(24, FrameExtentsOfXWindow(x).value_or(FrameExtents{}).top);
    return wxRect(framed.x, framed.y, framed.width, top);
}

// A tool of a test: its name in the test's messages and its TAVR_PLACE_TOOL.
struct Started {
    const char* name;
    const char* spec;
};

// Where the tools' windows stand, frame included, and their places in the stacking order.
struct Standing {
    std::vector<std::optional<wxRect>> seen;
    std::vector<int> stack;
    std::vector<std::string> covers;  // windows stacked over another that cover its title bar
};

// The tools' windows as they stand once the window manager has read its messages (it
// restacks the windows as it reads them): with `covers`, waited for until no window stacked
// over another covers a part of its title bar, or for 5 s, and each cover then left fails
// the test. A window as large as the screen covers every other: it has nowhere else to go.
Standing AwaitStanding(Display* d, const std::vector<ToolProcess>& tools, const std::vector<Started>& started,
                       const wxRect& area, bool covers)
{
    const auto name = [&](size_t i) { return std::string(started[i].name); };
    const size_t n = tools.size();
    Standing s{std::vector<std::optional<wxRect>>(n), std::vector<int>(n), {}};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        XSync(d, False);
        s.covers.clear();
        for (size_t a = 0; a < n; ++a) {
            s.seen[a] = tools[a].window ? FramedRectOfXWindow(tools[a].window) : std::nullopt;
            s.stack[a] = tools[a].window ? StackOfXWindow(d, tools[a].window) : -1;
        }
        for (size_t a = 0; a < n && covers; ++a)
            for (size_t b = 0; b < n; ++b)
                if (a != b && s.seen[a] && s.seen[b] && s.stack[b] > s.stack[a] && !Fills(*s.seen[b], area) &&
                    s.seen[b]->Intersects(TitleStripOf(*s.seen[a], tools[a].window)))
                    s.covers.push_back(name(b) + " at " + Text(*s.seen[b]) + " (claimed " +
                                       std::to_string(ClaimOrderOf(d, tools[b].window)) + ") covers the title bar of " +
                                       name(a) + " at " + Text(*s.seen[a]) + " (claimed " +
                                       std::to_string(ClaimOrderOf(d, tools[a].window)) + ")");
    } while (!s.covers.empty() && std::chrono::steady_clock::now() < until && ::poll(nullptr, 0, 20) == 0);
    for (const std::string& w : s.covers)
        ADD_FAILURE() << w;
    return s;
}

// Starts the tools together: each claims its place as it comes, then all are asked at once to
// show their windows. False when one claimed nothing.
bool StartTogether(const std::vector<Started>& started, std::vector<ToolProcess>& tools)
{
    for (const Started& s : started)
        tools.push_back(StartTool(s.spec));
    for (size_t i = 0; i < tools.size(); ++i)
        if (!ReadLine(tools[i], "claimed", std::chrono::seconds(30))) {
            ADD_FAILURE() << started[i].name << " claimed nothing";
            return false;
        }
    for (ToolProcess& t : tools)
        EXPECT_TRUE(AskShow(t));
    return true;
}

// True when the tool's window is kept on top.
bool KeptOnTop(const Started& s)
{
    int width = 0, height = 0, onTop = 0;
    return std::sscanf(s.spec, "%d %d %d", &width, &height, &onTop) == 3 && onTop == 1;
}

// The corner of a rectangle written WxH+X+Y.
wxPoint ParsedAt(const std::string& text)
{
    int width = 0, height = 0, x = 0, y = 0;
    std::sscanf(text.c_str(), "%dx%d+%d+%d", &width, &height, &x, &y);
    return wxPoint(x, y);
}

// Starts the tools one after another, each claiming its place before the next starts, then
// shows their windows one at a time in `mapOrder`. False when one claimed or showed nothing.
bool StartInTurn(const std::vector<Started>& started, const std::vector<size_t>& mapOrder,
                 std::vector<ToolProcess>& tools)
{
    for (const Started& s : started) {
        tools.push_back(StartTool(s.spec));
        if (!ReadLine(tools.back(), "claimed", std::chrono::seconds(30))) {
            ADD_FAILURE() << s.name << " claimed nothing";
            return false;
        }
    }
    bool shown = true;
    for (size_t i : mapOrder)
        if (!ShowTool(tools[i], std::chrono::seconds(30))) {
            ADD_FAILURE() << started[i].name << " showed no window";
            shown = false;
        }
    return shown;
}

// Programs that claimed their places one after another and map their windows in another
// order (as programs started together do): whatever the order of the maps, each window
// stands where it claimed, its frame counted, on a place of its own, and no window stacked
// over another covers its title bar. Main windows made of a dialog have a frame the toolkit
// does not know before the map; a screen smaller than the window leaves a corner and
// cascade steps over its far edge.
TEST(WindowPlace, ProgramsMappedInAnotherOrderThanTheyClaimed)
{
    if (std::getenv("TAVR_PLACE_TOOL") != nullptr)
        GTEST_SKIP();
    const wxRect area = WorkAreaOf(nullptr);
    const Started memory{"memory", "576 110 1 0 0"}, keypad{"keypad", "300 420 1 0 0"},
        editor{"editor", "800 600 0 1 0"}, editor2{"editor 2", "800 600 0 1 0"}, editor3{"editor 3", "800 600 0 1 0"},
        form{"form", "800 600 0 1 1"}, form2{"form 2", "800 600 0 1 1"}, panel{"panel", "400 300 0 0 0"},
        panel2{"panel 2", "400 300 0 0 0"};
    struct Case {
        const char* what;
        int minWidth;  // the narrowest screen the windows fit on together
        int maxWidth;
        std::vector<Started> tools;
        std::vector<size_t> mapOrder;
    } cases[] = {
        {"two forms on a screen smaller than they, the second mapped first", 0, 799, {form, form2}, {1, 0}},
        {"two editors, the second mapped first", 0, 99999, {editor, editor2}, {1, 0}},
        {"three editors, mapped in reverse", 1024, 99999, {editor, editor2, editor3}, {2, 1, 0}},
        {"four tools, two kept on top, mapped out of order", 1024, 99999, {memory, panel, keypad, panel2}, {3, 0, 2, 1}},
    };
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const XErrorsIgnored trap;
    if (OthersShown(d, DefaultRootWindow(d), 3))
        GTEST_SKIP() << "windows of the tests before stand on the display: run on a display of its own (*_places)";
    const std::string screen = tavrlayout::ScreenName();
    for (const Case& c : cases) {
        if (area.width < c.minWidth || area.width > c.maxWidth)
            continue;
        SCOPED_TRACE(std::string(c.what) + " on " + screen);
        std::vector<ToolProcess> tools;
        ASSERT_TRUE(StartInTurn(c.tools, c.mapOrder, tools));
        const size_t n = tools.size();
        const Standing standing = AwaitStanding(d, tools, c.tools, area, true);
        const std::vector<std::optional<wxRect>>& seen = standing.seen;
        for (size_t a = 0; a < n; ++a) {
            ASSERT_TRUE(seen[a].has_value()) << c.tools[a].name;
            const std::optional<wxRect> claim = ClaimOf(d, tools[a].window);
            ASSERT_TRUE(claim.has_value()) << c.tools[a].name;
            EXPECT_EQ(Text(*claim), Text(*seen[a])) << c.tools[a].name << ": its claim is not where it stands";
            if (seen[a]->width <= area.width && seen[a]->height <= area.height)
                EXPECT_TRUE(area.Contains(*seen[a])) << c.tools[a].name << " at " << Text(*seen[a]);
            else
                EXPECT_TRUE(area.Contains(seen[a]->GetPosition())) << c.tools[a].name << " at " << Text(*seen[a]);
            for (size_t b = a + 1; b < n; ++b) {
                if (!Fills(*seen[a], area) || !Fills(*seen[b], area)) {
                    EXPECT_NE(seen[a]->GetPosition(), seen[b]->GetPosition())
                        << c.tools[a].name << " and " << c.tools[b].name << " both at " << Text(*seen[a]);
                }
            }
        }
        EndTools(tools);
    }
}

}  // namespace

// Programs started together on one display, as a service engineer opens them: each main
// window a frame, a dialog shown modally (a program that asks for its link first) or a
// window kept on top. Each lands on the place it claimed, inside the screen, on a place of
// its own (a cascade that runs out of room wraps, it does not pile windows on its last
// step); where the screen has room for every window a step apart, no window covers any part
// of the title bar of one under it.
TEST(WindowPlace, ProgramsStartedTogetherOnASmallScreen)
{
    if (std::getenv("TAVR_PLACE_TOOL") != nullptr)
        GTEST_SKIP();
    const wxRect area = WorkAreaOf(nullptr);
    const Started memory{"memory (on top)", "576 110 1 0 0"}, dump{"dump (frame)", "500 280 0 1 0"},
        keypad{"keypad (on top)", "300 420 1 0 0"}, keypad2{"keypad 2 (on top)", "300 420 1 0 0"},
        battery{"battery (frame)", "640 300 0 0 0"}, connect{"connect (modal dialog)", "540 330 0 1 2"},
        form{"form (dialog)", "500 400 0 1 1"}, editor{"editor (frame)", "800 600 0 1 0"},
        panel{"panel", "400 280 0 1 0"}, query{"query", "400 280 0 1 2"}, recentred{"recentred", "400 280 0 1 1 1"};
    const auto many = [](const Started& s, const char* base) {
        static std::vector<std::string> names;
        std::vector<Started> out;
        names.reserve(64);
        for (int i = 1; i <= 8; ++i) {
            names.push_back(std::string(base) + " " + std::to_string(i));
            out.push_back({names.back().c_str(), s.spec});
        }
        return out;
    };
    struct Case {
        const char* what;
        int roomHeight;  // the lowest screen with room for every window a step apart
        std::vector<Started> tools;
        bool bare = false;  // on a bare screen only
    } cases[] = {
        {"eight frames", 768, many(panel, "panel")},
        {"eight dialogs shown modally", 768, many(query, "query")},
        // A window moved between its claim and its map goes back to its claim. (A window
        // manager does a move asked of a shown window once it has placed it, after the map:
        // the programs place their windows before they show them.)
        {"eight dialogs centred again by their programs once shown", 768, many(recentred, "recentred"), true},
        {"eight tools of three kinds, more than the screen has room for", 99999,
         {memory, dump, keypad, keypad2, battery, connect, form, editor}},
        {"eight editors, more than the screen has room for", 99999, many(editor, "editor")},
    };
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const XErrorsIgnored trap;
    if (OthersShown(d, DefaultRootWindow(d), 3))
        GTEST_SKIP() << "windows of the tests before stand on the display: run on a display of its own (*_places)";
    const std::string screen = tavrlayout::ScreenName();
    for (const Case& c : cases) {
        if (c.bare && WindowManagerTellsFrames())
            continue;
        SCOPED_TRACE(std::string(c.what) + " on " + screen);
        const bool room = area.height >= c.roomHeight;
        std::vector<ToolProcess> tools;
        ASSERT_TRUE(StartTogether(c.tools, tools));
        for (size_t i = 0; i < tools.size(); ++i)
            EXPECT_TRUE(AwaitShown(tools[i], std::chrono::seconds(30))) << c.tools[i].name << " showed no window";
        const size_t n = tools.size();
        const Standing standing = AwaitStanding(d, tools, c.tools, area, room);
        const std::vector<std::optional<wxRect>>& seen = standing.seen;
        for (size_t a = 0; a < n; ++a) {
            ASSERT_TRUE(seen[a].has_value()) << c.tools[a].name;
            // A window that is not kept on top leaves its claim, its claim renewed, only to step
            // out from under one that is.
            const std::optional<wxRect> now = ClaimOf(d, tools[a].window);
            const wxRect mapped(ParsedAt(tools[a].claimed), wxSize(seen[a]->width, 24));
            bool stepped = false;
            if (now && Text(*now) == Text(*seen[a]) && !KeptOnTop(c.tools[a]))
                for (size_t b = 0; b < n; ++b)
                    stepped = stepped || (b != a && seen[b] && KeptOnTop(c.tools[b]) && seen[b]->Intersects(mapped));
            if (!stepped) {
                EXPECT_EQ(tools[a].claimed, Text(*seen[a])) << c.tools[a].name << " did not land on its claim";
            }
            EXPECT_TRUE(area.Contains(*seen[a])) << c.tools[a].name << " at " << Text(*seen[a]);
            // A window as large as the screen has nowhere else to go.
            for (size_t b = a + 1; b < n; ++b)
                EXPECT_FALSE(std::abs(seen[a]->x - seen[b]->x) < 16 && std::abs(seen[a]->y - seen[b]->y) < 16 &&
                             !Fills(*seen[a], area) && !Fills(*seen[b], area))
                    << c.tools[a].name << " at " << Text(*seen[a]) << " and " << c.tools[b].name << " at "
                    << Text(*seen[b]) << " stand on one place";
        }
        EndTools(tools);
    }
}

// A window moved within moments of its map, before its program has handled the map (a
// loaded machine; the user, a script or the window manager placing windows), stays where it
// was moved and claims that place; the programs started with it land on their claims.
TEST(WindowPlace, AWindowMovedBeforeItsProgramHandledItsMapStaysThere)
{
    if (std::getenv("TAVR_PLACE_TOOL") != nullptr)
        GTEST_SKIP();
    const wxRect area = WorkAreaOf(nullptr);
    struct Case {
        const char* what;
        std::vector<Started> tools;
        size_t moved;  // the one held at its map and moved meanwhile
    } cases[] = {
        {"a frame alone", {{"panel (held)", "400 280 0 1 0 0 1"}}, 0},
        {"the second of three started together",
         {{"panel", "400 280 0 1 0"}, {"panel 2 (held)", "400 280 0 1 0 0 1"}, {"keypad", "300 420 1 0 0"}},
         1},
        {"a dialog shown modally after another", {{"query", "400 280 0 1 2"}, {"query 2 (held)", "400 280 0 1 2 0 1"}}, 1},
    };
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const XErrorsIgnored trap;
    if (OthersShown(d, DefaultRootWindow(d), 3))
        GTEST_SKIP() << "windows of the tests before stand on the display: run on a display of its own (*_places)";
    const std::string screen = tavrlayout::ScreenName();
    // True once `done` holds, false when it did not within 10 s.
    const auto await = [](const auto& done) {
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < until; ::poll(nullptr, 0, 10))
            if (done())
                return true;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " on " + screen);
        std::vector<ToolProcess> tools;
        ASSERT_TRUE(StartTogether(c.tools, tools));
        ToolProcess& held = tools[c.moved];
        const std::optional<std::string> mapped = ReadLine(held, "mapped ", std::chrono::seconds(30));
        ASSERT_TRUE(mapped) << c.tools[c.moved].name << " mapped no window";
        unsigned long x = 0;
        std::istringstream(*mapped) >> x;
        // Once it stands on the screen (framed, under a window manager), it is moved as
        // `xdotool windowmove` moves a window, to the area's bottom right corner.
        std::optional<wxRect> at;
        ASSERT_TRUE(await([&] {
            XWindowAttributes a;
            XSync(d, False);
            return XGetWindowAttributes(d, x, &a) && a.map_state == IsViewable && (at = FramedRectOfXWindow(x));
        })) << c.tools[c.moved].name << " did not come on the screen";
        const wxPoint to(area.GetRight() + 1 - at->width - 8, area.GetBottom() + 1 - at->height - 8);
        XMoveWindow(d, x, to.x, to.y);
        ASSERT_TRUE(await([&] {
            XSync(d, False);
            at = FramedRectOfXWindow(x);
            return at && at->GetPosition() == to;
        })) << c.tools[c.moved].name << " was not moved to " << to.x << "," << to.y << " (at "
            << (at ? Text(*at) : "none") << ")";
        ASSERT_EQ(::write(held.in, "g", 1), 1);
        for (size_t i = 0; i < tools.size(); ++i)
            EXPECT_TRUE(AwaitShown(tools[i], std::chrono::seconds(30))) << c.tools[i].name << " showed no window";
        const Standing standing = AwaitStanding(d, tools, c.tools, area, false);
        for (size_t a = 0; a < tools.size(); ++a) {
            ASSERT_TRUE(standing.seen[a].has_value()) << c.tools[a].name;
            const std::optional<wxRect> claim = ClaimOf(d, tools[a].window);
            ASSERT_TRUE(claim.has_value()) << c.tools[a].name;
            EXPECT_EQ(Text(*claim), Text(*standing.seen[a])) << c.tools[a].name << ": its claim is not where it stands";
        }
        EXPECT_EQ(standing.seen[c.moved]->GetPosition(), to)
            << c.tools[c.moved].name << " at " << Text(*standing.seen[c.moved]) << ", moved to " << to.x << ","
            << to.y;
        EndTools(tools);
    }
}

// Programs started together with more than one window shown as they map (a tool whose modal
// dialog comes up at once, a form shown modally, one alone): whatever number of windows each
// has mapped, the main windows end stacked in the order they claimed, those kept on top over
// the others, and each box stays over the window it belongs to.
TEST(WindowPlace, ProgramsWithABoxUpStandInTheOrderTheyClaimed)
{
    if (std::getenv("TAVR_PLACE_TOOL") != nullptr)
        GTEST_SKIP();
    const Started boxed1{"panel 1 (box)", "400 280 0 1 0 0 0 1"}, boxed2{"panel 2 (box)", "400 280 0 1 0 0 0 1"},
        boxed3{"panel 3 (box)", "400 280 0 1 0 0 0 1"}, boxed4{"panel 4 (box)", "400 280 0 1 0 0 0 1"},
        keypad{"keypad (on top, box)", "300 420 1 0 0 0 0 1"}, panel{"panel", "400 280 0 1 0"},
        query{"query (modal)", "400 280 0 1 2"};
    const struct Case {
        const char* what;
        std::vector<Started> tools;
    } cases[] = {
        {"four frames, each with its box up", {boxed1, boxed2, boxed3, boxed4}},
        {"frames with their boxes up among one alone, a modal form and one kept on top",
         {boxed1, panel, keypad, query, boxed2}},
    };
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const XErrorsIgnored trap;
    if (OthersShown(d, DefaultRootWindow(d), 3))
        GTEST_SKIP() << "windows of the tests before stand on the display: run on a display of its own (*_places)";
    const std::string screen = tavrlayout::ScreenName();
    // Kept on top, then the order claimed in.
    const auto rank = [d](unsigned long x) {
        std::pair<long, long> r{0, 0};
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, x, XInternAtom(d, "_TAVR_WINDOW_PLACE", False), 0, 16, False, AnyPropertyType,
                               &type, &format, &items, &after, &data) == Success &&
            data != nullptr && format == 32 && items >= 7)
            r = {reinterpret_cast<const long*>(data)[4], reinterpret_cast<const long*>(data)[6]};
        if (data != nullptr)
            XFree(data);
        return r;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " on " + screen);
        std::vector<ToolProcess> tools;
        ASSERT_TRUE(StartTogether(c.tools, tools));
        const size_t n = tools.size();
        std::vector<unsigned long> boxes(n, 0);
        for (size_t i = 0; i < n; ++i) {
            int f[8] = {};
            if (std::sscanf(c.tools[i].spec, "%d %d %d %d %d %d %d %d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6],
                            &f[7]) == 8 &&
                f[7] == 1) {
                const std::optional<std::string> box = ReadLine(tools[i], "box ", std::chrono::seconds(30));
                ASSERT_TRUE(box) << c.tools[i].name << " showed no box";
                std::istringstream(*box) >> boxes[i];
                ASSERT_NE(boxes[i], 0UL) << c.tools[i].name << ": its box was not placed";
            }
            ASSERT_TRUE(AwaitShown(tools[i], std::chrono::seconds(30))) << c.tools[i].name << " showed no window";
        }
        // The window manager restacks the windows as it reads its messages: waited for until
        // they stand in order, or for 10 s.
        std::vector<std::string> wrong;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            XSync(d, False);
            wrong.clear();
            std::vector<int> stack(n);
            for (size_t i = 0; i < n; ++i)
                stack[i] = StackOfXWindow(d, tools[i].window);
            for (size_t a = 0; a < n; ++a) {
                if (boxes[a] != 0 && StackOfXWindow(d, boxes[a]) < stack[a])
                    wrong.push_back("the box of " + std::string(c.tools[a].name) + " stands under it");
                for (size_t b = 0; b < n; ++b)
                    if (rank(tools[a].window) < rank(tools[b].window) && stack[a] > stack[b])
                        wrong.push_back(std::string(c.tools[a].name) + " (claimed " +
                                        std::to_string(rank(tools[a].window).second) + ") stands over " +
                                        c.tools[b].name + " (claimed " + std::to_string(rank(tools[b].window).second) +
                                        ")");
            }
        } while (!wrong.empty() && std::chrono::steady_clock::now() < until && ::poll(nullptr, 0, 20) == 0);
        for (const std::string& w : wrong)
            ADD_FAILURE() << w << " (stacking " << tavrlayout::StackText() << ")";
        EndTools(tools);
    }
}

// A window kept on top whose place is its own takes it over the title bar of a window that is
// not kept on top: that one moves out from under it, whichever of them its program mapped
// first, and every window stands on its claim.
TEST(WindowPlace, AWindowUnderOneKeptOnTopStepsOutFromUnderIt)
{
    if (std::getenv("TAVR_PLACE_TOOL") != nullptr)
        GTEST_SKIP();
    const wxRect area = WorkAreaOf(nullptr);
    const Started panel{"panel", "400 280 0 0 0"}, memory{"memory (on top, its own place)", "576 110 1 0 0 0 0 0 1"};
    const struct Case {
        const char* what;
        std::vector<size_t> mapOrder;  // of panel, memory
    } cases[] = {{"the panel mapped first", {0, 1}}, {"the window kept on top mapped first", {1, 0}}};
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const XErrorsIgnored trap;
    if (OthersShown(d, DefaultRootWindow(d), 3))
        GTEST_SKIP() << "windows of the tests before stand on the display: run on a display of its own (*_places)";
    const std::string screen = tavrlayout::ScreenName();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " on " + screen);
        const std::vector<Started> started{panel, memory};
        std::vector<ToolProcess> tools;
        ASSERT_TRUE(StartInTurn(started, c.mapOrder, tools));
        // Waited for until the panel's title bar is out from under the other, or for 10 s.
        std::optional<wxRect> under, over;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            XSync(d, False);
            under = FramedRectOfXWindow(tools[0].window);
            over = FramedRectOfXWindow(tools[1].window);
        } while ((!under || !over || over->Intersects(TitleStripOf(*under, tools[0].window))) &&
                 std::chrono::steady_clock::now() < until && ::poll(nullptr, 0, 20) == 0);
        ASSERT_TRUE(under && over);
        EXPECT_FALSE(over->Intersects(TitleStripOf(*under, tools[0].window)))
            << "the panel at " << Text(*under) << " stays under the window kept on top at " << Text(*over);
        EXPECT_EQ(over->GetPosition(), area.GetPosition()) << "the window kept on top at " << Text(*over);
        for (size_t i = 0; i < tools.size(); ++i) {
            const std::optional<wxRect> claim = ClaimOf(d, tools[i].window);
            const std::optional<wxRect> at = FramedRectOfXWindow(tools[i].window);
            ASSERT_TRUE(claim && at) << started[i].name;
            EXPECT_EQ(Text(*claim), Text(*at)) << started[i].name << ": its claim is not where it stands";
        }
        EndTools(tools);
    }
}

namespace {

// A window of a program outside the suite kept on top, made by the test's own connection to
// the X server (_NET_WM_STATE_ABOVE, as the toolkit marks one before its map); it holds no
// claim.
struct OutsideKeptOnTop {
    Display* d = nullptr;
    Window x = None;
    OutsideKeptOnTop(Display* display, const wxRect& r) : d(display)
    {
        XSetWindowAttributes a{};
        a.background_pixel = BlackPixel(d, DefaultScreen(d));
        x = XCreateWindow(d, DefaultRootWindow(d), r.x, r.y, static_cast<unsigned>(r.width),
                          static_cast<unsigned>(r.height), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
                          &a);
        XStoreName(d, x, "outside kept on top");
        Atom state = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
        XChangeProperty(d, x, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&state), 1);
        XMapRaised(d, x);
        XSync(d, False);
    }
    ~OutsideKeptOnTop()
    {
        XDestroyWindow(d, x);
        XSync(d, False);
    }
    OutsideKeptOnTop(const OutsideKeptOnTop&) = delete;
    OutsideKeptOnTop& operator=(const OutsideKeptOnTop&) = delete;
};

}  // namespace

// Two keypads kept on top, the second with its box up, and a window of a program outside
// the suite kept on top, over a plain frame of another program that then shows the toolkit's
// message box (which brings the frame forward first). Once the box is up, the frame and its
// box stand under every window kept on top, the keypads in their order with the second's box
// over it: on a bare screen because the program that raised its frame puts them back, under
// a window manager by its layer.
TEST(WindowPlace, KeptOnTopStaysOverAnotherProgramsBox)
{
    if (std::getenv("TAVR_PLACE_TOOL") != nullptr)
        GTEST_SKIP();
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const XErrorsIgnored trap;
    if (OthersShown(d, DefaultRootWindow(d), 3))
        GTEST_SKIP() << "windows of the tests before stand on the display: run on a display of its own (*_places)";
    SCOPED_TRACE(tavrlayout::ScreenName());
    const std::vector<Started> started{{"frame", "400 300 0 1 0 0 0 0 0 1"},
                                       {"keypad", "300 420 1 0 0"},
                                       {"keypad 2 (box)", "300 420 1 0 0 0 0 1"}};
    std::vector<ToolProcess> tools;
    for (const Started& s : started) {
        tools.push_back(StartTool(s.spec));
        ASSERT_TRUE(ReadLine(tools.back(), "claimed", std::chrono::seconds(30))) << s.name << " claimed nothing";
    }
    unsigned long keypadBox = 0;
    for (size_t i = 0; i < tools.size(); ++i) {
        ASSERT_TRUE(AskShow(tools[i]));
        if (i == 2) {
            const std::optional<std::string> line = ReadLine(tools[i], "box ", std::chrono::seconds(30));
            ASSERT_TRUE(line) << started[i].name << " showed no box";
            std::istringstream(*line) >> keypadBox;
            ASSERT_NE(keypadBox, 0UL) << started[i].name << ": its box was not placed";
        }
        ASSERT_TRUE(AwaitShown(tools[i], std::chrono::seconds(30))) << started[i].name << " showed no window";
    }
    Display* outside = XOpenDisplay(nullptr);
    ASSERT_NE(outside, nullptr);
    {
        const OutsideKeptOnTop memory(outside, wxRect(0, 0, 576, 110));
        ASSERT_TRUE(AskShow(tools[0]));
        const std::optional<std::string> line = ReadLine(tools[0], "message ", std::chrono::seconds(30));
        ASSERT_TRUE(line) << "the frame showed no message box";
        unsigned long message = 0;
        std::istringstream(*line) >> message;
        // Bottom first, as they are to stand.
        const std::vector<std::pair<const char*, unsigned long>> order{
            {"the frame", tools[0].window},   {"its message box", message},
            {"keypad", tools[1].window},      {"keypad 2", tools[2].window},
            {"the box of keypad 2", keypadBox}, {"the outside window", memory.x}};
        std::vector<std::string> wrong;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            XSync(d, False);
            wrong.clear();
            for (size_t i = 1; i < order.size(); ++i)
                if (StackOfXWindow(d, order[i].second) <= StackOfXWindow(d, order[i - 1].second))
                    wrong.push_back(std::string(order[i].first) + " stands under " + order[i - 1].first);
        } while (!wrong.empty() && std::chrono::steady_clock::now() < until && ::poll(nullptr, 0, 20) == 0);
        for (const std::string& w : wrong)
            ADD_FAILURE() << w << " (stacking " << tavrlayout::StackText() << ")";
    }
    XCloseDisplay(outside);
    EndTools(tools);
}
