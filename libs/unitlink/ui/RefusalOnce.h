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

    // Test seam: runs once inside Run between the box and the end, as the box's own event
    // loop would run the window's handlers while the box is open.
    static void SetWhileOpenForTest(std::function<void()> whileOpen);

private:
    bool m_Begun = false;
};
