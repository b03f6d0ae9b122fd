// The dump tool's window in both languages, as its users start it: by hand on a serial
// port, and by the server configurator for a unit of its list (detected on the stand-in
// unit). On each page it fits the screen, and every text is whole.
#include "HolliskApp.h"
#include "MainFrame.h"

#include "LiftUnit.h"
#include "layout/LayoutCheck.h"
#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/notebook.h>

#include <cstdlib>

// Defines wxGetApp() for HolliskApp but no main(), which is left to the test runner; the test
// calls OnInit() and OnExit() by hand.
wxIMPLEMENT_APP_NO_MAIN(HolliskApp);

namespace {

// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new tooltest::ToolkitEnv);

class HolliskLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        const std::string serial = m_Home.Path() + "/serial";
        ::setenv("TAVR_SERIAL_DIR", serial.c_str(), 1);
        // An empty file is enough, because the port list goes by the names in the directory.
        tavrtest::WriteFile(serial + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "");
        CLiftUnitOptions o;
        // Must stay equal to the -g77 that the network run passes.
        o.node = 77;
        m_Unit = std::make_unique<CLiftUnit>(o);
        m_Unit->Start();
    }
    void TearDown() override
    {
        m_Unit->Stop();
        ::unsetenv("TAVR_SERIAL_DIR");
    }

    // Every page of the window, checked and pictured.
    void CheckPages(MainFrame* frame, const std::string& name)
    {
        // A failed page does not stop the loop, so the remaining pages are still checked. Pictures
        // count from 1, so page index 0 becomes "-page1".
        for (size_t page = 0; page < frame->Notebook()->GetPageCount(); ++page) {
            frame->Notebook()->SetSelection(page);
            tooltest::PumpFor(150);
            const std::string shot = name + "-page" + std::to_string(page + 1);
            EXPECT_EQ(tavrlayout::ShotAndCheck(frame, shot), "");
        }
    }

    tavrtest::ScopedHome m_Home;
    std::unique_ptr<CLiftUnit> m_Unit;
    TavrMessageBoxScript m_Boxes;
    tooltest::CommandLine m_Args;
};

TEST_F(HolliskLayout, WindowFitsTheScreenWithEveryTextWhole)
{
    for (const bool english : tavrlayout::Languages()) {
        const std::string lang = english ? "-enu" : "-rus";
        for (const bool network : {false, true}) {
            std::vector<std::string> args = {"Hollisk"};
            if (network) {
                args.push_back("-g77");
                args.push_back("-e::1");
                // The port is known once the unit has started, so it is asked for here and not
                // written as a constant.
                args.push_back("-h" + std::to_string(m_Unit->Port()));
            }
            if (english)
                args.push_back("enu");
            m_Args.Set(wxGetApp(), args);
            ASSERT_TRUE(wxGetApp().OnInit());
            MainFrame* frame = wxGetApp().m_Frame;
            ASSERT_NE(frame, nullptr);
            if (network) {
                // Detection may still change the window, so the pages wait for its end. A failure
                // here does not return, which lets the frame below still be destroyed.
                EXPECT_TRUE(tooltest::PumpUntil([&] { return !frame->Controller().IsDetecting(); }));
            }
            tooltest::PumpFor(200);
            CheckPages(frame, std::string("Hollisk-") + (network ? "network" : "serial") + lang);
            frame->Destroy();
            // Destroy() on a top-level window defers the deletion to the event loop. Without this
            // pumping the next OnInit() could meet the old frame.
            tooltest::PumpUntil([] { return wxGetApp().m_Frame == nullptr; }, 2000);
            tooltest::PumpFor(100);
            wxGetApp().OnExit();
            // The next round may be in the other language and must load its own rows.
            tavrtest::ResetStringTables();
        }
    }
}

}  // namespace
