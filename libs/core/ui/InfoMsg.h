// The self-closing information pop-up: a small borderless panel over a window with a
// text, a Close button and a timer that removes it. Several may be open at once, each near
// the frame's centre. The pop-up deletes itself; the frame takes any still open with it.
#pragma once

#include "ui/InfoMsgRules.h"
#include "text/DBString.h"

#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <atomic>
#include <functional>
#include <map>

class wxButton;
class InfoMsg;

class TextInfoMsg : public wxTextCtrl
{
public:
    TextInfoMsg(InfoMsg* owner, const wchar_t* text, const wxSize& size);

    // Takes every mouse event: a drag with any button held moves the whole pop-up.
    void OnMouseEvent(wxMouseEvent& event);

private:
    InfoMsg* m_Owner;
    InfoMsgRules::Drag m_Drag;
};

class InfoMsg : public wxWindow
{
public:
    static constexpr int s_TimerId = 6005;

    // A child of `parent` (the main frame), shown at once; red marks a failure. seconds 0
    // keeps it 600 s.
    InfoMsg(wxWindow* parent, const wchar_t* text, bool red, int seconds);
    ~InfoMsg() override;

    void OnBnClickedClose(wxCommandEvent& event);
    void OnTimerAvtoClose(wxTimerEvent& event);
    // Removes the pop-up after the current event (safe from its own handlers).
    void Dismiss();

    bool IsRed() const { return m_Red; }
    int Seconds() const { return m_Seconds; }
    // Whether it is on screen with this text and colour: the same notice again is not
    // opened over it.
    bool Says(const wxString& text, bool red) const;

    TextInfoMsg* Text = nullptr;
    wxButton* CloseButton = nullptr;
    wxTimer Timer;

private:
    // The height of the text area that shows `text` whole.
    int NeededTextHeight(const wxString& text) const;

    bool m_Red;
    int m_Seconds;
    bool m_Dismissed = false;
};

// The console's pop-ups: shows them over the window its parent function gives (none while
// that is null) and closes one early by the handle it returned. A pop-up with the text and
// colour of one still on screen replaces it. Callable from any thread; a call from
// another thread is carried out on the window thread.
class CInfoMsgHost : public wxEvtHandler
{
public:
    explicit CInfoMsgHost(std::function<wxWindow*()> parent) : m_Parent(std::move(parent)) {}

    int Show(const DBString& text, bool red, int seconds);
    void Close(int handle);

    // The pop-ups this host opened that are still on screen (window thread).
    std::vector<InfoMsg*> Open();

private:
    void Create(int handle, const DBString& text, bool red, int seconds);
    void DoClose(int handle);

    std::function<wxWindow*()> m_Parent;
    std::atomic<int> m_Next{0};
    std::map<int, wxWeakRef<InfoMsg>> m_Open;  // window thread only
};
