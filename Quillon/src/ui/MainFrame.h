// The report program's one main window: the "Reports" menu, from which each report opens
// as a modal dialog, and the keep-alive of the link to the server. Closing it ends the
// session and, being the only top-level window, the program.
#pragma once

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <ctime>

// The keep-alive's decision on one tick, without a window.
struct KeepAlive
{
    enum Action
    {
        actNone,   // nothing to send
        actSend,   // one empty message
        actDrop,   // the link is lost: TAVR_CLR_CONNECT
    };
    // lost: packets the send window gave up since the server last answered; quiet: seconds
    // since the last datagram went out.
    static Action Decide(int lost, long long quiet);
};

class MainFrame : public wxFrame
{
public:
    static constexpr int s_TickMs = 20000;
    static constexpr int s_FirstReport = 1000;
    static constexpr int s_LastReport = 1010;

    explicit MainFrame(const wxString& title);
    ~MainFrame() override;

    void StartKeepAlive();
    void StopKeepAlive();
    void Shutdown();

    void OnOpenDialog(wxCommandEvent& event);
    // The report dialog of a menu item (1000 to 1010), made for one modal run; null for
    // another id. Tests make their own.
    virtual wxDialog* MakeDialog(int id);
    void OnLink(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);

    wxTimer& Timer() { return m_Timer; }
    bool IsShutDown() const { return m_ShutDown; }

private:
    wxTimer m_Timer;
    bool m_ShutDown = false;
};
