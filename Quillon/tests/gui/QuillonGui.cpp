/*
 * Runs the program's application object inside a Google Test process and gives the suites helpers
 * to drive it. A global environment makes the temporary home, installs the application object and
 * starts the toolkit before the first test, then undoes this after the last one. The helpers in
 * qgui reach that one object through App(), so they work only between those two points. Nothing
 * here runs a main loop: events move when a test pumps them, directly or through Until, or opens a
 * modal dialog.
 */
#include "QuillonGui.h"

#include "QuillonLogs.h"

#include "support/GuiPump.h"
#include "support/TestHome.h"
#include "ui/WindowFit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <thread>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace {

class GuiQuillonApp : public QuillonApp
{
public:
    bool OnInit() override
    {
        const char* argv[] = {"Quillon"};
        StartUp(1, argv);
        // As the program's start (CAppStartUI::SetNames): windows fitted to the screen, and
        // every modal window kept above the one it opens over.
        InstallWindowFit();
        Lift::LoadIcon();
        wxInitAllImageHandlers();
        return true;
    }
};

char g_Arg0[] = "Quillon_gui_tests";
// wxEntryStart takes writable, null-terminated arguments, so they live in static arrays rather
// than in string literals.
char* g_Argv[] = {g_Arg0, nullptr};
tavrtest::ScopedHome* g_Home = nullptr;

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display (start Xvfb)";
        g_Home = new tavrtest::ScopedHome;
        tavrtest::WriteTestKeys(g_Home->Path());
        // Set before wxEntryStart, which would otherwise look for an application object of its own
        // to create.
        wxApp::SetInstance(new GuiQuillonApp);
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, g_Argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // A failed toolkit assertion becomes a test failure at its own file and line, instead of a
        // dialog that would wait for an answer.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion " << cond.utf8_string() << " in "
                                                  << func.utf8_string() << ": " << msg.utf8_string();
        });
        delete wxLog::SetActiveTarget(new wxLogStderr);
        // A failed ASSERT above returns from SetUp early, so this stays false and TearDown skips
        // the toolkit's cleanup.
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
            wxEntryCleanup();
        // The home goes last, after the toolkit and the application object that lived in it.
        delete g_Home;
        g_Home = nullptr;
    }

private:
    bool m_Started = false;
};

[[maybe_unused]] ::testing::Environment* const g_Env = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

namespace qgui {

QuillonApp& App()
{
    return *static_cast<QuillonApp*>(wxTheApp);
}

void PumpOnce()
{
    tavrtest::PumpWindowEvents(1);
}

void Pump()
{
    tavrtest::PumpWindowEvents();
}

// The condition is tested after each pump, about every 10 ms, and once more at the deadline. With
// ms = 0 nothing is pumped and the condition is simply read once.
bool Until(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        PumpOnce();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

bool ShotsWanted()
{
    const char* dir = std::getenv("QUILLON_SHOT_DIR");
    return dir != nullptr && *dir != 0;
}

bool Shot(wxWindow* w, const std::string& name)
{
    if (!ShotsWanted())
        return false;
    Until([&] { return w->IsShownOnScreen() && w->GetSize().GetWidth() > 1; }, 3000);
    // Ten rounds with 20 ms pauses give late layout and drawing at least 200 ms to settle.
    for (int i = 0; i < 10; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The window's widgets drawn offscreen, whatever the screen shows over them.
    GtkWidget* widget = w->GetHandle();
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    const std::string path = std::string(std::getenv("QUILLON_SHOT_DIR")) + "/" + name + ".png";
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

void WriteList(int port, const std::string& addresses)
{
    tavrtest::WriteFile(QuillonCore::GetPath(QuillonCore::pathConsoleEtc) + "ConnectionList.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ListServers>"
                        "<Server Name=\"Centre\" TypServer=\"4\" IPorDNS=\"" + addresses + "\" PortData=\"" +
                            std::to_string(port) + "\" User=\"oper\" ListUser=\"oper;\" LastConnect=\"1\" "
                            "PortKelvar=\"5009\"/></ListServers>",
                        0600);
}

std::string ErrorLogText()
{
    ErrorLogger& log = App().m_ErrorLog;
    const bool open = log.is_open();
    // Closing the log brings its lines into the files before they are read; it is reopened below
    // only if it was open.
    log.Close();
    std::string all;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(PathLogs() + "bad", ec))
        all += tavrtest::ReadFile(f.path().string());
    if (open)
        log.Open("C", "log");
    return all;
}

void CloseAll()
{
    for (wxWindow* w : wxTopLevelWindows)
        w->Destroy();
    // Destroy only queues a top-level window for deletion; pumping lets the deletion happen before
    // the session is ended.
    Pump();
    App().m_Cloud.Disconnect();
    App().m_Cloud.m_Closing = false;
    App().m_Cloud.Clear();
}

// The event bypasses the native widget, so the handler runs even when the button is disabled; a
// test that cares must check IsEnabled itself.
void Click(wxButton* b)
{
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    e.SetEventObject(b);
    b->ProcessWindowEvent(e);
}

}  // namespace qgui
