// A window closed while a box stands over it (a worker's failure notice, then the program's
// end posted just behind it; the answer of the box itself closing it): the box stays for the
// person, is answered with the pointer and returns to its caller, and the program goes on
// without the window, whatever owner the box was given or picked.
#include "layout/LayoutCheck.h"
#include "layout/OnTop.h"
#include "layout/RealInput.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <string>
#include <thread>

namespace {

// The application and its temporary home are started once for the whole test program by
// the layout tests' environment (test_layout_check.cpp).

enum class Show
{
    workerNotice,     // handed over by another thread, no owner named: the frame is picked
    ownedBox,         // the window thread's box over the frame it names
    ownedDialog,      // a dialog of the program's, made on its caller's stack over the frame
    answerCloses,     // no owner, and its answer closes the frame
};

std::string Lang()
{
    const char* lang = std::getenv("TAVR_LAYOUT_LANG");
    return lang ? lang : "rus";
}

TEST(BoxOutlivesOwner, TheFrameClosedUnderABoxLeavesItToItsPersonAndItsCaller)
{
    struct Case {
        const char* what;
        Show show;
    } cases[] = {
        {"a worker's notice, the frame closed in its loop", Show::workerNotice},
        {"a box over the frame, the frame closed in its loop", Show::ownedBox},
        {"a dialog over the frame, the frame closed in its loop", Show::ownedDialog},
        {"a notice whose answer closes the frame", Show::answerCloses},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " on " + tavrlayout::ScreenName());
        TavrModalWindows::Install();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Sorvane", wxPoint(40, 40), wxSize(600, 400));
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        ASSERT_TRUE(tavrlayout::AwaitPlaced(frame));
        wxWeakRef<wxFrame> alive(frame);
        const wxString text = "ЛБ 1234 (::1, порт 14101) не ответил: проверьте адрес, порт и ключ";
        tavrlayout::CBoxAnswerer person("box-outlives-owner-" + std::to_string(static_cast<int>(c.show)) + "-" + Lang(),
                                        tavrlayout::typBoxButton::ok);
        int answer = 0;
        bool returned = false;
        bool frameGoneInLoop = false;
        // The frame's end, posted behind the box as a failed job posts it: it runs inside the
        // box's loop.
        const auto closeInLoop = [&] {
            wxTheApp->CallAfter([&] {
                if (alive)
                    alive->Destroy();
                tavrlayout::PumpUntil([&] { return !alive; });
                frameGoneInLoop = !alive && TavrModalWindows::Running() > 0;
            });
        };
        switch (c.show) {
        case Show::workerNotice:
            std::thread([&] {
                TavrMessageBoxAsync(text, "Sorvane", wxOK | wxICON_ERROR, [&](int a) {
                    answer = a;
                    returned = true;
                });
            }).join();
            closeInLoop();
            break;
        case Show::ownedBox:
            wxTheApp->CallAfter([&] {
                answer = TavrMessageBox(text, "Sorvane", wxOK | wxICON_ERROR, alive.get());
                returned = true;
            });
            closeInLoop();
            break;
        case Show::ownedDialog:
            wxTheApp->CallAfter([&] {
                wxDialog dialog(alive.get(), wxID_ANY, "Save", wxDefaultPosition, wxSize(300, 200));
                new wxButton(&dialog, wxID_OK, "OK");
                // Its person ends it once the frame has gone from under it.
                wxTheApp->CallAfter([&] {
                    if (alive)
                        alive->Destroy();
                    tavrlayout::PumpUntil([&] { return !alive; });
                    frameGoneInLoop = !alive && TavrModalWindows::Running() > 0;
                    dialog.EndModal(wxID_OK);
                });
                answer = dialog.ShowModal() == wxID_OK ? wxOK : wxCANCEL;
                returned = true;
            });
            break;
        case Show::answerCloses:
            wxTheApp->CallAfter([&] {
                TavrMessageBoxAsync(text, "Sorvane", wxOK | wxICON_ERROR, [&](int a) {
                    answer = a;
                    returned = true;
                    if (alive)
                        alive->Destroy();
                });
            });
            break;
        }
        EXPECT_TRUE(tavrlayout::PumpUntil([&] { return returned && !alive; }));
        EXPECT_EQ(answer, wxOK);
        EXPECT_FALSE(alive) << "the frame is still there";
        if (c.show == Show::answerCloses) {
            EXPECT_TRUE(person.Pressed());
        } else {
            EXPECT_TRUE(frameGoneInLoop) << "the frame did not go while the box was open";
            if (c.show != Show::ownedDialog) {
                EXPECT_TRUE(person.Pressed()) << "nobody saw the box after its frame had gone";
            }
        }
        EXPECT_EQ(TavrModalWindows::Running(), 0);
        EXPECT_TRUE(tavrlayout::PumpUntil([] { return tavrlayout::ShownMessageBox() == nullptr; }));
    }
}

}  // namespace
