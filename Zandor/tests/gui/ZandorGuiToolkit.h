// The toolkit for every window test of this program: it is started once per process, before
// the first test, by a test environment (ZandorGuiToolkit.cpp) and cleaned up after the
// last one; toolkit assertions fail the running test and toolkit log lines go to stderr.
// Suites only pump its events.
#pragma once

#include <functional>
#include <string>

class wxWindow;

namespace zandorgui {

// Runs the pending events, the event loop's queue and one idle pass of the window thread.
void PumpOnce();

// A few rounds of PumpOnce: enough for a shown window to lay itself out and paint.
void Pump();

// Pumps until `done` holds or `ms` milliseconds have passed; whether it held.
bool Until(const std::function<bool()>& done, int ms);

// With the environment variable `dirVariable` naming a folder, the X server's picture of the
// window's top-level window is written there as `name`.png, after the window has painted.
void SaveShot(wxWindow* window, const char* dirVariable, const std::string& name);

// Every shown control of the window lies inside its client area (`what` names the window in
// the failures).
void ExpectInside(wxWindow* top, const std::string& what);

// No shown label or check box below the window is narrower than its text.
void ExpectLabelsWhole(wxWindow* top, const std::string& what);

// Escape pressed in `window`, as its top-level window's key hook sees it.
void PressEscape(wxWindow* window);

}  // namespace zandorgui
