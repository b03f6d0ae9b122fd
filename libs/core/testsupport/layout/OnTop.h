// What the user sees of the stacking of a program's windows, and the user's pointer: the
// window tests find each box, progress box and question above the window it belongs to, by
// the X server's account (a window manager stacks frames, not the toolkit), and press its
// buttons with a real click through the X server, where a window stacked over it would
// take the click instead.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <wx/defs.h>
#include <wx/gdicmn.h>

class wxWindow;

namespace tavrlayout {

// Handles the toolkit's events (inside the event loop that runs, if any) until `done`
// holds; false when `limit` passed first.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Where the top-level window of the toolkit's widget `window` stands among the screen's
// shown windows, the bottom one 0 (by its window manager's frame when it has one); -1 while
// it is not shown.
int StackPlace(WXWidget window);

// True when the window is shown on the screen and no shown window stands above it.
bool OnTop(WXWidget window);

// Waits, handling events, until the window is placed on the screen (framed under a window
// manager) and stands on top of every other shown window, then for two more rounds through
// the window manager, and is on top still. False after `limit`; `why` then tells the
// stacking seen last.
bool AwaitOnTop(WXWidget window, std::string* why = nullptr, std::chrono::milliseconds limit = std::chrono::seconds(10));

// The names of the screen's shown windows, bottom first (for failure messages).
std::string StackText();

// A press and release of the pointer's first button at `at` (screen coordinates) through
// the X server, as a person clicks (xdotool). It runs beside the caller, which handles the
// toolkit's events meanwhile (PumpUntil); the future is true once the click was made.
std::future<bool> ClickOnScreen(const wxPoint& at);

// The middle of a shown control, in screen coordinates.
wxPoint MiddleOnScreen(const wxWindow* control);

// Another program's window that holds the focus while this lives, as the report program's
// window does when it starts the viewer: a window manager treats what the program under test
// maps then as the windows of a program the user is not working in (it stacks a window mapped
// late over one mapped before it, though that one stands over it). On a screen with a window
// manager only (scripts/xvfb-screen --wm); nothing on a bare one, where no program takes the
// focus from another.
class OtherProgramWithFocus
{
public:
    OtherProgramWithFocus();
    ~OtherProgramWithFocus();
    OtherProgramWithFocus(const OtherProgramWithFocus&) = delete;
    OtherProgramWithFocus& operator=(const OtherProgramWithFocus&) = delete;
    // Its window was shown and took the focus (false on a bare screen).
    bool Holds() const { return m_Holds; }

private:
    int m_Pid = -1;
    bool m_Holds = false;
};

// A person at the screen who answers the program's message boxes (the toolkit's) one after
// the other as they open: waits until the next box stands on top of every window (placed,
// framed under a window manager, and on top over two rounds through it), then clicks the
// button of its answer with the pointer, and waits for the box to go. It acts on the
// toolkit's main loop (a timer), so the boxes' own loops run meanwhile. A box that does not
// come on top, or stays after the click, is told in what the person met and answered
// without the pointer after `patience`, so that the test goes on to its checks.
class BoxAnswers
{
public:
    struct Step
    {
        std::string text;  // a part of the box's text
        int response;      // the button clicked: GTK_RESPONSE_OK, _YES, _NO, _CANCEL
        // When given, run once the box is on top instead of the click: the person leaves the
        // box open (something else comes over it) and goes on to the next step.
        std::function<void()> instead = {};
    };
    struct Met
    {
        std::string text;
        bool onTop = false;   // it stood on top of every window
        bool clicked = false; // the pointer's click on its button answered it (or `instead` ran)
        std::string owner;    // the title of the window it stands over (its transient-for)
        std::string stack;    // the stacking when it was not on top
    };

    explicit BoxAnswers(std::vector<Step> steps, std::chrono::milliseconds patience = std::chrono::seconds(10));
    ~BoxAnswers();
    BoxAnswers(const BoxAnswers&) = delete;
    BoxAnswers& operator=(const BoxAnswers&) = delete;

    // Every step answered (by the pointer or not).
    bool Done() const;
    const std::vector<Met>& Seen() const { return m_Met; }
    // One line for a failure message: what was met of each step.
    std::string Describe() const;

private:
    struct State;
    State* m_State;
    std::vector<Met> m_Met;
};

}  // namespace tavrlayout
