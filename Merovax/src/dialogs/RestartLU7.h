#pragma once
// Restarting one V7 device (a lift unit or a terminal device of one) through the
// configurator's V7 link and waiting for it to come back: the restart request goes out,
// then a poll every 2 seconds; the window closes by itself once the device answers a poll.
// All links of the unit busy, or the link lost, is said and the window goes back to idle.

#include "v7/IdentV7.h"
#include "v7/KeySys.h"
#include "v7/PackV7.h"

#include <memory>

#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;

// What the window does with one packet of the device.
struct CRestartRules
{
    enum Verdict
    {
        Drop,
        Busy,      // all links of the unit are busy
        Answered,  // the device answered a poll: it is back
    };
    // ticks: polls sent since the restart request.
    static Verdict Judge(const CPackV7& pack, const CIdentV7& device, int ticks);
    // The spinner character of a tick.
    static wxString Spinner(int ticks);
    // The two requests, 14 bytes each (ask kind 2 and ask kind 0, request bit set).
    static CPackV7 RestartRequest();
    static CPackV7 Poll();
};

class CRestartLU7 : public wxDialog
{
public:
    static constexpr int s_PollMs = 2000;

    CRestartLU7(CIdentV7 ident, CKeySys key, const wxString& title, wxWindow* parent);
    ~CRestartLU7() override;

    void Start();
    void Stop();
    void OnBnClickedSendRestartLu7(wxCommandEvent& event);
    void OnBnClickedCancelWaitRestoreLink(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnMngPack(wxCommandEvent& event);
    void OnNoLink(wxCommandEvent& event);

    wxButton* SendButton() const { return m_Send; }
    wxButton* CancelButton() const { return m_CancelWait; }
    int Ticks() const { return m_Ticks; }
    bool IsWaiting() const { return m_Timer != nullptr; }

private:
    void End();

    CIdentV7 m_Ident;
    CKeySys m_Key;
    wxButton* m_Send = nullptr;
    wxButton* m_CancelWait = nullptr;
    std::unique_ptr<wxTimer> m_Timer;
    int m_Ticks = -1;
};
