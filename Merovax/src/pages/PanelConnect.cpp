#include "pages/PanelConnect.h"

#include "layout/PageLayout.h"

#include "server/CfgPort.h"
#include "server/CfgWait.h"
#include "documents/Cloud.h"
#include "host/AppHost.h"
#include "documents/Units.h"
#include "v7link/LinkV7.h"
#include "host/MerovaxEvents.h"
#include "strings/MerovaxRes.h"
#include "server/SaveCheck.h"

#include "base/ErrorXML.h"
#include "base/Spawn.h"
#include "base/Utils.h"
#include "text/NumberText.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

wxArrayString CRecentHosts::Parse(const wxString& stored)
{
    wxArrayString out;
    if (stored.empty())
        return out;
    size_t begin = 0;
    for (size_t semi; (semi = stored.find(';', begin)) != wxString::npos; begin = semi + 1)
        out.Add(stored.substr(begin, semi - begin));
    if (begin < stored.size())
        out.Add(stored.substr(begin));
    return out;
}

wxString CRecentHosts::Join(const wxString& host, const wxArrayString& recent)
{
    wxString text = host;
    for (const wxString& h : recent)
        if (h != host)
            text += ";" + h;
    return text;
}

PanelConnect::~PanelConnect()
{
    if (m_Loader.joinable())
        m_Loader.join();
}

PanelConnect::PanelConnect(wxWindow* parent) : PropertySheetPanel(parent)
{
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath("/Param");
    m_Recent = CRecentHosts::Parse(config->Read("IPServer", wxString()));
    if (!m_Recent.empty())
        m_Host = m_Recent[0];
    m_Port = static_cast<int>(config->ReadLong("PortServer", 40080));
    m_UseSSL = config->ReadBool("UseSSL", false);
    // A host or port given on the command line is what the administrator means now.
    CAppHost& app = AppHost();
    if (app.Server().m_HostGiven && !app.Server().m_IPServer.empty())
        m_Host = wxString::FromUTF8(app.Server().m_IPServer);
    // Start-up has refused any -p that is not a port.
    long long port = 0;
    if (app.Server().m_PortGiven && ReadNumber(app.Server().m_PortServer, 1, 65535, port))
        m_Port = static_cast<int>(port);
    // A secure connection asked for on the command line is made secure or not at all: the
    // box is ticked and stays so, whatever the stored choice was.
    m_SslRequired = app.Server().m_UseSSL;
    if (m_SslRequired)
        m_UseSSL = true;
}

void PanelConnect::Init()
{
    auto* page = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    page->Add(grid, 0, wxALL, 12);

    grid->Add(new wxStaticText(this, wxID_ANY, _W_(IDS_IP_SERVER)), 0, wxALIGN_CENTER_VERTICAL);
    m_HostBox = new wxComboBox(this, wxID_ANY, m_Host, wxDefaultPosition, wxSize(280, -1), m_Recent, wxCB_DROPDOWN,
                               wxGenericValidator(&m_Host));
    grid->Add(m_HostBox, 0, wxEXPAND);

    grid->Add(new wxStaticText(this, wxID_ANY, _W_(IDS_PORT)), 0, wxALIGN_CENTER_VERTICAL);
    m_PortField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, -1), 0,
                                 IntValidator(&m_Port, _W_(IDS_PORT), 1, 65535));
    grid->Add(m_PortField, 0);

    grid->AddSpacer(0);
    m_SslBox = new wxCheckBox(this, wxID_ANY, _W_(IDS_USE_SSL), wxDefaultPosition, wxDefaultSize, 0,
                              wxGenericValidator(&m_UseSSL));
    grid->Add(m_SslBox, 0);

    grid->AddSpacer(0);
    m_Connect = new wxButton(this, wxID_ANY, _W_(IDS_CONNECT));
    grid->Add(m_Connect, 0);
    grid->AddSpacer(0);
    m_More = new wxButton(this, wxID_ANY, _W_(IDS_MORE_DETAILS));
    grid->Add(m_More, 0);

    m_SslBox->Enable(!m_SslRequired);

    m_Connect->Bind(wxEVT_BUTTON, &PanelConnect::OnBnClickedConnect, this);
    m_More->Bind(wxEVT_BUTTON, &PanelConnect::OnBnClickedAboutTavrserver, this);
    SetSizer(page);
    TransferDataToWindow();
}

void PanelConnect::EnableControls(bool enable)
{
    m_Connect->Enable(enable);
    m_HostBox->Enable(enable);
    m_PortField->Enable(enable);
    m_SslBox->Enable(enable && !m_SslRequired);
}

in6_addr PanelConnect::Resolve(const std::string& host, const std::string& port)
{
    const std::string head = "getaddrinfo(" + host + ":" + port;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    if (rc != 0)
    {
        // The resolver's codes are not system error numbers: its own text says what failed.
        const char* why = rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc);
        throw ErrorXML((head + "): " + (why != nullptr ? why : "?")).c_str());
    }
    struct Free
    {
        addrinfo* l;
        ~Free() { ::freeaddrinfo(l); }
    } freeList{list};
    if (list == nullptr)
        throw ErrorXML((head + ") paiList == 0").c_str());
    if (list->ai_addr == nullptr)
        throw ErrorXML((head + ") paiList->ai_addr == 0").c_str());
    if (list->ai_family == AF_INET6)
        return reinterpret_cast<sockaddr_in6*>(list->ai_addr)->sin6_addr;
    if (list->ai_family == AF_INET)
    {
        int v4 = 0;
        std::memcpy(&v4, &reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr, 4);
        return ToIPv6(v4);
    }
    throw ErrorXML((head + ") AF_????").c_str());
}

namespace {

// The administrator cancelled a request: nothing to report.
struct ConnectCancelled
{
};

// A request that failed: what could not be read and, on the next line, why, in the user's
// language.
[[noreturn]] void Refused(int act, const CCfgPort& port)
{
    if (port.Cause() == CfgCause::Cancelled)
        throw ConnectCancelled{};
    throw ErrorXML(MerovaxPage::Failed(_W_(IDS_CONNECT), act, port).utf8_str().data());
}

// The server answered, but with a document that does not load: it is running, so the box
// names the document rather than a server that is away.
struct BadDocument
{
    wxString text;
};

template <class Load>
void Loaded(int act, Load load)
{
    try
    {
        load();
    }
    catch (ErrorXML& e)
    {
        if (CErrLog* log = AppHost().BadLog())
            log->PutErr(e.m_Text.c_str(), e.m_Code, false);
        throw BadDocument{MerovaxPage::Failed(_W_(IDS_CONNECT), act) + "\n" +
                          wxString::Format(_W_(IDS_DOC_UNREADABLE), _W_(act == IDS_READ_CONFIG_FAILED   ? IDS_DOC_SETTINGS
                                                                       : act == IDS_READ_STRUCT_FAILED ? IDS_DOC_STRUCTURE
                                                                                                        : IDS_DOC_UNITS))};
    }
}

}  // namespace

void PanelConnect::OnBnClickedConnect(wxCommandEvent& /*event*/)
{
    // 1. The fields; a refusing validator has said why.
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (m_SslRequired)
        m_UseSSL = true;
    // 2. The choice is remembered, the current host first.
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath("/Param");
    config->Write("IPServer", CRecentHosts::Join(m_Host, m_Recent));
    config->Write("PortServer", static_cast<long>(m_Port));
    config->Write("UseSSL", m_UseSSL);
    // 3. The application's connection fields.
    CAppHost& app = AppHost();
    app.Server().m_IPServer = std::string(m_Host.mb_str());
    app.Server().m_PortServer = std::to_string(m_Port);
    app.Server().m_UseSSL = m_UseSSL;
    // 4.
    EnableControls(false);
    try
    {
        Connect();
    }
    catch (ErrorXML& e)
    {
        app.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        TavrMessageBox(_W_(IDS_CONNECT_FAILED) + "\n" + toWxString(e.m_Text), CAppHost::App, wxOK | wxICON_ERROR);
        EnableControls(true);
    }
    catch (BadDocument& d)
    {
        TavrMessageBox(d.text, CAppHost::App, wxOK | wxICON_ERROR);
        EnableControls(true);
    }
    catch (ConnectCancelled&)
    {
        EnableControls(true);
    }
}

void PanelConnect::Connect()
{
    CAppHost& app = AppHost();
    // 5. The server's address for the datagram links.
    app.Server().m_AddrServer = Resolve(app.Server().m_IPServer, app.Server().m_PortServer);
    app.Server().m_StrAddrServer = IPv6ToStr(app.Server().m_AddrServer);
    // 6.
    app.BadLog()->PutUtf8("IP " + app.Server().m_IPServer);
    // 7 to 9. The three documents, through one client.
    CCfgPort port(app.CfgTarget());
    std::string text;
    if (!port.SendRequestGET("GetConfig", text))
        Refused(IDS_READ_CONFIG_FAILED, port);
    app.BadLog()->PutUtf8("GetConfig:" + CCfgPort::MaskSecrets(text));
    Loaded(IDS_READ_CONFIG_FAILED, [&] { app.Domain()->XMLLoadStr(text.c_str()); });
    app.Domain()->UpdLog = false;
    // What a save changes is what differs from these.
    app.ServerDocs()->SetBase("GetConfig", text);
    if (!port.SendRequestGET("GetStruct", text))
        Refused(IDS_READ_STRUCT_FAILED, port);
    app.BadLog()->PutUtf8("GetStruct:" + CCfgPort::MaskSecrets(text));
    // A large structure takes a while to read: it is read off the window thread into a
    // structure of its own, which then takes the place of the old one (so that nothing of an
    // earlier attempt is doubled).
    struct Read
    {
        std::string text;
        std::unique_ptr<CCloud> cloud = std::make_unique<CCloud>();
        std::optional<ErrorXML> error;
    };
    auto read = std::make_shared<Read>();
    read->text.swap(text);
    const bool ended = CCfgWaitRunner::RunLeavable(
        [read] {
            try
            {
                read->cloud->XMLLoadStr(read->text.c_str());
            }
            catch (ErrorXML& e)
            {
                read->error = e;
            }
        },
        IDS_LOADING_STRUCT, m_Loader);
    if (!ended)
        throw ConnectCancelled{};
    if (read->error)
        Loaded(IDS_READ_STRUCT_FAILED, [&] { throw *read->error; });
    app.TakeCloud(std::move(read->cloud));
    app.ServerDocs()->SetBase("GetStruct", read->text);
    if (!port.SendRequestGET("GetUnit", text))
        Refused(IDS_READ_UNITS_FAILED, port);
    app.BadLog()->PutUtf8("GetUnit:" + CCfgPort::MaskSecrets(text));
    Loaded(IDS_READ_UNITS_FAILED, [&] { app.Units7()->XMLLoadUnit(text); });
    // 10. The V7 link: a program identifier of its own, any local address, the server's
    // port for lift units.
    app.ReceivV7()->m_Ident.SetUnique();
    app.ReceivV7()->m_BindAddr = NulIPv6();
    app.SendV7()->m_AddrLU = app.Server().m_AddrServer;
    app.SendV7()->m_PortLU = app.Domain()->UDPLU;
    // 11. The main dialog adds its pages when this handler has returned.
    if (CMainHost* main = app.Main())
        QueueCommand(main->Window(), ID_CONNECT);
}

void PanelConnect::OnBnClickedAboutTavrserver(wxCommandEvent& /*event*/)
{
    RunDetached({"xdg-open", CAppHost::SupportUrl}, [](int error) {
        // On the opener's thread: the box is handed to the window thread.
        if (CErrLog* log = MerovaxBadLog())
            log->Put(wxString::Format(_W_(IDS_NO_BROWSER), std::strerror(error)).wc_str(), true);
    });
}
