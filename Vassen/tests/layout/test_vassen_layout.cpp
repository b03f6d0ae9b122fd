// The MECS keypad's window in the language of this run, as the console starts it against
// the stand-in relay with a station showing its display, with and without shift: the
// window fits the screen and every text is whole.
#include "VassenApp.h"
#include "VassenFrame.h"

#include "DeviceSilence.h"
#include "ToolGuiTest.h"
#include "UtilRelay.h"

#include "layout/LayoutCheck.h"
#include "support/TestHome.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

wxIMPLEMENT_APP_NO_MAIN(VassenApp);

using namespace tooltest;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Vassen"), true);

TEST(VassenLayout, WindowFitsTheScreenWithEveryTextWhole)
{
    for (const bool english : tavrlayout::Languages()) {
        const std::string lang = english ? "-enu" : "-rus";
        tavrtest::ScopedHome home;
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        TavrMessageBoxScript boxes;
        CUnitBusOptions o;
        o.mecsKeypad = true;
        auto model = std::make_shared<CUnitBusModel>(o);
        CUtilRelay relay{model};
        relay.Start();
        std::vector<std::string> args{"Vassen", "-i12", "-v" + std::to_string(relay.Port())};
        if (english)
            args.insert(args.begin() + 1, "enu");
        ASSERT_TRUE(wxGetApp().Start(args));
        VassenFrame* frame = wxGetApp().Frame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return frame->IsLinked() && model->Subscriptions() > 0; }));
        model->SetMecsDisplay("LIFT 1   FLOOR 5", "DOORS CLOSED");
        for (const bool shift : {false, true}) {
            if (shift)
                frame->Press(mecs::keyShift);
            PumpUntil([] { return false; }, std::chrono::milliseconds(200));
            const std::string shot = std::string("Vassen") + (shift ? "-shift" : "") + lang;
            EXPECT_EQ(tavrlayout::ShotAndCheck(frame, shot), "");
        }
        // The unit silent past the horizon: the line under the keys that names it is whole.
        // An answer sent just before the silence may come after the loss was shown, and is
        // heard: the loss is shown again while the picture settles.
        model->SetSilent(true);
        const auto keepLost = [&] {
            if (!frame->ShowsLost())
                frame->WatchSilence(std::chrono::steady_clock::now() +
                                    std::chrono::milliseconds(devsilence::s_HorizonMs + 100));
        };
        keepLost();
        ASSERT_TRUE(frame->ShowsLost());
        PumpUntil([&] {
            keepLost();
            return false;
        }, std::chrono::milliseconds(200));
        ASSERT_TRUE(frame->ShowsLost());
        EXPECT_EQ(tavrlayout::ShotAndCheck(frame, "Vassen-lost" + lang), "");
        frame->Destroy();
        Pump();
        wxGetApp().OnExit();
        relay.Stop();
        tavrtest::ResetStringTables();
    }
}

}  // namespace
