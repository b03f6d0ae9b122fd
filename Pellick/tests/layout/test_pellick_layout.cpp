// The keypad's window in the language of this run (one run per process), as the console
// starts it against the stand-in relay, for a unit of the usual kind and for one of kind 16
// (five keys relabelled), with and without shift: the window fits the screen, every text is
// whole, and every key's labels are drawn whole inside the key.
#include "PellickApp.h"
#include "PellickFrame.h"

#include "DeviceSilence.h"
#include "ToolGuiTest.h"
#include "UtilRelay.h"
#include "ui/KeypadWidgets.h"

#include "layout/LayoutCheck.h"
#include "support/TestHome.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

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
        std::vector<std::string> args{"Pellick", "-i15", "-v" + std::to_string(relay.Port())};
        if (english)
            args.insert(args.begin() + 1, "enu");
        ASSERT_TRUE(wxGetApp().Start(args));
        PellickFrame* frame = wxGetApp().Frame();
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
            model->SetSilent(true);
            frame->WatchSilence(std::chrono::steady_clock::now() +
                                std::chrono::milliseconds(devsilence::s_HorizonMs + 100));
            ASSERT_TRUE(frame->ShowsLost());
            PumpUntil([] { return false; }, std::chrono::milliseconds(200));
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

}  // namespace
