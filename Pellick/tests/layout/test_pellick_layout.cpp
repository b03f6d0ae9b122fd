// The keypad's window in the language of this run (one run per process), as the console
// starts it against the stand-in relay, for a unit of the usual kind and for one of kind 16
// (five keys relabelled), with and without shift: the window fits the screen, every text is
// whole, and every key's labels are drawn whole inside the key. A keypad that grows its lost
// line past the screen's bottom comes back inside off the place of another keypad.
#include "PellickApp.h"
#include "PellickFrame.h"

#include "DeviceSilence.h"
#include "ToolGuiTest.h"
#include "UtilRelay.h"
#include "ui/KeypadWidgets.h"

#include "layout/LayoutCheck.h"
#include "layout/OnTop.h"
#include "support/TestHome.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ScreenFrame.h"
#include "ui/WindowFit.h"
#include "ui/WindowPlace.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(PellickApp);

using namespace tooltest;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Pellick"), true);

// The keys whose labels do not fit them, drawn as the screen would draw them.
std::string CutKeys(wxWindow* frame)
{
    std::string cut;
    for (wxWindow* w : frame->GetChildren())
        if (auto* key = dynamic_cast<CKeyBase*>(w)) {
            wxBitmap bitmap(key->GetClientSize());
            wxMemoryDC dc(bitmap);
            dc.SetFont(key->GetFont());
            key->OnDraw(dc);
            if (!key->LabelsWhole())
                cut += " key" + std::to_string(key->GetPosition().x) + "," + std::to_string(key->GetPosition().y);
        }
    return cut;
}

// The keypad as the console starts it, against the stand-in relay at `port`, in the run's
// language; none when it refused to start.
PellickFrame* StartKeypad(int port, bool english)
{
    std::vector<std::string> args{"Pellick", "-i15", "-v" + std::to_string(port)};
    if (english)
        args.insert(args.begin() + 1, "enu");
    return wxGetApp().Start(args) ? wxGetApp().Frame() : nullptr;
}

// The unit silent past the horizon: the keypad shows it lost, with the line under the keys
// that names it.
void GoLost(PellickFrame* frame, CUnitBusModel& model)
{
    model.SetSilent(true);
    frame->WatchSilence(std::chrono::steady_clock::now() + std::chrono::milliseconds(devsilence::s_HorizonMs + 100));
}
// An answer the unit sent just before it fell silent may reach the keypad after the loss was
// shown (the relay's thread behind on a loaded machine), and is heard: the loss is shown again
// while the test waits for its picture.
void KeepLost(PellickFrame* frame)
{
    if (!frame->ShowsLost())
        frame->WatchSilence(std::chrono::steady_clock::now() + std::chrono::milliseconds(devsilence::s_HorizonMs + 100));
}

TEST(PellickLayout, WindowFitsTheScreenWithEveryTextAndKeyLabelWhole)
{
    const std::vector<bool> languages = tavrlayout::Languages();
    ASSERT_EQ(languages.size(), 1u) << "one language per run: set TAVR_LAYOUT_LANG (CTest does)";
    const bool english = languages[0];
    const std::string lang = english ? "-enu" : "-rus";
    tavrtest::ScopedHome home;
    tavrtest::ResetStringTables();
    tavrtest::WriteTestKeys();
    TavrMessageBoxScript boxes;
    for (const int kind : {0, 16}) {
        auto model = std::make_shared<CUnitBusModel>();
        if (kind != 0) {
            CUnitBusOptions o;
            o.type = kind;
            model->SetOptions(o);
        }
        CUtilRelay relay{model};
        relay.Start();
        PellickFrame* frame = StartKeypad(relay.Port(), english);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return frame->IsLinked() && model->Subscriptions() > 0; }));
        for (const bool shift : {false, true}) {
            if (shift)
                frame->Press(rmem::keyShift);
            PumpUntil([] { return false; }, std::chrono::milliseconds(200));
            const std::string shot =
                "Pellick-kind" + std::to_string(kind) + (shift ? "-shift" : "") + lang;
            tavrlayout::LayoutShot(frame, shot);
            const std::vector<std::string> problems = tavrlayout::CheckShownWindows();
            EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                          << tavrlayout::Describe(problems);
            EXPECT_EQ(CutKeys(frame), "") << shot;
        }
        if (kind == 0) {
            // The unit silent past the horizon: the line under the keys that names it is whole.
            GoLost(frame, *model);
            ASSERT_TRUE(frame->ShowsLost());
            PumpUntil([&] {
                KeepLost(frame);
                return false;
            }, std::chrono::milliseconds(200));
            ASSERT_TRUE(frame->ShowsLost());
            const std::string shot = "Pellick-lost" + lang;
            tavrlayout::LayoutShot(frame, shot);
            const std::vector<std::string> problems = tavrlayout::CheckShownWindows();
            EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                          << tavrlayout::Describe(problems);
        }
        frame->Destroy();
        Pump();
        wxGetApp().OnExit();
        relay.Stop();
        tavrtest::ResetStringTables();
    }
}

std::string Text(const wxRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

// The place check of the windows on the display (tavr_place_check check): 0 when every
// window stands on the place it claimed, at the size it has, inside the screen, none on
// another's place; its faults are in the test's output.
int PlaceCheck()
{
    tooltest::Child checker(std::string(TAVR_BINARY_DIR) + "/libs/core/tavr_place_check", {"check"}, {});
    return checker.Started() ? checker.Wait() : -1;
}

// The keypad's window as it stands now, frame included (empty when it stands nowhere).
wxRect FramedNow(wxTopLevelWindow* w) { return FramedRectOf(w->GetHandle()).value_or(wxRect()); }

// Ten keypads on one screen, each grown by its lost line: each that passed the bottom was
// centred, onto the place of one centred before it, wholly under it. A keypad standing at
// the bottom grows while another, grown and centred before, stands where the screen's centre
// is: it comes back inside off that keypad's place, a step of its title bar out from under it.
TEST(PellickLayout, GrownPastTheBottomItStepsOffAnotherKeypad)
{
    const bool english = tavrlayout::Languages()[0];
    tavrtest::ScopedHome home;
    tavrtest::ResetStringTables();
    tavrtest::WriteTestKeys();
    TavrMessageBoxScript boxes;
    auto model = std::make_shared<CUnitBusModel>();
    CUtilRelay relay{model};
    relay.Start();
    PellickFrame* frame = StartKeypad(relay.Port(), english);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsLinked() && model->Subscriptions() > 0; }));
    ASSERT_TRUE(tavrlayout::AwaitPlaced(frame));
    const std::string screen = tavrlayout::ScreenName();
    const wxRect area = WorkAreaOf(frame);
    const wxRect plain = FramedNow(frame);

    // Its size with the lost line, and back without it once the unit answers again.
    GoLost(frame, *model);
    ASSERT_TRUE(frame->ShowsLost());
    ASSERT_TRUE(PumpUntil([&] {
        KeepLost(frame);
        return FramedNow(frame).height > plain.height;
    })) << screen;
    ASSERT_TRUE(tavrlayout::AwaitPlaced(frame));
    const wxSize grown = FramedNow(frame).GetSize();
    // Grown where it stands, it claims its new size there.
    EXPECT_EQ(PlaceCheck(), 0) << screen << ": the place check's faults are above";
    model->SetSilent(false);
    frame->SendSubscription();
    ASSERT_TRUE(PumpUntil([&] { return !frame->ShowsLost() && FramedNow(frame).height == plain.height; }))
        << screen << ": at " << Text(FramedNow(frame));

    // Where a grown keypad is centred, another stands (one that grew and was centred before),
    // there whatever this one claimed, as centred it was; this one stands at the bottom, under it.
    const wxPoint centre(area.x + (area.width - grown.x) / 2, area.y + (area.height - grown.y) / 2);
    const wxPoint bottom(centre.x, area.GetBottom() + 1 - plain.height);
    frame->Move(bottom);
    ASSERT_TRUE(PumpUntil([&] { return FramedNow(frame).GetPosition() == bottom; }))
        << screen << ": at " << Text(FramedNow(frame));
    auto* other = new wxFrame(nullptr, wxID_ANY, "keypad 2", centre, wxSize(plain.width, plain.height),
                              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP);
    KeepOwnPlace(other);
    other->Show();
    ASSERT_TRUE(tavrlayout::AwaitPlaced(other));
    const wxRect theirs = FramedNow(other);
    ASSERT_EQ(theirs.GetPosition(), centre) << screen << ": the other keypad at " << Text(theirs);

    GoLost(frame, *model);
    ASSERT_TRUE(frame->ShowsLost());
    ASSERT_TRUE(PumpUntil([&] {
        KeepLost(frame);
        return FramedNow(frame).height > plain.height && area.Contains(FramedNow(frame));
    }))
        << screen << ": at " << Text(FramedNow(frame)) << (frame->ShowsLost() ? ", shown lost" : ", heard")
        << ", line \"" << frame->LostLine() << "\"";
    ASSERT_TRUE(tavrlayout::AwaitPlaced(frame));
    const wxRect mine = FramedNow(frame);
    tavrlayout::LayoutShot(frame, english ? "Pellick-grown-apart-enu" : "Pellick-grown-apart-rus");
    EXPECT_TRUE(area.Contains(mine)) << screen << ": at " << Text(mine);
    EXPECT_FALSE(std::abs(mine.x - theirs.x) < 16 && std::abs(mine.y - theirs.y) < 16)
        << screen << ": at " << Text(mine) << ", on the other keypad's place " << Text(theirs);
    // Stacked under the other, a step of its title bar left of its buttons stays out from
    // under it, the bar's whole height; over it, of the other's.
    const int top = std::max(24, FrameExtentsOf(frame->GetHandle()).value_or(FrameExtents{}).top);
    const bool under = tavrlayout::StackPlace(frame->GetHandle()) < tavrlayout::StackPlace(other->GetHandle());
    const wxRect lower = under ? mine : theirs;
    const wxRect upper = under ? theirs : mine;
    const wxRect bar(lower.x, lower.y, lower.width - 64, top);
    const int free = std::max(upper.x - bar.x, bar.GetRight() - upper.GetRight());
    EXPECT_TRUE(!upper.Intersects(bar) || free >= 32)
        << screen << ": at " << Text(mine) << ", the other at " << Text(theirs) << " (" << tavrlayout::StackText()
        << ")";
    // It stands where it claims, the others' rule for stepping off it.
    EXPECT_EQ(PlaceCheck(), 0) << screen << ": the place check's faults are above";

    other->Destroy();
    frame->Destroy();
    Pump();
    wxGetApp().OnExit();
    relay.Stop();
    tavrtest::ResetStringTables();
}

}  // namespace
