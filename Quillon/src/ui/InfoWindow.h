// The information window without a parent: the self-closing pop-up (ui/InfoMsg.h) in a
// frameless window of its own near the middle of the screen, at most 100 pixels off each
// way, kept above the other windows. The report program raises it when a request through
// the server fails. A box that opens while it is shown (the one that tells why the report
// was not made) is kept above too, over it (the watch of modal windows does that).
#pragma once

#include "text/DBString.h"

#include <wx/frame.h>

class InfoMsg;

class InfoWindow : public wxFrame
{
public:
    // Window thread only; the window destroys itself with its pop-up.
    InfoWindow(const wchar_t* text, bool alarm, int seconds);

    InfoMsg* Msg() const { return m_Msg; }
    // Where the window asked to stand (the screen's middle, shifted a little). The screen's
    // window places may put it a step off, where another program's window already stands.
    wxPoint AskedAt() const { return m_AskedAt; }

private:
    InfoMsg* m_Msg = nullptr;
    wxPoint m_AskedAt;
};

// From any thread: the window is made on the window thread; the caller does not wait. While
// a window with the same text and colour is on screen no other is opened: that one stays for
// its whole time from now.
void ShowInfoWindow(const DBString& text, bool alarm, int seconds);
