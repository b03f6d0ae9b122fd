// Where the programs' main windows open, with a window manager and without one: a window
// given a place before it is shown (the monitor at the screen's right edge, a tool centred)
// opens there, and tools started together each open on a place of their own, with no
// title bar under a tool kept on top.
#include "layout/LayoutCheck.h"
#include "layout/OnTop.h"
#include "ui/ScreenFrame.h"
#include "ui/WindowFit.h"
#include "ui/WindowPlace.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace
