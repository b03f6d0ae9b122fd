// The server parameters page (page 1 of the connect sheet): every field of the server
// entry that the connect page made current. Only the fields the chosen server type uses
// are enabled; the input is checked and written back into the entry when the page is
// left. The file is written by the connect page before its next connect.
#pragma once

#include "ConnectRules.h"

#include "ui/PropertySheetPanel.h"

class CConnectEnv;
class CServerCFG;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxEditableListBox;
class wxTextCtrl;

class ParamConnectPanel : public PropertySheetPanel
{
public:
    ParamConnectPanel(wxWindow* parent, CConnectEnv& env);

    void Init();
    void SetActive() override;
    bool KillActive() override;
    // Checks the page and writes it into the entry; true when written.
    bool getContr();
    void AllowFields();

    void OnCbnSelTypServer(wxCommandEvent& event);
    void OnBnClickedDelServer(wxCommandEvent& event);

    CServerCFG* Server() const { return m_Server; }
    bool IsDeleting() const { return m_Delete.IsSet(); }

    // The controls, for the sheet's tests.
    wxTextCtrl* NameField() const { return m_Name; }
    wxButton* DeleteButton() const { return m_DelButton; }
    wxComboBox* TypeBox() const { return m_Type; }
    wxTextCtrl* TeamField() const { return m_Team; }
    wxEditableListBox* AddressList() const { return m_Addresses; }
    wxTextCtrl* PortServField() const { return m_PortServ; }
    wxTextCtrl* PortDataField() const { return m_PortData; }
    wxTextCtrl* PortLU7Field() const { return m_PortLU7; }
    wxTextCtrl* PortLU60Field() const { return m_PortLU60; }
    wxTextCtrl* UserField() const { return m_User; }
    wxTextCtrl* KeyField() const { return m_Key; }
    wxTextCtrl* CallsPendingField() const { return m_CallsPending; }

private:
    // The page's copy of the entry, bound to the controls.
    void FormToWindow(const ServerParamsForm& form);
    ServerParamsForm WindowToForm() const;

    CConnectEnv& m_Env;
    CServerCFG* m_Server = nullptr;
    ServerPageDeleteMark m_Delete;

    // Validator targets.
    wxString m_NameText, m_TeamText, m_UserText, m_KeyText, m_UrlText;
    int m_PortServValue = 0, m_PortDataValue = 0, m_PortLU7Value = 0, m_PortLU60Value = 0;
    int m_CallsPendingValue = 0;
    bool m_TestGroupValue = false, m_NewOnlyCallValue = false, m_MultiLineValue = false;
    bool m_ServiceValue = false;
    int m_TypServer = 0;

    wxTextCtrl* m_Name = nullptr;
    wxButton* m_DelButton = nullptr;
    wxComboBox* m_Type = nullptr;
    wxTextCtrl* m_Team = nullptr;
    wxEditableListBox* m_Addresses = nullptr;
    wxTextCtrl* m_PortServ = nullptr;
    wxTextCtrl* m_PortData = nullptr;
    wxTextCtrl* m_PortLU7 = nullptr;
    wxTextCtrl* m_PortLU60 = nullptr;
    wxTextCtrl* m_User = nullptr;
    wxTextCtrl* m_Key = nullptr;
    wxCheckBox* m_TestGroup = nullptr;
    wxCheckBox* m_NewOnlyCall = nullptr;
    wxCheckBox* m_MultiLine = nullptr;
    wxTextCtrl* m_CallsPending = nullptr;
    wxCheckBox* m_Service = nullptr;
    wxTextCtrl* m_Url = nullptr;
};
