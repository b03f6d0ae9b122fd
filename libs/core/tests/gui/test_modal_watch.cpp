// What runs "when no modal loop runs" runs after the loops that opened before it, never
// inside one: a box a worker's failure queued just before a program's end opens first, and
// the end (closing the frame the box stands over) waits until the box has returned.
#include "gui/WxTestApp.h"
#include "ui/ModalWindows.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <functional>
#include <string>

namespace {

enum class Box { Toolkit, Dialog };
enum class End { WhenNone, EndAllThen };

struct Seen
{
    bool boxReturned = false;  // the box's ShowModal has returned to its caller
    bool ran = false;
    bool ranAfterBox = false;
    int runningThen = -1;
};

// Runs `box` modally over `owner`, as a queued failure notice would.
void ShowBox(Box kind, wxWindow* owner, Seen& run)
{
    if (kind == Box::Toolkit) {
        wxMessageDialog box(owner, "Нет связи с сервером", "Quillon", wxOK | wxICON_ERROR);
        box.ShowModal();
    } else {
        wxDialog box(owner, wxID_ANY, "notice", wxDefaultPosition, wxSize(300, 200));
        new wxButton(&box, wxID_OK, "OK");
        box.ShowModal();
    }
    run.boxReturned = true;
}

TEST(ModalWatch, TheEndRunsAfterABoxQueuedJustBeforeIt)
{
    struct Case {
        const char* what;
        Box box;
        End end;
    } cases[] = {
        {"the toolkit's box, when none runs", Box::Toolkit, End::WhenNone},
        {"a dialog, when none runs", Box::Dialog, End::WhenNone},
        {"the toolkit's box, end all then", Box::Toolkit, End::EndAllThen},
        {"a dialog, end all then", Box::Dialog, End::EndAllThen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TavrModalWindows::Install();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(40, 40), wxSize(500, 400));
        frame->Show();
        tavrtest::PumpEvents();
        wxWeakRef<wxFrame> alive(frame);
        Seen run;
        wxTheApp->CallAfter([&, frame] { ShowBox(c.box, frame, run); });
        // The end closes the frame the box stands over: inside the box's loop that pulled
        // the box's owner from under it.
        std::function<void()> end = [&run, alive] {
            run.ran = true;
            run.ranAfterBox = run.boxReturned;
            run.runningThen = TavrModalWindows::Running();
            if (alive)
                alive->Destroy();
        };
        if (c.end == End::WhenNone) {
            TavrModalWindows::WhenNoneRunning(end);
            // Somebody answers the box once it is open (here: in its own loop).
            wxTheApp->CallAfter([] { TavrModalWindows::EndAll(); });
        } else {
            // Nobody answers the box: the end ends it.
            TavrModalWindows::EndAllThen(end);
        }
        for (int i = 0; i < 500 && !run.ran; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->Yield(true);
            if (!run.ran)
                wxMilliSleep(2);
        }
        tavrtest::PumpEvents();
        EXPECT_TRUE(run.boxReturned) << "the box was not ended";
        ASSERT_TRUE(run.ran) << "the end never ran";
        EXPECT_TRUE(run.ranAfterBox) << "the end ran inside the box's loop";
        EXPECT_EQ(run.runningThen, 0);
        EXPECT_FALSE(alive) << "the frame stayed";
        EXPECT_EQ(TavrModalWindows::Running(), 0);
    }
}

// With no loop open and none queued, the end is posted, not run at once inside its caller.
TEST(ModalWatch, WithNoLoopTheEndIsPostedAndRunsOnce)
{
    int runs = 0;
    TavrModalWindows::WhenNoneRunning([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        tavrtest::PumpEvents();
    }
    EXPECT_EQ(runs, 1);
}

}  // namespace
