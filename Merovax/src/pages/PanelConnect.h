#pragma once
// The connect page: the only page before a connection. The administrator chooses the
// server (host, port, TLS) and presses Connect: the choice is stored, the server resolved,
// its settings, structure and unit documents fetched into the application, the V7 link
// prepared, and the main dialog told that it may add its pages. A second button opens the
// maker's support forum in the desktop's browser.

#include "ui/PropertySheetPanel.h"

#include <netinet/in.h>

#include <thread>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxTextCtrl;

// The recent hosts kept in the settings store as one text joined by ";".
class CRecentHosts
{
public:
    // Every piece before a ";" (empty ones included), and the rest when not empty.
    static wxArrayString Parse(const wxString& stored);
    // The host first, then every recent host that differs from it, joined by ";".
    static wxString Join(const wxString& host, const wxArrayString& recent);
};

class PanelConnect : public PropertySheetPanel
{
public:
    // Reads the stored fields of "/Param".
    explicit PanelConnect(wxWindow* parent);
    // A reading of the structure left after a Cancel ends first.
    ~PanelConnect() override;
    void Init();
    void SetActive() override {}
    bool KillActive() override { return true; }

    void OnBnClickedConnect(wxCommandEvent& event);
    void OnBnClickedAboutTavrserver(wxCommandEvent& event);

    // Resolves the server for datagrams: the first address, IPv4 held mapped. Throws
    // ErrorXML "getaddrinfo(<host>:<port>)..." on failure.
    static in6_addr Resolve(const std::string& host, const std::string& port);

    wxComboBox* HostBox() const { return m_HostBox; }
    wxTextCtrl* PortField() const { return m_PortField; }
    wxCheckBox* SslBox() const { return m_SslBox; }
    wxButton* ConnectButton() const { return m_Connect; }
    wxButton* MoreButton() const { return m_More; }
    const wxArrayString& Recent() const { return m_Recent; }

private:
    void EnableControls(bool enable);
    // Steps of a connection after the fields are taken; ErrorXML on failure.
    void Connect();

    wxArrayString m_Recent;
    wxString m_Host = "localhost";
    int m_Port = 40080;
    bool m_UseSSL = false;
    // The command line asked for TLS (-s): the box cannot be cleared.
    bool m_SslRequired = false;
    std::thread m_Loader;  // reads the server's structure
    wxComboBox* m_HostBox = nullptr;
    wxTextCtrl* m_PortField = nullptr;
    wxCheckBox* m_SslBox = nullptr;
    wxButton* m_Connect = nullptr;
    wxButton* m_More = nullptr;
};
