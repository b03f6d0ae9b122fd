// The loader's first window: the operator names the dispatch server by address and the port
// of its configuration interface; the dialog fetches the server's four documents on a worker
// thread, takes the server over, records it in the history and opens the main frame.
#pragma once

#include <wx/config.h>
#include <wx/dialog.h>

#include <netinet/in.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class wxButton;
class wxComboBox;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

// The connection history in the settings store: newest first, at most five servers.
namespace history {
constexpr const char* s_Group = "/ConnectionHistory/Server";
constexpr int s_Max = 5;
// The entries with their ports, in store order (empty entries left out).
std::vector<std::pair<wxString, wxString>> Load(wxConfigBase& config);
// The address at the head with its port; an equal entry (exactly equal) is dropped.
void Save(wxConfigBase& config, const wxString& address, int port);
}  // namespace history

class ConnectionDialog : public wxDialog
{
public:
    ConnectionDialog();
    ~ConnectionDialog() override;

    std::optional<in6_addr> ValidateIP() const;
    void ConnectWithServer(wxCommandEvent& event);
    void LoadConnectionHistory() const;
    void SaveConnectionHistory(const wxString& address, int port) const;

    // Controls the tests drive.
    wxPanel* pageStart = nullptr;
    wxPanel* pageServer = nullptr;
    wxButton* btnServer = nullptr;
    wxButton* btnBack = nullptr;
    wxButton* btnConnect = nullptr;
    wxButton* btnClose = nullptr;
    wxComboBox* cmbAddress = nullptr;
    wxTextCtrl* txtPort = nullptr;
    wxStaticText* txtError = nullptr;  // why the last attempt failed

private:
    // The title strip and the two pages.
    wxWindow* BuildHeader();
    wxWindow* BuildStartPage();
    wxWindow* BuildServerPage();
    void ShowPage(bool server);
    void ShowError(const wxString& text);
    void Success();

    in6_addr m_Addr{};
    int m_Port = 40080;
    // Cleared when the dialog goes: a finishing attempt then reports to nobody.
    std::shared_ptr<std::atomic<bool>> m_Alive;
};
