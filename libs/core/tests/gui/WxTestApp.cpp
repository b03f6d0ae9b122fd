#include "gui/WxTestApp.h"

#include "support/GuiPump.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include "ui/MessageBox.h"

namespace {

class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

class WxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display (start Xvfb)";
        wxApp::SetInstance(new TestApp);
        static char name[] = "core_gui_tests";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "the toolkit did not start";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // Nothing may open a modal window and wait for a person: toolkit
        // assertions fail the test, log messages go to stderr, and message
        // boxes that no test scripted are answered as if closed.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE_AT(file.utf8_str(), line)
                << "toolkit assertion " << cond.utf8_string() << " in " << func.utf8_string() << ": "
                << msg.utf8_string();
        });
        delete wxLog::SetActiveTarget(new wxLogStderr);
        m_boxes = std::make_unique<TavrMessageBoxScript>();
        // Programs read numbers with the C conventions.
        std::setlocale(LC_NUMERIC, "C");
        m_started = true;
    }
    void TearDown() override
    {
        if (!m_started)
            return;
        tavrtest::PumpEvents();
        m_boxes.reset();
        wxTheApp->OnExit();
        wxEntryCleanup();
    }

private:
    bool m_started = false;
    std::unique_ptr<TavrMessageBoxScript> m_boxes;
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

} // namespace

namespace tavrtest {

void PumpEvents()
{
    if (wxTheApp)
        PumpWindowEvents();
}

} // namespace tavrtest
