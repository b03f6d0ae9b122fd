// The dialog the report program starts with: pick a connection of the list shared with the
// console, type a user name and a password, connect. New, Update and Delete edit the list
// through the parameters dialog. Connecting runs on a worker (one attempt per server
// address until one succeeds); its end comes back as a CONNECTION_END event, and on success
// the dialog opens the main window and ends with OK. While an attempt runs the dialog
// cannot be closed: the worker reports to it.
#pragma once

#include "base/PoolProc.h"
#include "text/DBString.h"
#include "ui/ConnectRules.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>

class CServerCFG;
class wxButton;
class wxComboBox;
class wxGauge;
class wxTextCtrl;

wxDECLARE_EVENT(CONNECTION_END, wxCommandEvent);
// A title of the running attempt, from the worker.
wxDECLARE_EVENT(CONNECTION_TITLE, wxCommandEvent);

class MainFrame;

class ConnectionDialog : public wxDialog
{
public:
    static constexpr int s_TimerId = 12345;
    static constexpr int s_TickMs = 500;

    ConnectionDialog();
    ~ConnectionDialog() override;

    virtual void OnConnectingEnd(wxCommandEvent& event);
    virtual void OnInitDialog(wxInitDialogEvent& event);
    virtual void OnConnectBtnClicked(wxCommandEvent& event);
    virtual void OnNewConnectBtnClicked(wxCommandEvent& event);
    virtual void OnUpdConnectBtnClicked(wxCommandEvent& event);
    virtual void OnDelConnectBtnClicked(wxCommandEvent& event);
    virtual void OnConnectionSelectionChanged(wxCommandEvent& event);
    void OnTimerTick(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);

    CServerCFG* FindName(const wxString& name) const;
    void ClearDefault() const;
    void SetConnectionParams();
    void SetList();
    static bool ConnectionFunc(void* dialog);

    bool IsConnecting() const { return m_Connecting; }
    // The main window made by a successful connect (the application takes it over).
    MainFrame* Frame() const { return m_Frame; }
    // The time a whole connect may take (tests shorten it).
    void SetConnectLimit(int ms) { m_Bound = ConnectRules::ConnectBound(ms); }

    // Controls and values (the tests drive them).
    wxComboBox* m_UserField = nullptr;
    wxTextCtrl* m_PasswordField = nullptr;
    wxButton* m_Connect = nullptr;
    wxGauge* m_Progress = nullptr;
    wxComboBox* m_List = nullptr;
    wxButton* m_New = nullptr;
    wxButton* m_Update = nullptr;
    wxButton* m_Delete = nullptr;
    wxString m_User;
    wxString m_Password;
    wxString m_ConnectionName;
    int m_Tick = 0;

private:
    void OnTitle(wxCommandEvent& event);
    void Choosing();
    // Shows the step the connect waits on now in the title.
    void ShowStep();

    wxTimer m_Timer;
    std::unique_ptr<Thread> m_Worker;
    DBString m_LogPrefix;
    CServerCFG* m_Entry = nullptr;
    // The worker's own copies, taken when the attempt starts.
    DBString m_JobUser, m_JobPassword, m_JobName;
    bool m_Connecting = false;
    MainFrame* m_Frame = nullptr;
    ConnectRules::ConnectBound m_Bound;
    wxString m_AttemptTitle;
    int m_ShownStep = -1;
    int m_ExpiredStep = 0;
};
