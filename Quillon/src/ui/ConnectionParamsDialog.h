// Edits one server entry of the connection list: its name, the kind of dispatch server, the
// team, up to three addresses, the ports, the system key and how the database is reached.
// The entry is written only when the user confirms the save question and every check passes.
#pragma once

#include "ui/ConnectRules.h"

#include <wx/dialog.h>

class CServerCFG;
class wxCheckBox;
class wxComboBox;
class wxSpinCtrl;
class wxTextCtrl;
class wxButton;

class ConnectionParamsDialog : public wxDialog
{
public:
    ConnectionParamsDialog(CServerCFG* entry, bool editing, wxWindow* parent);
    ~ConnectionParamsDialog() override;

    virtual void OnParamChanged(wxCommandEvent& event);
    virtual void OnSyskeyParamChanged(wxCommandEvent& event);
    virtual void OnSaveBtnClicked(wxCommandEvent& event);

    void SetEnable();
    // Checks the transferred values and writes them into the entry; false after a message.
    bool SetConnectionParams() const;

    // The controls (the tests drive them).
    wxTextCtrl* m_Name = nullptr;
    wxComboBox* m_Kind = nullptr;
    wxTextCtrl* m_Team = nullptr;
    wxTextCtrl* m_Addr[3] = {};
    wxCheckBox* m_Add1 = nullptr;
    wxCheckBox* m_Add2 = nullptr;
    wxSpinCtrl* m_PortUDP = nullptr;
    wxSpinCtrl* m_PortTCP = nullptr;
    wxTextCtrl* m_SystemKey = nullptr;
    wxComboBox* m_Access = nullptr;
    wxTextCtrl* m_SQLServer = nullptr;
    wxTextCtrl* m_SQLUser = nullptr;
    wxTextCtrl* m_SQLPassword = nullptr;
    wxButton* m_Cancel = nullptr;
    wxButton* m_Save = nullptr;

    bool m_Changed = false;
    bool m_KeyChanged = false;

private:
    // The dialog's groups of controls and its events.
    wxSizer* BuildServerGrid();
    wxSizer* BuildDatabaseBox();
    wxSizer* BuildButtons();
    void BindEvents();
    CServerCFG* m_Entry;
    bool m_Editing;
    ParamsValues m_V;
    ParamsValues m_Shown;  // an existing entry as the controls first showed it
};
