// The connect page (page 0 of the connect sheet): choose a server entry, give user name
// and password, connect. The connect runs once on a worker of the console's pool; while
// it runs the Connect button cancels it and the sheet's title spins. A second button adds
// an empty server entry and opens the server parameters page.
#pragma once

#include "ConnectRules.h"
#include "ConnectSeam.h"
#include "ZandorThreads.h"

#include "ui/PropertySheetPanel.h"

#include <wx/timer.h>

class CConnectEnv;
class CServerCFG;
class ConnectSheet;
class wxButton;
class wxComboBox;
class wxTextCtrl;
class COnOffPassWD;

class ConnectPanel : public PropertySheetPanel, public IConnectObserver
{
public:
    static constexpr int s_TimerId = 5999;

    ConnectPanel(wxWindow* parent, CConnectEnv& env);
    ~ConnectPanel() override;

    void Init();
    void SetActive() override;
    bool KillActive() override;

    // Enter and leave the connecting state.
    void SetDisable();
    void SetEnable();
    bool IsConnecting() const { return m_State.IsConnecting(); }
    ConnectPageState::typState State() const { return m_State.State(); }

    // The worker: runs the connect once and queues its result to the page.
    static bool ConnectProc(void* page);

    // IConnectObserver (any thread).
    void PostTitle(const DBString& text) override;
    void PostRefused() override;

    void OnPanelConnect(wxCommandEvent& event);
    void OnTitleConnect(wxCommandEvent& event);
    void OnConnect(wxCommandEvent& event);
    void OnProgressTimer(wxTimerEvent& event);
    void OnBnClickedConnect(wxCommandEvent& event);
    void OnCbnSelNameConnect(wxCommandEvent& event);
    void OnBnClickedAddServer(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    // The controls, for the sheet's tests.
    wxComboBox* UserBox() const { return m_UserBox; }
    wxTextCtrl* PasswordField() const { return m_PasswordField; }
    wxComboBox* EntryBox() const { return m_EntryBox; }
    wxButton* ConnectButton() const { return m_ConnectButton; }
    wxButton* AddServerButton() const { return m_AddButton; }
    CServerCFG* Server() const { return m_Server; }
    int ServerIndex() const { return m_Index; }
    int SpinnerCount() const { return m_Spinner; }

private:
    ConnectSheet* Sheet() const;
    void StartConnect();
    void CancelConnect();
    void MarkKey();
    void FillUsers();

    CConnectEnv& m_Env;
    wxString m_User;
    wxString m_Password;
    CServerCFG* m_Server = nullptr;
    int m_Index = -1;
    ConnectPageState m_State;
    int m_Spinner = 0;
    wxTimer m_Timer;
    Thread m_Worker;

    wxComboBox* m_UserBox = nullptr;
    wxTextCtrl* m_PasswordField = nullptr;
    COnOffPassWD* m_ShowPassword = nullptr;
    wxComboBox* m_EntryBox = nullptr;
    wxButton* m_ConnectButton = nullptr;
    wxButton* m_AddButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};
