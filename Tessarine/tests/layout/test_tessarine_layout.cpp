// The configurator's window in the language of this run (one run per process): every
// page, as its tab opens it, fits the screen and shows every text whole.
#include "gui/TessarineGui.h"
#include "pages/Connect.h"
#include "layout/LayoutCheck.h"
#include "layout/RealInput.h"
#include "port/PortV7.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include <chrono>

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

    // "By USB port" with no device plugged in, Connect pressed with the pointer: the box says
    // that the serial folder holds no port, and names it; its OK, pressed with the pointer
    // too, closes it.
    SelectPage(book->GetPage(0));
    CConnect* connect = frame->m_PageConnect;
    connect->m_Radio[0]->SetValue(true);
    wxCommandEvent usb(wxEVT_RADIOBUTTON, connect->m_Radio[0]->GetId());
    connect->m_Radio[0]->GetEventHandler()->ProcessEvent(usb);
    Pump();
    ASSERT_TRUE(tavrlayout::AwaitPlaced(frame));
    tavrlayout::CBoxAnswerer person(std::string("Tessarine-no-usb-port") + (english ? "-enu" : "-rus"),
                                    tavrlayout::typBoxButton::ok);
    tavrlayout::PressWithPointer(connect->m_BtnConnect);
    EXPECT_TRUE(WaitFor([&] { return person.Pressed() && tavrlayout::ShownMessageBox() == nullptr; }));
    wxString expected = wxString::Format(_W_(43972), wxString::FromUTF8(CPortV7::SerialDir()));
    wxString shown = wxString::FromUTF8(person.Told());
    shown.Replace("\n", " ");
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(connect->m_BtnConnect->IsEnabled());
    StopApp();
}

}  // namespace
