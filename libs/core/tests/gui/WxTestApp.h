#pragma once
// The one wxApp of the core window tests. WxTestApp.cpp registers a global test
// environment that starts the toolkit (needs DISPLAY, e.g. an Xvfb server)
// before the first test and cleans it up after the last; tests just create
// their windows. Do not start another wxApp in this executable.

#include <wx/window.h>

namespace tavrtest {

// Runs pending window events (sizing, painting) for a moment.
void PumpEvents();

// Destroys a top-level window at the end of a scope.
class WindowGuard
{
public:
    explicit WindowGuard(wxWindow* w) : m_w(w) {}
    ~WindowGuard()
    {
        if (m_w)
            m_w->Destroy();
        PumpEvents();
    }
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;

private:
    wxWindow* m_w;
};

} // namespace tavrtest
