// The configurator's window in the language of this run (one run per process): every
// page, as its tab opens it, fits the screen and shows every text whole.
#include "gui/TessarineGui.h"
#include "layout/LayoutCheck.h"

#include <gtest/gtest.h>

#include <wx/bookctrl.h>

using namespace tessgui;

namespace {

TEST(TessarineLayout, EveryPageFitsTheScreenWithEveryTextWhole)
{
    const std::vector<bool> languages = tavrlayout::Languages();
    ASSERT_EQ(languages.size(), 1u) << "one language per run: set TAVR_LAYOUT_LANG (CTest does)";
    const bool english = languages[0];
    StartApp(english ? std::vector<std::string>{"enu"} : std::vector<std::string>{});
    TessarineFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    wxBookCtrlBase* book = frame->GetBookCtrl();
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
        SelectPage(book->GetPage(i));
        Pump();
        const std::string shot = "Tessarine-page" + std::to_string(i) + (english ? "-enu" : "-rus");
        tavrlayout::LayoutShot(frame, shot);
        const std::vector<std::string> problems = tavrlayout::CheckShownWindows();
        EXPECT_TRUE(problems.empty()) << shot << " ('" << book->GetPageText(i).utf8_string() << "') on "
                                      << tavrlayout::ScreenName() << ":\n"
                                      << tavrlayout::Describe(problems);
    }
    StopApp();
}

}  // namespace
