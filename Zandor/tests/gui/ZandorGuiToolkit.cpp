#include "ZandorGuiToolkit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

class GuiTestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

char g_Arg0[] = "Zandor_gui_tests";
char* g_Argv[] = {g_Arg0, nullptr};

class GuiToolkitEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display (start Xvfb)";
        wxApp::SetInstance(new GuiTestApp);
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, g_Argv)) << "the toolkit did not start";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion " << cond.utf8_string() << " in "
                                                  << func.utf8_string() << ": " << msg.utf8_string();
        });
        delete wxLog::SetActiveTarget(new wxLogStderr);
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
            wxEntryCleanup();
        m_Started = false;
    }

private:
    bool m_Started = false;
};

[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new GuiToolkitEnvironment);

}  // namespace

namespace zandorgui {

void PumpOnce()
{
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    {
        while (loop->Pending())
            loop->Dispatch();
    }
    else
        wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
}

void Pump()
{
    for (int i = 0; i < 5; ++i)
        PumpOnce();
}

bool Until(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void SaveShot(wxWindow* w, const char* dirVariable, const std::string& name)
{
    const char* dir = std::getenv(dirVariable);
    if (dir == nullptr || *dir == '\0')
        return;
    // A clean build has no picture folder until the first test writes one.
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    ASSERT_FALSE(made) << dir << ": " << made.message();
    // The window paints itself first; then the X server's picture of that window is taken.
    w->Raise();
    w->Refresh();
    w->Update();
    Until([] { return false; }, 400);
    GdkWindow* gw = gtk_widget_get_window(static_cast<GtkWidget*>(w->GetHandle()));
    if (gw == nullptr)
        return;
    const unsigned long xid = gdk_x11_window_get_xid(gdk_window_get_toplevel(gw));
    const std::string cmd = "import -window " + std::to_string(xid) + " '" + std::string(dir) + "/" + name + ".png'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

void ExpectInside(wxWindow* top, const std::string& what)
{
    const wxSize client = top->GetClientSize();
    std::function<void(wxWindow*, wxPoint)> walk = [&](wxWindow* w, wxPoint origin) {
        for (wxWindow* c : w->GetChildren())
        {
            if (!c->IsShown() || c->IsTopLevel())
                continue;
            const wxRect r(origin + c->GetPosition(), c->GetSize());
            EXPECT_GE(r.x, 0) << what;
            EXPECT_GE(r.y, 0) << what;
            EXPECT_LE(r.GetRight(), client.x) << what << ": " << c->GetLabel().utf8_string();
            EXPECT_LE(r.GetBottom(), client.y) << what << ": " << c->GetLabel().utf8_string();
        }
    };
    walk(top, wxPoint(0, 0));
}

void ExpectLabelsWhole(wxWindow* top, const std::string& what)
{
    std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
        for (wxWindow* c : w->GetChildren())
        {
            if (!c->IsShown() || c->IsTopLevel())
                continue;
            if (dynamic_cast<wxStaticText*>(c) != nullptr || dynamic_cast<wxCheckBox*>(c) != nullptr)
            {
                EXPECT_GE(c->GetSize().x, c->GetBestSize().x) << what << ": " << c->GetLabel().utf8_string();
            }
            walk(c);
        }
    };
    walk(top);
}

void PressEscape(wxWindow* window)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(window);
    window->ProcessWindowEvent(key);
}

}  // namespace zandorgui
