// The connection dialog of the V7 programmer: serial port, IP network, or the cloud
// service (by the unit's buttons or by its key), the unit's node, key and the device
// behind it. The last choice (not the key) is kept in the per-user settings under /Param.
// The rules of the dialog are in CConnectRules, which the tests use directly.
#pragma once

#include <netinet/in.h>

#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>

class IdrellanApp;
class wxChoice;
class wxComboBox;
class wxRadioButton;
class wxTextCtrl;
class wxButton;
class wxWindow;
class wxStaticText;

struct CConnectRules
{
    // The device list: each entry starts with its three-digit code.
    static std::vector<wxString> DeviceList();
    // The first entry that begins with the code padded to three digits; -1 when none.
    static int FindDevice(const std::vector<wxString>& list, const wxString& code);
    // Which controls a connection kind enables: port list, address and port, key, node.
    struct Enabled
    {
        bool port, addr, key, node;
    };
    static Enabled ForKind(int kind);
    // The check of Connect: 0 when good, else the text id of the refusal.
    static int Check(int kind, int codDev, int port, int node);
};

class CConnect : public wxDialog
{
public:
    // fixed: the connection comes from the command line; only the device may be chosen.
    explicit CConnect(bool fixed);
    // What the application takes once the dialog ended with OK: every field, or, with the
    // connection fixed by the command line, the device code alone (the command line's
    // address, port, node and key stay).
    void CopyTo(IdrellanApp& app) const;

    // The dialog's Connect (tests press it through this); true when the dialog ended.
    bool Connect();
    // The text of the refusal shown under the controls (empty when none).
    wxString Refusal() const;

    wxString m_PortName;
    in6_addr m_Addr{};
    int m_Port = 46000;
    wxString m_Key;
    int m_Node = 2;
    int m_TypConnect = 0;
    int m_CodDev = 0;

    wxComboBox* m_pPorts = nullptr;
    wxTextCtrl* m_pAddr = nullptr;
    wxTextCtrl* m_pPort = nullptr;
    wxTextCtrl* m_pKey = nullptr;
    wxWindow* m_pShowKey = nullptr;
    wxButton* m_pConnect = nullptr;
    wxRadioButton* m_pKind[4] = {};
    wxTextCtrl* m_pNode = nullptr;
    wxTextCtrl* m_pCodDev = nullptr;
    wxChoice* m_pDevices = nullptr;

private:
    // The values the dialog starts with (the settings', or the command line's), and its
    // groups of controls.
    void TakeRemembered();
    wxSizer* BuildMethodColumn();
    wxSizer* BuildUsbBox();
    wxSizer* BuildAddressBox();
    void OnInitDialog(wxInitDialogEvent& e);
    void SetEnable();
    void OnKind(int kind);
    void OnCbnSelchangeTypDev(wxCommandEvent& e);
    void OnEnChangeCodDev(wxCommandEvent& e);
    void OnCbnDropdownComPort(wxCommandEvent& e);
    void OnBnClickedConnect(wxCommandEvent& e);

    bool m_Fixed;
    std::vector<wxString> m_DevList;
    wxStaticText* m_pRefusal = nullptr;
    wxDECLARE_EVENT_TABLE();
};
