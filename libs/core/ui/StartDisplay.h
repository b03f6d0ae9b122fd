// Whether a window program has a display to open its windows on, and what it says on its
// standard error when it has none: there is no window to show a box in, and the program's
// tables are not loaded yet. Only the C library and Xlib, so that a program linking no
// library of the system (the report viewer) compiles it in.
#pragma once

#include <string>
#include <string_view>

// The exit status of a window program that found no display.
constexpr int g_NoDisplayExit = 69;

// The refusal without a display, "" when there is one: `display` is the value of DISPLAY
// (null when unset), `reachable` whether the X server there answers, `wayland` whether a
// Wayland display is named. Texts 43910 (none named) and 43911 (not answering).
std::string NoDisplayText(const char* program, const char* display, bool reachable, bool wayland, bool english);

// The number of a display on this machine's own sockets (":N", ":N.S", "unix:N"), -1 for a
// display elsewhere or a value that names none.
int LocalDisplayNumber(const char* display);

// Whether `table`, text in the form of /proc/net/unix, lists a listening stream socket of
// X display `number` (the abstract "@/tmp/.X11-unix/XN" or the file "/tmp/.X11-unix/XN").
bool XSocketListening(std::string_view table, int number);

// The display of this process as it stands (DISPLAY, WAYLAND_DISPLAY, the X server). The
// connection that found the X server answering stays open while the probe lives: closed
// before the toolkit connects, it may be the server's last client, and a server that resets
// then (a bare Xvfb) turns the toolkit's connection away. Keep it until the program ends.
class CDisplayProbe
{
public:
    // How long a server whose socket listens but which turned the connection away is tried
    // again: a bare X server resets when its last client leaves (this program's own image
    // before a restart in place) and closes the connections it accepted meanwhile.
    static constexpr int s_ResetWaitMs = 5000;
    static constexpr int s_ResetStepMs = 100;

    CDisplayProbe();
    ~CDisplayProbe();
    CDisplayProbe(const CDisplayProbe&) = delete;
    CDisplayProbe& operator=(const CDisplayProbe&) = delete;

    // The refusal, "" when the program may start its windows; `argv0` names the program.
    std::string Refusal(const char* argv0, bool english) const;

private:
    const char* m_Display = nullptr;
    bool m_Wayland = false;
    void* m_Connection = nullptr;  // the X connection, while it is open
};

// True when an argument from the second on starts with "enu" (the programs' English).
bool ArgsEnglish(int argc, const char* const* argv);
