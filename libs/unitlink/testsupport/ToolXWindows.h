// What a test sees of a child program's windows on the X display of DISPLAY: a child that
// shows its main window says so nowhere else, and a test that must act only once it is up
// waits for it here. A test program that uses this links X11.
#pragma once

#include <chrono>
#include <string>

namespace tooltest {

// Whether the process `pid` shows a top-level window whose title begins with `title`.
bool ShowsWindow(int pid, const std::string& title);
// Waits (at most `limit`) until it does; the result of the last look.
bool WaitForWindow(int pid, const std::string& title, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace tooltest
