#pragma once
// The settings pages that edit fields of the server's settings document in memory: the
// database, the network, the notifications, OPC UA, debugging and web access. Each loads
// itself from the document when shown (no change events), marks itself, the application's
// settings mark and the Save button on any edit, and when left checks and stores itself;
// a refused check keeps the administrator on the page. None sends anything itself.

#include "ui/PropertySheetPanel.h"

#include <wx/string.h>

// A page whose edits go into the settings document. Its mark stays from the first edit until
// it is shown again, so that every leaving stores it again; once the server has taken the
// settings the page holds nothing more to send.
class CSettingsPage : public PropertySheetPanel
{
public:
    using PropertySheetPanel::PropertySheetPanel;
    bool IsModify() const { return m_Modify; }
    // The server holds the settings as the page stored them.
    virtual void SettingsTaken() { m_Modify = false; }

protected:
    bool m_Modify = false;
};

class wxButton;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

// The server's database: host, login user and password; a note while the server is in its
// initial setup or cannot reach its database.
class PanelSQL : public CSettingsPage
{
public:
    explicit PanelSQL(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void OnEnChange(wxCommandEvent& event);

    wxTextCtrl* HostField() const { return m_HostField; }
    wxTextCtrl* UserField() const { return m_UserField; }
    wxTextCtrl* PasswordField() const { return m_PassField; }
    wxTextCtrl* NoteField() const { return m_NoteField; }

private:
    wxString m_Host;
    wxString m_User;
    wxString m_Password;
    wxString m_Note;
    wxTextCtrl* m_HostField = nullptr;
    wxTextCtrl* m_UserField = nullptr;
    wxTextCtrl* m_PassField = nullptr;
    wxTextCtrl* m_NoteField = nullptr;
};

// The server's own ports, its identifier in the unit protocol and the time-zone switch.
class PanelNET : public CSettingsPage
{
public:
    explicit PanelNET(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void OnEnChange(wxCommandEvent& event);
    void OnBnClickedNewIdent(wxCommandEvent& event);

    // The fields in the order of the rows: data, voice, bus network, SIP test, *Hubrik UDP,
    // *Hubrik TCP, identifier.
    wxTextCtrl* FieldAt(int row) const { return m_Fields[row]; }
    wxCheckBox* TimeBox() const { return m_TimeBox; }
    wxButton* NewIdentButton() const { return m_NewIdent; }

private:
    int m_UDPHubrik = 0;
    int m_TCPHubrik = 0;
    int m_UDPLU = 0;
    int m_UDPVoice = 0;
    int m_UDPDrv = 0;
    int m_UDPTestSIP = 0;
    int m_OwnIdent = 0;
    bool m_LocalTime = false;
    wxTextCtrl* m_Fields[7] = {};
    wxCheckBox* m_TimeBox = nullptr;
    wxButton* m_NewIdent = nullptr;
};

// Push, HTTP and chat-bot notifications, e-mail with its SMTP account, and the forwarding
// of unit calls to SIP phones.
class PanelAlert : public CSettingsPage
{
public:
    explicit PanelAlert(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void OnEnChange(wxCommandEvent& event);

    enum typBox
    {
        boxGCM,
        boxPOST,
        boxTelegram,
        boxEMail,
        boxSSL,
        boxSIP,
        totBox
    };
    enum typField
    {
        fieldSMTP,
        fieldPort,
        fieldName,
        fieldPassMail,
        fieldBox,
        fieldDomainSIP,
        fieldLoginSIP,
        fieldPassSIP,
        fieldDelay,
        totField
    };
    wxCheckBox* Box(int i) const { return m_Boxes[i]; }
    wxTextCtrl* Field(int i) const { return m_Fields[i]; }

private:
    bool EnableGCM = false;
    bool EnablePOST = false;
    bool EnableTelegram = false;
    bool EnableEMail = false;
    wxString SMTPSrv;
    bool UseSSL = false;
    wxString NameMail;
    wxString PassWDMail;
    wxString BoxMail;
    int PortMail = 0;
    bool EnableSIP = false;
    wxString DomainSIP;
    wxString LoginSIP;
    wxString PassWDSIP;
    int DelaySIP = 0;
    wxCheckBox* m_Boxes[totBox] = {};
    wxTextCtrl* m_Fields[totField] = {};
};

// The server's built-in OPC UA server.
class PanelOPC : public CSettingsPage
{
public:
    explicit PanelOPC(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void OnEnChange(wxCommandEvent& event);

    wxCheckBox* EnableBox() const { return m_EnableBox; }
    wxTextCtrl* NameField() const { return m_NameField; }
    wxTextCtrl* UrlField() const { return m_UrlField; }
    wxChoice* ModeList() const { return m_ModeList; }
    wxTextCtrl* PasswordField() const { return m_PassField; }

private:
    bool m_Enable = false;
    wxString m_Url;
    int m_Mode = 0;
    wxString m_Name;
    wxString m_Password;
    wxCheckBox* m_EnableBox = nullptr;
    wxTextCtrl* m_NameField = nullptr;
    wxTextCtrl* m_UrlField = nullptr;
    wxChoice* m_ModeList = nullptr;
    wxTextCtrl* m_PassField = nullptr;
};

// How much the server logs: one device's exchange, detailed logging, the database log
// level. The device field marks the log settings only, so Save can tell the server that
// just the logging changed.
class PanelDebug : public CSettingsPage
{
public:
    explicit PanelDebug(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void OnEnChange(wxCommandEvent& event);
    void OnEnChangeLog(wxCommandEvent& event);
    void OnCbnSelTypLogSQL(wxCommandEvent& event);
    // The logged device's own mark goes too.
    void SettingsTaken() override;

    wxTextCtrl* DeviceField() const { return m_DeviceField; }
    wxCheckBox* DetailBox() const { return m_DetailBox; }
    wxChoice* LevelList() const { return m_LevelList; }

private:
    int m_LogForLU = 0;
    bool m_DetailLog = false;
    int m_TypLogSQL = 0;
    bool m_ModifyLog = false;
    wxTextCtrl* m_DeviceField = nullptr;
    wxCheckBox* m_DetailBox = nullptr;
    wxChoice* m_LevelList = nullptr;
};

// Web access to the server. No window of the configurator shows this page; it is built
// like the others for a dialog that adds it.
class PanelWEB : public CSettingsPage
{
public:
    explicit PanelWEB(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    // Marks the page only: the settings mark is set when the page stores.
    void OnEnChange(wxCommandEvent& event);

    wxCheckBox* UseBox() const { return m_UseBox; }
    wxCheckBox* UnprotectedBox() const { return m_UnprotectedBox; }
    wxTextCtrl* HttpField() const { return m_HttpField; }
    wxTextCtrl* HttpsField() const { return m_HttpsField; }

private:
    bool UseHTTP = false;
    bool EnableUnprotected = false;
    int PortHTTP = 0;
    int PortHTTPS = 0;
    wxCheckBox* m_UseBox = nullptr;
    wxCheckBox* m_UnprotectedBox = nullptr;
    wxTextCtrl* m_HttpField = nullptr;
    wxTextCtrl* m_HttpsField = nullptr;
};
