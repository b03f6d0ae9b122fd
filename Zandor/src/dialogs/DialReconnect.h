// The lost-connection dialog: says why the link went, rings the bell until the dispatcher
// silences it, and counts down to the console's restart. Its rules live in CReconnectRules.
#pragma once

#include "dialogs/ReconnectRules.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <string>

class wxButton;
class wxTextCtrl;

class CDialReconnect : public wxDialog
{
public:
    static constexpr int s_TimerId = 6001;

    // Starts the bell and the countdown; the caller shows it modally.
    CDialReconnect(const wchar_t* text, wxWindow* parent, IReconnectHost& host);
    ~CDialReconnect() override;

    void OnBnClickedDisableBell(wxCommandEvent& event);
    void OnBnClickedReconnect(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxTextCtrl* Message = nullptr;
    wxButton* DisableBellButton = nullptr;
    wxButton* ConnectButton = nullptr;
    wxButton* CancelButton = nullptr;
    wxTimer Timer;
    CReconnectRules Rules;

private:
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // A restart or an end of the console that came back (a test's stand-in) ends the dialog.
    void End();

    std::wstring m_Base;  // the Connect caption as created
};
