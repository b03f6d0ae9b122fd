// The real pointer and keyboard for the window tests on a screen of their own: xdotool asks
// the X server for the events a person's hand makes, and the server delivers them to the
// window under the pointer or with the focus, window manager and all. Only where no other
// test shares the display (the layout tests' private screens).
#pragma once

#include <memory>
#include <string>

#include <wx/defs.h>

class wxWindow;
class wxTimer;

namespace tavrlayout {

// One xdotool command ("key Tab", "type --delay 40 abc"); waits for it to end.
void Xdotool(const std::string& command);
// xdotool's arguments for a click of the first button at the point of the screen.
std::string ClickCommand(int x, int y);
// A click of the first button in the middle of the window (of a control).
void PressWithPointer(wxWindow* window);

// The desktop toolkit's message box that is on the screen now (the box over a window), or
// null; its text; a click in the middle of one of its buttons.
enum class typBoxButton
{
    ok,
    yes,
    no,
    cancel,
};
WXWidget ShownMessageBox();
std::string MessageBoxText(WXWidget box);
void PressMessageBoxButton(WXWidget box, typBoxButton button);

// A person at the screen who, once the next message box stands placed, reads it, takes its
// picture as `shot` and presses `button` with the pointer; looked for every 100 ms from
// construction on, by the window thread's event loop.
class CBoxAnswerer
{
public:
    CBoxAnswerer(std::string shot, typBoxButton button);
    ~CBoxAnswerer();
    CBoxAnswerer(const CBoxAnswerer&) = delete;
    CBoxAnswerer& operator=(const CBoxAnswerer&) = delete;

    bool Pressed() const { return m_Pressed; }
    // The text of the box it pressed.
    const std::string& Told() const { return m_Told; }

private:
    std::string m_Shot;
    typBoxButton m_Button;
    bool m_Pressed = false;
    std::string m_Told;
    std::unique_ptr<wxTimer> m_Timer;
};

}  // namespace tavrlayout
