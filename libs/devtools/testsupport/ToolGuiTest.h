// Window tests of the service tools: the toolkit started once per test program (the
// program's own application object, registered with wxIMPLEMENT_APP_NO_MAIN by the test),
// an event pump, a bounded wait that pumps, a screenshot of a window, and a command line
// handed to the application object as the process would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/toplevel.h>

namespace tooltest {

class ToolkitEnv : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display";
        static char arg0[] = "tool";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv));
    }
    void TearDown() override { wxEntryCleanup(); }
};

inline void Pump()
{
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        while (loop->Pending())
            loop->Dispatch();
    else
        wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
}

template <class F> bool PumpUntil(F done, int ms = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        Pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// Saves what the screen shows of the window (PNG) under the build folder.
inline void Screenshot(wxTopLevelWindow* w, const std::string& name)
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    std::filesystem::create_directories(std::string(TAVR_BINARY_DIR) + "/screenshots");
    w->Raise();
    PumpFor(300);
    const wxRect r = w->GetScreenRect();
    const std::string file = std::string(TAVR_BINARY_DIR) + "/screenshots/" + name + ".png";
    // The X server's own picture of the screen when ImageMagick is there; the toolkit's
    // copy of the screen otherwise.
    const std::string cmd = "import -window root -crop " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                            "+" + std::to_string(r.x) + "+" + std::to_string(r.y) + " '" + file + "' 2>/dev/null";
    if (std::system(cmd.c_str()) == 0)
        return;
    wxScreenDC screen;
    wxBitmap shot(r.width, r.height);
    wxMemoryDC mem(shot);
    mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    mem.SelectObject(wxNullBitmap);
    shot.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG);
}

// The program's arguments, kept alive while the application object reads them.
class CommandLine
{
public:
    void Set(wxApp& app, std::vector<std::string> args)
    {
        m_Args = std::move(args);
        m_Ptrs.clear();
        for (auto& a : m_Args)
            m_Ptrs.push_back(a.data());
        m_Ptrs.push_back(nullptr);
        app.argv.Init(static_cast<int>(m_Args.size()), m_Ptrs.data());
        app.argc = static_cast<int>(m_Args.size());
    }

private:
    std::vector<std::string> m_Args;
    std::vector<char*> m_Ptrs;
};

}  // namespace tooltest
