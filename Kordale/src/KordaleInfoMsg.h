// The monitor's self-closing message window: a message that a thread other than the window
// thread asked to show (a lift's link, the pool) is not a modal box that could pile up
// behind the display, but a small window over the main frame that closes itself.
#pragma once

#include "text/DBString.h"

#include <wx/dialog.h>
#include <wx/timer.h>

class wxStaticText;

class KordaleInfoMsg : public wxDialog
{
public:
    static constexpr int s_TimerId = 5999;
    // Seconds a message from another thread stays.
    static constexpr int s_BoxSeconds = 5;

    // Shown at once without blocking; `highlight` paints the text orange. It destroys
    // itself on its timer: after `seconds`, or ten minutes when `seconds` is 0.
    KordaleInfoMsg(wxWindow* parent, const DBString& text, bool highlight, int seconds);

    // The timer's period in milliseconds for `seconds`.
    static int PeriodMs(int seconds) { return seconds > 0 ? seconds * 1000 : 600000; }

    wxStaticText* Text() const { return m_Text; }
    const wxTimer& Timer() const { return m_Timer; }

private:
    void OnTimerAvtoClose(wxTimerEvent& event);

    wxTimer m_Timer;
    wxStaticText* m_Text = nullptr;
};
