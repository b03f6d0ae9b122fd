// Where the programs' windows open, with a window manager and without one: a window given a
// place before it is shown (the monitor at the screen's right edge, a tool centred) opens
// there; one given none is placed by the window manager, and two tools started together
// do not stand over each other's title bar.
#include "layout/LayoutCheck.h"
#include "ui/ScreenFrame.h"
#include "ui/WindowFit.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <optional>
#include <string>

namespace {

TEST(WindowPlace, AWindowGivenAPlaceOpensThereAndTwoToolsLeaveEachOthersTitleBar)
{
    const wxRect area = WorkAreaOf(nullptr);
    // A tool kept on top that names no place, as the memory tool's frame.
    auto* onTop = new wxFrame(nullptr, wxID_ANY, "kept on top", wxDefaultPosition, wxSize(576, 110),
                              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP);
    // A tool centred on the screen, as the dump tool's frame.
    auto* centred = new wxFrame(nullptr, wxID_ANY, "centred", wxDefaultPosition, wxSize(500, 280));
    centred->Centre(wxBOTH);
    const wxPoint centredAt = centred->GetScreenPosition();
    // The monitor: the screen's width less 200, at the top.
    auto* monitor = new wxFrame(nullptr, wxID_ANY, "monitor", wxPoint(area.GetRight() + 1 - 200, area.y),
                                wxSize(200, std::min(600, area.height)), wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP);
    for (wxFrame* f : {onTop, centred, monitor})
        f->Show();
    for (wxFrame* f : {onTop, centred, monitor})
        ASSERT_TRUE(tavrlayout::AwaitPlaced(f)) << f->GetTitle();
    const std::string screen = tavrlayout::ScreenName();
    const std::optional<wxRect> c = FramedRectOf(centred->GetHandle());
    const std::optional<wxRect> m = FramedRectOf(monitor->GetHandle());
    const std::optional<wxRect> t = FramedRectOf(onTop->GetHandle());
    ASSERT_TRUE(c && m && t) << screen;
    EXPECT_EQ(c->GetPosition(), centredAt) << screen << ": the centred tool stands at " << c->x << "," << c->y;
    EXPECT_EQ(m->GetPosition(), wxPoint(area.GetRight() + 1 - 200, area.y))
        << screen << ": the monitor stands at " << m->x << "," << m->y;
    // The top of the centred tool (its title bar under a window manager) is not under the tool
    // kept on top.
    EXPECT_FALSE(t->Intersects(wxRect(c->x, c->y, c->width, 24)))
        << screen << ": the tool on top at " << t->x << "," << t->y << " " << t->width << "x" << t->height
        << " covers the top of the centred one at " << c->x << "," << c->y;
    for (wxFrame* f : {onTop, centred, monitor})
        f->Destroy();
    wxTheApp->ProcessPendingEvents();
}

}  // namespace
