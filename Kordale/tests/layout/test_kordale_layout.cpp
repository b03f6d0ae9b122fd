// The lift monitor's window, as the console starts it for one lift, in the language of
// this run: it fits the screen and every text is whole.
#include "../KordaleAppTest.h"

#include "layout/LayoutCheck.h"

wxIMPLEMENT_APP_NO_MAIN(KordaleApp);

namespace {

[[maybe_unused]] const bool g_Toolkit = (tooltest::StartToolkit("Kordale"), true);

class KordaleLayout : public KordaleAppTest
{
protected:
    KordaleLayout() : KordaleAppTest("kordale_layout") {}
};

TEST_F(KordaleLayout, WindowFitsTheScreenWithEveryTextWhole)
{
    const std::vector<bool> languages = tavrlayout::Languages();
    ASSERT_EQ(languages.size(), 1u) << "one language per run: set TAVR_LAYOUT_LANG (CTest does)";
    const bool english = languages[0];
    std::vector<std::string> args = {"-d1002", "-v40123", "-lFirst"};
    if (english)
        args.insert(args.begin(), "enu");
    ASSERT_TRUE(Start(args));
    KordaleFrame* frame = App().Frame();
    ASSERT_NE(frame, nullptr);
    tooltest::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    const std::string shot = std::string("Kordale-frame") + (english ? "-enu" : "-rus");
    tavrlayout::LayoutShot(frame, shot);
    const std::vector<std::string> problems = tavrlayout::CheckShownWindows();
    EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                  << tavrlayout::Describe(problems);
}

}  // namespace
