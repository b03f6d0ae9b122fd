// A refusal a tool's window shows before it goes ("not supported", "not ready", the unit
// busy): shown once. A modal box runs the window's event handlers while it is open, so a
// second report of the same refusal (the unit answers again, a timer ticks) would otherwise
// open a second box over the first and end the window twice.
#pragma once

#include <functional>

class CRefusalOnce
{
public:
    // Runs `box` (which shows the refusal) and then `end` (which ends the window) unless a
    // refusal has begun already; false then, and nothing happens.
    bool Run(const std::function<void()>& box, const std::function<void()>& end);
    bool Begun() const { return m_Begun; }
    // Whether the refusal's box is open now (its end not yet run).
    bool Open() const { return m_Open; }

    // The window asked to end (its Destroy); `cause` when the link's end says why (the relay
    // closed the link or was given up). Before any refusal a cause is refused: `refuse` shows
    // it, and the refusal's end ends the window. While the refusal's box is open, the cause is
    // only written, by `log`, at once, and the end waits for the person's answer: the box's
    // own end ends the window (a window destroyed inside its box's loop takes the box from
    // under its caller, and a second box would say again what the first already ended).
    // True when the window is to go now.
    bool MayEnd(bool cause, const std::function<void()>& refuse, const std::function<void()>& log);

    // Test seam: runs once inside Run between the box and the end, as the box's own event
    // loop would run the window's handlers while the box is open.
    static void SetWhileOpenForTest(std::function<void()> whileOpen);

private:
    bool m_Begun = false;
    bool m_Open = false;
};
