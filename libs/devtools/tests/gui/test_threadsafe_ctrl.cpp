// Controls that worker threads change: the values posted from a worker arrive in the order
// they were set once the window thread handles its events, and the worker never waits.
#include "ThreadSafeCtrl.h"

#include "testsupport/ToolGuiTest.h"

#include <gtest/gtest.h>

#include <thread>

#include <wx/frame.h>

// Outside the anonymous namespace: the macro's wxGetApp() would otherwise be an unused
// internal function, which clang refuses.
class ThreadSafeCtrlTestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

wxIMPLEMENT_APP_NO_MAIN(ThreadSafeCtrlTestApp);

namespace {

[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new tooltest::ToolkitEnv);

TEST(ThreadSafeCtrl, WorkerUpdatesArriveInOrderOnTheWindowThread)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
    auto* text = new TextCtrlThreadSafe(frame, wxID_ANY);
    auto* button = new ButtonThreadSafe(frame, wxID_ANY, "a");
    auto* check = new CheckBoxThreadSafe(frame, wxID_ANY, "c");
    frame->Show();
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            text->SafeChangeValue(wxString::Format("%d", i));
        button->SafeSetLabel("done");
        button->SafeEnable(false);
        check->SafeSetValue(true);
        text->SafeEnable(false);
    });
    worker.join();
    // Nothing is applied until the window thread handles its events.
    EXPECT_EQ(button->GetLabel(), "a");
    ASSERT_TRUE(tooltest::PumpUntil([&] { return !text->IsEnabled(); }, 5000));
    EXPECT_EQ(text->GetValue(), "99");
    EXPECT_EQ(button->GetLabel(), "done");
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_TRUE(check->GetValue());
    frame->Destroy();
    tooltest::PumpFor(50);
}

}  // namespace
