#include "ConnectionDialog.h"

#include "FileDownloader.h"
#include "LoaderSteps.h"
#include "MainFrame.h"
#include "OvrellApp.h"
#include "OvrellArt.h"
#include "OvrellCore.h"
#include "OvrellRes.h"

#include "text/NumberText.h"
#include "ui/CustomHeader.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

namespace {

const wxColour kBack(246, 246, 246);
const wxColour kAccent(72, 111, 239);

wxFont Inter(int points, bool bold) { return wxFont(wxFontInfo(points).FaceName("Inter").Bold(bold)); }

wxButton* Filled(wxWindow* parent, const wxString& label, const wxSize& size, const wxFont& font,
                 const wxColour& back)
{
    auto* b = new wxButton(parent, wxID_ANY, label, wxDefaultPosition, size, wxBORDER_NONE);
    b->SetFont(font);
    b->SetForegroundColour(*wxWHITE);
    b->SetBackgroundColour(back);
    return b;
}

}  // namespace

namespace history {

std::vector<std::pair<wxString, wxString>> Load(wxConfigBase& config)
{
    std::vector<std::pair<wxString, wxString>> out;
    const long count = config.ReadLong(wxString::Format("%s/count", s_Group), 0);
    for (long i = 0; i < count && i < s_Max; ++i) {
        const wxString entry = config.Read(wxString::Format("%s/entry%ld", s_Group, i), wxString());
        const wxString port = config.Read(wxString::Format("%s/port%ld", s_Group, i), wxString());
        if (!entry.empty())
            out.emplace_back(entry, port);
    }
    return out;
}

void Save(wxConfigBase& config, const wxString& address, int port)
{
    std::vector<std::pair<wxString, wxString>> list = Load(config);
    std::erase_if(list, [&](const auto& e) { return e.first == address; });
    list.insert(list.begin(), {address, wxString::Format("%d", port)});
    if (list.size() > static_cast<size_t>(s_Max))
        list.resize(static_cast<size_t>(s_Max));
    config.Write(wxString::Format("%s/count", s_Group), static_cast<long>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        config.Write(wxString::Format("%s/entry%zu", s_Group, i), list[i].first);
        config.Write(wxString::Format("%s/port%zu", s_Group, i), list[i].second);
    }
    config.Flush();
}

}  // namespace history

ConnectionDialog::ConnectionDialog()
    : wxDialog(nullptr, wxID_ANY, "Ovrell", wxDefaultPosition, wxSize(1024, 768), wxBORDER_NONE),
      m_Alive(std::make_shared<std::atomic<bool>>(true))
{
    SetBackgroundColour(kBack);
    SetIcon(OvrellIcon());
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(BuildHeader(), 0, wxEXPAND);
    // The window manager's close (Alt+F4, a taskbar's close) ends the program as the close
    // button does: a modeless dialog left to the toolkit would only hide, and the program
    // would run on with no window.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });

    // The first page asks for the kind of connection, the second for the server.
    auto* area = new wxBoxSizer(wxVERTICAL);
    area->AddStretchSpacer();
    area->Add(BuildStartPage(), 0, wxALIGN_CENTER);
    area->Add(BuildServerPage(), 0, wxALIGN_CENTER);
    pageServer->Hide();

    area->AddStretchSpacer();
    main->Add(area, 1, wxEXPAND);
    SetSizer(main);

    btnServer->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowPage(true); });
    btnBack->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowPage(false); });
    btnConnect->Bind(wxEVT_BUTTON, &ConnectionDialog::ConnectWithServer, this);

    LoadConnectionHistory();
    TransferDataToWindow();
    pageServer->TransferDataToWindow();
    Layout();
    Centre(wxBOTH);
}

wxWindow* ConnectionDialog::BuildHeader()
{
    auto* header = new CustomHeader(this);
    header->SetBackgroundColour(kBack);
    auto* hs = new wxBoxSizer(wxHORIZONTAL);
    auto* logo = new wxStaticBitmap(header, wxID_ANY, OvrellLogo(), wxDefaultPosition, wxSize(48, 48));
    logo->SetToolTip(_W_(IDS_OV_ABOUT));
    logo->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { Application::RunAboutDialog(this); });
    hs->Add(logo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    auto* title = new wxStaticText(header, wxID_ANY, "Ovrell");
    title->SetFont(Inter(18, true));
    title->SetForegroundColour(kAccent);
    hs->Add(title, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    hs->AddStretchSpacer();
    btnClose = new wxBitmapButton(header, wxID_ANY, OvrellClose(), wxDefaultPosition, wxSize(48, 48), wxBORDER_NONE);
    btnClose->SetBackgroundColour(kBack);
    btnClose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); });
    hs->Add(btnClose, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    header->SetSizer(hs);
    return header;
}

wxWindow* ConnectionDialog::BuildStartPage()
{
    pageStart = new wxPanel(this);
    pageStart->SetBackgroundColour(*wxWHITE);
    auto* ss = new wxBoxSizer(wxVERTICAL);
    auto* h1 = new wxStaticText(pageStart, wxID_ANY, _W_(IDS_OV_CONNECT_TO), wxDefaultPosition, wxDefaultSize,
                                wxALIGN_CENTRE_HORIZONTAL);
    h1->SetFont(Inter(20, true));
    h1->SetForegroundColour(kAccent);
    ss->Add(h1, 0, wxALIGN_CENTER | wxALL, 30);
    btnServer = Filled(pageStart, "TAVRServer", wxSize(385, 50), wxFont(wxFontInfo(16).FaceName("Inter Semi Bold").Bold()),
                       wxColour(7, 111, 239));
    ss->Add(btnServer, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 40);
    pageStart->SetSizer(ss);
    return pageStart;
}

wxWindow* ConnectionDialog::BuildServerPage()
{
    pageServer = new wxPanel(this);
    pageServer->SetBackgroundColour(*wxWHITE);
    auto* sv = new wxBoxSizer(wxVERTICAL);
    btnBack = new wxBitmapButton(pageServer, wxID_ANY, OvrellBack(), wxDefaultPosition, wxSize(30, 30), wxBORDER_NONE);
    btnBack->SetBackgroundColour(*wxWHITE);
    sv->Add(btnBack, 0, wxALL, 10);
    auto* h2 = new wxStaticText(pageServer, wxID_ANY, _W_(IDS_OV_CONNECT_SERVER), wxDefaultPosition, wxDefaultSize,
                                wxALIGN_CENTRE_HORIZONTAL);
    h2->SetFont(Inter(20, true));
    h2->SetForegroundColour(kAccent);
    sv->Add(h2, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 20);
    auto* grid = new wxFlexGridSizer(2, 2, 5, 30);
    auto* lblIp = new wxStaticText(pageServer, wxID_ANY, "IP");
    auto* lblPort = new wxStaticText(pageServer, wxID_ANY, _W_(IDS_OV_PORT));
    for (wxStaticText* l : {lblIp, lblPort}) {
        l->SetFont(Inter(16, false));
        l->SetForegroundColour(kAccent);
    }
    lblPort->SetToolTip(_W_(IDS_OV_PORT_TIP));
    grid->Add(lblIp);
    grid->Add(lblPort);
    cmbAddress = new wxComboBox(pageServer, wxID_ANY, wxString(), wxDefaultPosition, wxSize(260, 40));
    cmbAddress->SetFont(Inter(14, false));
    wxIntegerValidator<int> portCheck(&m_Port);
    portCheck.SetRange(1, 65535);
    txtPort = new wxTextCtrl(pageServer, wxID_ANY, wxString(), wxDefaultPosition, wxSize(260, 40), 0, portCheck);
    txtPort->SetFont(Inter(14, false));
    txtPort->SetToolTip(_W_(IDS_OV_PORT_TIP));
    grid->Add(cmbAddress);
    grid->Add(txtPort);
    sv->Add(grid, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 40);
    btnConnect = Filled(pageServer, _W_(IDS_OV_CONNECT), wxSize(550, 55), Inter(20, true), kAccent);
    btnConnect->SetDefault();
    sv->Add(btnConnect, 0, wxALIGN_CENTER | wxALL, 30);
    txtError = new wxStaticText(pageServer, wxID_ANY, wxString(), wxDefaultPosition, wxSize(550, -1),
                                wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    txtError->SetFont(Inter(12, false));
    txtError->SetForegroundColour(wxColour(200, 40, 40));
    sv->Add(txtError, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 20);
    pageServer->SetSizer(sv);
    return pageServer;
}

ConnectionDialog::~ConnectionDialog() { *m_Alive = false; }

void ConnectionDialog::ShowPage(bool server)
{
    pageStart->Show(!server);
    pageServer->Show(server);
    Layout();
}

void ConnectionDialog::ShowError(const wxString& text)
{
    txtError->SetLabel(text);
    txtError->Wrap(550);
    pageServer->Layout();
    Layout();
}

void ConnectionDialog::LoadConnectionHistory() const
{
    wxConfigBase* config = wxConfigBase::Get();
    cmbAddress->Clear();
    txtPort->Clear();
    const auto list = history::Load(*config);
    for (const auto& e : list)
        cmbAddress->Append(e.first);
    if (!list.empty()) {
        cmbAddress->SetValue(list.front().first);
        if (!list.front().second.empty()) {
            // A remembered port read whole within a port's range; anything else leaves the
            // field's own.
            int v = 0;
            if (ReadPort(std::wstring_view(list.front().second.ToStdWstring()), v))
                const_cast<ConnectionDialog*>(this)->m_Port = v;
        }
    } else {
        cmbAddress->SetValue("localhost");
        const_cast<ConnectionDialog*>(this)->m_Port = 40080;
    }
}

void ConnectionDialog::SaveConnectionHistory(const wxString& address, int port) const
{
    history::Save(*wxConfigBase::Get(), address, port);
}

std::optional<in6_addr> ConnectionDialog::ValidateIP() const
{
    wxString a = cmbAddress->GetValue(), p = txtPort->GetValue();
    a.Trim(true);
    p.Trim(true);
    if (a.empty() || p.empty()) {
        TavrMessageBox(_W_(IDS_OV_BAD_IP), _W_(IDS_OV_APP), wxOK | wxICON_ERROR);
        return std::nullopt;
    }
    const std::string host = a.utf8_string(), port = p.utf8_string();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* res = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0 || res == nullptr) {
        if (res != nullptr)
            ::freeaddrinfo(res);
        Core().badLog.Put(DBString("getaddrinfo:" + host + ":" + port), false);
        // The operator is told as well: a silent refusal looks like a hung button.
        const_cast<ConnectionDialog*>(this)->ShowError(wxString::Format(_W_(IDS_OV_RESOLVE_FAILED), a));
        return std::nullopt;
    }
    std::optional<in6_addr> out;
    if (res->ai_family == AF_INET6) {
        out = reinterpret_cast<sockaddr_in6*>(res->ai_addr)->sin6_addr;
    } else if (res->ai_family == AF_INET) {
        in6_addr m{};
        m.s6_addr[10] = m.s6_addr[11] = 0xFF;
        std::memcpy(m.s6_addr + 12, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, 4);
        out = m;
    }
    ::freeaddrinfo(res);
    if (!out)
        TavrMessageBox(_W_(IDS_OV_BAD_IP), _W_(IDS_OV_APP), wxOK | wxICON_ERROR);
    return out;
}

void ConnectionDialog::ConnectWithServer(wxCommandEvent&)
{
    ShowError(wxString());
    const std::optional<in6_addr> addr = ValidateIP();
    if (!addr)
        return;
    m_Addr = *addr;
    if (!pageServer->Validate() || !pageServer->TransferDataFromWindow()) {
        TavrMessageBox(_W_(IDS_OV_BAD_DATA), _W_(IDS_OV_ERROR), wxOK | wxICON_ERROR);
        return;
    }
    btnConnect->Disable();
    const std::string base = loader::BaseUrl(m_Addr, m_Port);
    COvrellCore& core = Core();
    core.badLog.PutUtf8("Подключение к " + base);
    const std::string dir = TAVRPath::GetPath(TAVRPath::Etc);
    std::shared_ptr<std::atomic<bool>> alive = m_Alive;
    std::future<bool> task = std::async(std::launch::async, [base, dir, alive] {
        FileDownloader dl;
        dl.onError = [alive](const std::string& text) {
            if (*alive)
                Core().badLog.Put(DBString(text), false);
        };
        return loader::FetchServerDocs(dl, base, dir);
    });
    std::thread([this, alive, task = std::move(task)]() mutable {
        if (!*alive)
            return;
        int outcome = 0;  // 1 done, 0 failed, 2 exception, 3 unknown exception
        std::string what;
        try {
            outcome = task.get() ? 1 : 0;
        } catch (const std::exception& e) {
            outcome = 2;
            what = e.what();
        } catch (...) {
            outcome = 3;
        }
        wxTheApp->CallAfter([this, alive, outcome, what] {
            if (!*alive)
                return;
            if (outcome == 1) {
                Success();
                return;
            }
            btnConnect->Enable();
            if (outcome == 0) {
                TavrMessageBox(_W_(IDS_OV_CONNECT_FAILED), _W_(IDS_OV_APP), wxOK);
                return;
            }
            Core().badLog.PutUtf8(outcome == 2 ? "ConnectWithServer::exception: " + what
                                               : std::string("ConnectWithServer::unknown exception"));
            TavrMessageBox(_W_(IDS_OV_UNKNOWN_ERROR), _W_(IDS_OV_APP), wxOK);
        });
    }).detach();
}

void ConnectionDialog::Success()
{
    SaveConnectionHistory(cmbAddress->GetValue(), m_Port);
    loader::TakeServer(Core(), m_Addr);
    auto* frame = new MainFrame();
    frame->Show();
    Destroy();
}
