#include "ConnectionDialog.h"

#include "CustomHeader.h"
#include "QuenbyApp.h"
#include "QuenbyConfig.h"
#include "QuenbyFrame.h"
#include "QuenbyRes.h"
#include "QuenbyValidators.h"

#include "DeviceSilence.h"
#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "text/StringTable.h"
#include "ui/ConfigFile.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include <wx/bmpbuttn.h>
#include <wx/fileconf.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

int ConnectionDialog::s_TickMs = 500;

namespace {

QuenbyApp& App() { return wxGetApp(); }

wxSpinCtrl* CodeSpin(wxWindow* page, int* value)
{
    auto* s = new wxSpinCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 32, 63,
                             32);
    s->SetValidator(wxGenericValidator(value));
    return s;
}

wxTextCtrl* IdentField(wxWindow* page, unsigned int* value)
{
    auto* t = new wxTextCtrl(page, wxID_ANY);
    // Identifiers outside the V7 node range could never address the unit.
    t->SetValidator(entry::RangeValidator<std::uint32_t>(value, 1, CIdentV7::s_MaxNode, _W_(IDS_LU_IDENT)));
    return t;
}

wxTextCtrl* KeyField(wxWindow* page, DBString* value)
{
    auto* t = new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    t->SetValidator(entry::LBKeyValidator(value));
    return t;
}

CKeySys PhraseKey(const DBString& text)
{
    CKeySys k;
    k.Create(text.c_str());
    return k;
}

CKeySys DefaultKey()
{
    CKeySys k;
    k.SetDefault();
    return k;
}

}  // namespace

ConnectionDialog::ConnectionDialog()
    : wxDialog(nullptr, wxID_ANY, QuenbyApp::App, wxDefaultPosition, wxSize(660, 500), wxBORDER_NONE),
      m_timer(this, s_IdTimer)
{
    SetBackgroundColour(wxColour(240, 240, 240));
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    // The header: logo, title, close button.
    wxBitmapButton* close = BuildTitleStrip(this, sizer);

    // The content: heading, the pages, the connect button.
    auto* outer = new wxPanel(this, wxID_ANY);
    outer->SetBackgroundColour(wxColour(240, 240, 240));
    auto* inner = new wxPanel(outer, wxID_ANY);
    inner->SetBackgroundColour(*wxWHITE);
    auto* is = new wxBoxSizer(wxVERTICAL);
    auto* heading = BoldText(inner, IDS_METHOD);
    is->Add(heading, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_notebook = new wxNotebook(inner, wxID_ANY);
    // The command line's connection has a page of its own; else the serial port, the unit's
    // address, the cloud with the buttons pressed and the cloud with the unit's key.
    if (App().m_CmdLine) {
        m_notebook->AddPage(BuildCmdPage(), _W_(IDS_DEVICE_CODE));
    } else {
        m_notebook->AddPage(BuildSerialPage(), _W_(IDS_COM_PORT));
        m_notebook->AddPage(BuildDirectPage(), _W_(IDS_BY_IP));
        m_notebook->AddPage(BuildButtonsPage(), _W_(IDS_BY_BUTTONS));
        m_notebook->AddPage(BuildKeyPage(), _W_(IDS_BY_KEY));
    }
    m_notebook->SetSelection(0);
    is->Add(m_notebook, 1, wxEXPAND | wxALL, 5);
    m_connect = new wxButton(inner, wxID_ANY, _W_(IDS_CONNECTION));
    m_connect->SetDefault();
    m_connect->SetFont(BoldFont(m_connect));
    m_connect->SetForegroundColour(*wxWHITE);
    m_connect->SetBackgroundColour(wxColour(33, 33, 33));
    m_connect->SetMinSize(wxSize(-1, 30));
    is->Add(m_connect, 0, wxEXPAND | wxALL, 5);
    inner->SetSizer(is);
    auto* os = new wxBoxSizer(wxVERTICAL);
    os->Add(inner, 1, wxEXPAND | wxALL, 5);
    outer->SetSizer(os);
    sizer->Add(outer, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 50);
    SetSizer(sizer);

    // The dialog widens when the page tabs in the chosen language would not all show.
    int tabs = 0;
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
        tabs += m_notebook->GetTextExtent(m_notebook->GetPageText(i)).x + 44;
    SetSize(std::max(660, tabs + 2 * 50 + 4 * 5 + 10), 500);
    ApplySystemThemeToStandardControls(this);
    Layout();
    Centre(wxBOTH);

    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { Prepare(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnConnectionTimer(); }, s_IdTimer);
    m_connect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnConnectClicked(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseAll(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseAll(); });
    m_notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        if (App().m_CmdLine)
            return;
        App().m_Kind = e.GetSelection();
        if (e.GetSelection() == 0)
            UpdateCOMPorts();
    });
}
wxWindow* ConnectionDialog::BuildCmdPage()
{
    auto* page = new wxPanel(m_notebook);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    LabelledField(row, page, IDS_DEVICE_CODE, CodeSpin(page, &m_cmdCode));
    page->SetSizer(row);
    return page;
}

wxWindow* ConnectionDialog::BuildSerialPage()
{
    auto* serial = new wxPanel(m_notebook);
    auto* ss = new wxBoxSizer(wxVERTICAL);
    m_ports = new wxComboBox(serial, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxCB_READONLY);
    m_ports->SetMaxSize(wxSize(250, -1));
    m_ports->SetMinSize(wxSize(250, -1));
    m_ports->SetValidator(wxGenericValidator(&m_portName));
    auto* r1 = new wxBoxSizer(wxHORIZONTAL);
    LabelledField(r1, serial, IDS_COM_PORT, m_ports);
    auto* r2 = new wxBoxSizer(wxHORIZONTAL);
    LabelledField(r2, serial, IDS_DEVICE_CODE, CodeSpin(serial, &m_serialCode));
    ss->Add(r1);
    ss->Add(r2);
    serial->SetSizer(ss);
    return serial;
}

wxWindow* ConnectionDialog::BuildDirectPage()
{
    auto* ip = new wxPanel(m_notebook);
    auto* is2 = new wxBoxSizer(wxVERTICAL);
    auto* a = new wxBoxSizer(wxHORIZONTAL);
    LabelledField(a, ip, IDS_LU_IDENT, IdentField(ip, &m_ipIdent));
    auto* address = new wxTextCtrl(ip, wxID_ANY);
    address->SetValidator(entry::IPv6Validator(&m_ipAddress));
    LabelledField(a, ip, IDS_IP_ADDRESS, address, 1);
    auto* b = new wxBoxSizer(wxHORIZONTAL);
    LabelledField(b, ip, IDS_KEY, KeyField(ip, &m_ipKey), 1);
    auto* port = new wxSpinCtrl(ip, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                                65535, 0);
    port->SetValidator(wxGenericValidator(&m_ipPort));
    LabelledField(b, ip, IDS_IP_PORT, port);
    LabelledField(b, ip, IDS_DEVICE_CODE, CodeSpin(ip, &m_ipCode));
    is2->Add(a, 0, wxEXPAND);
    is2->Add(b, 0, wxEXPAND);
    ip->SetSizer(is2);
    return ip;
}

wxWindow* ConnectionDialog::BuildButtonsPage()
{
    auto* buttons = new wxPanel(m_notebook);
    auto* bs = new wxBoxSizer(wxVERTICAL);
    auto* c = new wxBoxSizer(wxHORIZONTAL);
    LabelledField(c, buttons, IDS_LU_IDENT, IdentField(buttons, &m_buttonsIdent));
    auto* d = new wxBoxSizer(wxHORIZONTAL);
    LabelledField(d, buttons, IDS_DEVICE_CODE, CodeSpin(buttons, &m_buttonsCode));
    bs->Add(c);
    bs->Add(d);
    buttons->SetSizer(bs);
    return buttons;
}

wxWindow* ConnectionDialog::BuildKeyPage()
{
    auto* key = new wxPanel(m_notebook);
    auto* ks = new wxBoxSizer(wxVERTICAL);
    auto* e = new wxBoxSizer(wxHORIZONTAL);
    LabelledField(e, key, IDS_LU_IDENT, IdentField(key, &m_keyIdent));
    auto* f = new wxBoxSizer(wxHORIZONTAL);
    LabelledField(f, key, IDS_KEY, KeyField(key, &m_cloudKey), 1);
    LabelledField(f, key, IDS_DEVICE_CODE, CodeSpin(key, &m_keyCode));
    ks->Add(e);
    ks->Add(f, 0, wxEXPAND);
    key->SetSizer(ks);
    return key;
}

ConnectionDialog::~ConnectionDialog() { m_timer.Stop(); }

wxString ConnectionDialog::ConfigPath() const
{
    return wxString::FromUTF8(CAppStart::PathEtc(QuenbyApp::App) + "config.ini");
}

// The dialog's boxes belong to it: they open above it, not behind it.
void ConnectionDialog::ShowErr(const wxString& text) { TavrMessageBox(text, QuenbyApp::App, wxOK | wxCENTRE, this); }

void ConnectionDialog::Prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    QuenbyApp& app = App();
    if (app.m_CmdLine) {
        if (isNulIPv6(app.m_CmdAddr)) {
            app.m_Kind = 3;
            m_keyIdent = static_cast<unsigned int>(app.m_CmdIdent);
            m_cloudKey = app.m_CmdKey;
        } else {
            app.m_Kind = 1;
            m_ipIdent = static_cast<unsigned int>(app.m_CmdIdent);
            m_ipAddress = app.m_CmdAddr;
            m_ipPort = app.m_CmdPort;
            m_ipKey = app.m_CmdKey;
        }
        if (app.m_DevCode > 31) {
            (app.m_Kind == 3 ? m_keyCode : m_ipCode) = app.m_DevCode;
            m_cmdCode = app.m_DevCode;
        }
        TransferDataToWindow();
        m_notebook->GetCurrentPage()->TransferDataToWindow();
        CallAfter([this] { StartCmdConnection(); });
        return;
    }
    CAppStart::MakeDirs(CAppStart::PathEtc(QuenbyApp::App));
    UpdateCOMPorts();
    Load();
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
        m_notebook->GetPage(i)->TransferDataToWindow();
}

void ConnectionDialog::Load()
{
    const quenby::ConfigFile c = quenby::ReadConfigFile(ConfigPath());
    // Values that could not be taken as written are told (the start-up logged them), once
    // the dialog is up, in a box of the dialog's own: above it, not half hidden behind it.
    const wxString problems = quenby::ConfigProblemsText(ConfigPath(), c.problems);
    if (!problems.empty())
        CallAfter([this, problems] { TavrMessageBox(problems, QuenbyApp::App, wxOK | wxICON_WARNING | wxCENTRE, this); });
    const long kind = c.kind;
    m_ipAddress = c.ipAddress;
    m_ipPort = c.ipPort;
    m_ipIdent = c.ipIdent;
    m_ipKey = c.ipKey;
    m_ipCode = c.ipCode;
    m_buttonsIdent = c.buttonsIdent;
    m_buttonsCode = c.buttonsCode;
    m_keyIdent = c.keyIdent;
    m_cloudKey = c.cloudKey;
    m_keyCode = c.keyCode;
    if (kind >= 0 && kind < static_cast<long>(m_notebook->GetPageCount())) {
        m_notebook->SetSelection(static_cast<size_t>(kind));
        App().m_Kind = static_cast<int>(kind);
        if (kind == 0)
            UpdateCOMPorts();
    }
}

void ConnectionDialog::Save()
{
    CConfigFile config(QuenbyApp::App, "TAVR", ConfigPath());
    config.SetPrivate();
    const int kind = App().m_Kind;
    config.Write("/TypeConnection", kind);
    if (kind == 1) {
        config.Write("/ByIp/Ip", wxString::FromUTF8(entry::IPv6Text(m_ipAddress).c_str()));
        config.Write("/ByIp/Port", m_ipPort);
        config.Write("/ByIp/Ident", static_cast<long>(m_ipIdent));
        config.Write("/ByIp/DC", m_ipCode);
    } else if (kind == 2) {
        config.Write("/ByButtons/Ident", static_cast<long>(m_buttonsIdent));
        config.Write("/ByButtons/DC", m_buttonsCode);
    } else if (kind == 3) {
        config.Write("/ByKey/Ident", static_cast<long>(m_keyIdent));
        config.Write("/ByKey/DC", m_keyCode);
    }
    config.Flush();
}

void ConnectionDialog::UpdateCOMPorts()
{
    if (!m_ports)
        return;
    DIR* dir = ::opendir(CPortV7::SerialDir().c_str());
    if (!dir)
        return;
    wxArrayString names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.find("mmi") != std::string::npos || lower.find("voice") != std::string::npos)
            continue;
        names.Add(wxString::FromUTF8(name.c_str()));
    }
    ::closedir(dir);
    m_ports->Set(names);
}

bool ConnectionDialog::TransferPage(bool validate)
{
    wxWindow* page = m_notebook->GetCurrentPage();
    if (!page)
        return false;
    if (validate && !page->Validate())
        return false;
    return page->TransferDataFromWindow();
}

void ConnectionDialog::ArmTimer()
{
    m_timeoutCount = 0;
    m_timer.Start(s_TickMs);
}

void ConnectionDialog::NewOwnIdent()
{
    App().m_Own.SetUnique();
    App().Receiver().m_Ident = App().m_Own;
}

void ConnectionDialog::StartLink()
{
    QuenbyApp& app = App();
    app.m_UnitHeard = false;
    app.m_PortRefused = std::make_shared<std::atomic<bool>>(false);
    if (!app.Sender().m_Cloud) {
        // Whether anything listens at the unit's port, asked beside the link: the link's own
        // socket is not told when the address refuses its datagrams.
        std::thread([flag = app.m_PortRefused, addr = app.Sender().m_AddrLU, port = app.Sender().m_PortLU] {
            if (quenby::NothingListens(addr, port, 2000))
                *flag = true;
        }).detach();
    }
    app.Receiver().Start();
    App().Sender().Start();
    App().m_Read.Clear();
}

void ConnectionDialog::Disconnect(bool stopLink)
{
    QuenbyApp& app = App();
    if (stopLink && (app.m_Kind == 2 || app.m_Kind == 3))
        if (QuenbyFrame* f = app.Frame())
            f->StopLink();
    app.Sender().StopLink();
    app.Receiver().Stop();
    app.m_Read.Clear();
}

void ConnectionDialog::SendWhoRequest()
{
    CPackV7 who = adapter::Who(App().Receiver().m_Ident, App().Sender().m_Ident);
    App().Put(who);
}

void ConnectionDialog::SendReads(bool viaSender)
{
    QuenbyApp& app = App();
    const CIdentV7 own = app.Receiver().m_Ident, unit = app.Sender().m_Ident;
    auto send = [&](CPackV7 p) {
        if (viaSender)
            app.Sender().Put(p);
        else
            app.Put(p);
    };
    for (int offset : adapter::ReadOffsets())
        send(adapter::BlockRead(own, unit, offset));
    send(adapter::Status(own, unit));
    CPackV7 stats = adapter::Statistics(own, unit, 0);
    app.Put(stats);
}

void ConnectionDialog::SendPackReadNVRAM()
{
    SendReads(false);
    m_waiting = true;
    m_timeoutCount = 0;
}

in6_addr ConnectionDialog::ResolveCloud(int port)
{
    QuenbyApp& app = App();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(app.m_CloudHost.c_str(), service.c_str(), &hints, &result);
    if (rc != 0)
        throw ErrorXML((app.m_CloudHost + " - " + gai_strerror(rc)).c_str());
    in6_addr a{};
    if (!result) {
        app.PortLog().PutUtf8(app.m_CloudHost + " address not read");
    } else if (result->ai_family == AF_INET6) {
        a = reinterpret_cast<sockaddr_in6*>(result->ai_addr)->sin6_addr;
    } else if (result->ai_family == AF_INET) {
        a.s6_addr[10] = a.s6_addr[11] = 0xFF;
        std::memcpy(a.s6_addr + 12, &reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr, 4);
    } else {
        app.PortLog().PutUtf8(app.m_CloudHost + " AF_???? " + std::to_string(result->ai_family));
    }
    if (result)
        ::freeaddrinfo(result);
    return a;
}

bool ConnectionDialog::WaitWho(bool& gone)
{
    m_inWho = true;
    const bool answered = App().WaitEventWaitWho(9);
    m_inWho = false;
    gone = false;
    if (m_closeRequested) {
        gone = true;
        CloseAll();
        return false;
    }
    if (m_finishRequested) {
        gone = true;
        Finished();
        return false;
    }
    return answered;
}

int ConnectionDialog::WhoUnanswered(bool keyPage, bool cloudHeard, bool linkConfirmed)
{
    if (!cloudHeard)
        return IDS_CLOUD_NOT_FOUND;
    if (!linkConfirmed)
        return IDS_LU_NOT_FOUND;
    // The unit answered the link but not the request: on the buttons page nobody pressed
    // them in time, on the key page the key is not the unit's.
    return keyPage ? IDS_INVALID_KEY : IDS_BUTTONS_NOT_PRESSED;
}

void ConnectionDialog::OnBtnConnectClicked()
{
    if (m_inWho || m_notebook->GetSelection() == wxNOT_FOUND)
        return;
    if (StartCmdConnection())
        return;
    QuenbyApp& app = App();
    bool gone = false;
    try {
        // A second press on a connected page ends its connection.
        switch (app.m_Kind) {
        case 0:
            app.Port().WaitReOpen();
            if (app.Port().IsOpened()) {
                app.Port().Close();
                app.m_Read.Clear();
            } else {
                ConnectSerial();
            }
            break;
        case 1:
            if (app.Receiver().IsRunning())
                Disconnect(false);
            else
                ConnectDirect();
            break;
        case 2:
            if (app.Receiver().IsRunning())
                Disconnect(true);
            else
                ConnectByButtons(gone);
            break;
        case 3:
            if (app.Receiver().IsRunning())
                Disconnect(true);
            else
                ConnectByKey(gone);
            break;
        default:
            break;
        }
    } catch (ErrorXML& e) {
        // The details (a port, a host name, a system text) go to the log; the user learns
        // that the connection failed.
        app.Bad().PutErr(e.m_Text.c_str(), e.m_Code, false);
        ShowErr(_W_(IDS_FAILED_CONNECT));
    }
    if (!gone)
        Save();
}

void ConnectionDialog::ConnectSerial()
{
    QuenbyApp& app = App();
    if (!TransferPage(false))
        return;
    ArmTimer();
    app.m_DevCode = m_serialCode;
    app.Sender().m_Cloud = false;
    app.Receiver().m_Ident = CIdentV7(0, 1);
    app.Sender().m_Ident = CIdentV7(0, m_serialCode);
    app.Receiver().m_Key = DefaultKey();
    app.Port().m_DevCode = m_serialCode;
    const std::string path = CPortV7::SerialDir() + std::string(m_portName.fn_str());
    app.Port().Open(path.c_str());
    SendWhoRequest();
    SendPackReadNVRAM();
}

void ConnectionDialog::ConnectDirect()
{
    QuenbyApp& app = App();
    if (!TransferPage(true))
        return;
    ArmTimer();
    app.m_DevCode = m_ipCode;
    app.Receiver().m_Key = PhraseKey(m_ipKey);
    NewOwnIdent();
    app.Sender().m_AddrLU = m_ipAddress;
    app.Sender().m_PortLU = m_ipPort;
    app.Sender().m_Cloud = false;
    app.Sender().m_Ident.Set(static_cast<int>(m_ipIdent), m_ipCode);
    StartLink();
    SendWhoRequest();
    SendPackReadNVRAM();
}

void ConnectionDialog::ConnectByButtons(bool& gone)
{
    QuenbyApp& app = App();
    app.m_CloudAnswered = false;
    if (!TransferPage(false))
        return;
    if (!app.m_GuestError.empty())
        throw ErrorXML(app.m_GuestError.c_str());
    const in6_addr cloud = ResolveCloud(app.m_ButtonsPort);
    ShowErr(_W_(IDS_PRESS_BUTTONS));
    ArmTimer();
    app.m_DevCode = m_buttonsCode;
    CKeySys guest;
    guest.Set(app.m_Guest);
    app.Receiver().m_Key = guest;
    NewOwnIdent();
    app.Sender().m_AddrLU = cloud;
    app.Sender().m_PortLU = app.m_ButtonsPort;
    app.Sender().m_Cloud = false;
    app.Sender().m_Ident.Set(static_cast<int>(m_buttonsIdent), m_buttonsCode);
    StartLink();
    app.ResetEventWaitWho();
    CPackV7 who = adapter::Who(app.Receiver().m_Ident, app.Sender().m_Ident);
    app.Sender().Put(who);
    if (WaitWho(gone)) {
        ShowErr(_W_(IDS_AUTHORISED));
        if (QuenbyFrame* f = app.Frame())
            f->StartLink();
        SendReads(true);
    } else if (!gone) {
        ShowErr(_W_(WhoUnanswered(false, app.m_CloudAnswered, app.m_LinkConfirmed)));
    }
}

void ConnectionDialog::ConnectByKey(bool& gone)
{
    QuenbyApp& app = App();
    app.Receiver().ResetCloudTime();
    app.m_LinkConfirmed = false;
    if (!TransferPage(true))
        return;
    const CKeySys key = m_cloudKey.empty() ? DefaultKey() : PhraseKey(m_cloudKey);
    app.Receiver().m_Key = key;
    const in6_addr cloud = ResolveCloud(app.m_KeyPort);
    ArmTimer();
    app.m_DevCode = m_keyCode;
    NewOwnIdent();
    app.Sender().m_AddrCloud = cloud;
    app.Sender().m_PortCloud = app.m_KeyPort;
    app.Sender().m_Cloud = true;
    app.Sender().m_Ident.Set(static_cast<int>(m_keyIdent), m_keyCode);
    StartLink();
    app.ResetEventWaitWho();
    const CKeySys carried = PhraseKey(m_cloudKey);
    CPackV7 who = adapter::Who(app.Receiver().m_Ident, app.Sender().m_Ident, carried.Data());
    app.Sender().Put(who);
    if (WaitWho(gone)) {
        if (QuenbyFrame* f = app.Frame())
            f->StartLink();
        SendReads(true);
    } else if (!gone) {
        ShowErr(_W_(WhoUnanswered(true, app.Receiver().LastCloudTime() != 0, app.m_LinkConfirmed)));
    }
}

bool ConnectionDialog::StartCmdConnection()
{
    QuenbyApp& app = App();
    if (!app.m_CmdLine || app.m_Kind == 0)
        return false;
    bool gone = false;
    try {
        const bool ip = app.m_Kind == 1;
        unsigned int& ident = ip ? m_ipIdent : m_keyIdent;
        int& code = ip ? m_ipCode : m_keyCode;
        if (app.m_DevCode <= 31 && m_deviceCodeAsked) {
            if (TransferPage(true)) {
                m_deviceCodeAsked = false;
                code = m_cmdCode;
                app.m_DevCode = code;
                app.Sender().m_Ident.Set(static_cast<int>(ident), code);
                SendPackReadNVRAM();
            }
            return true;
        }
        if (!TransferPage(true))
            return true;
        if (ip) {
            ArmTimer();
            app.Receiver().m_Key = CToolOptions::KeyHex(m_ipKey);
            NewOwnIdent();
            app.Sender().m_AddrLU = m_ipAddress;
            app.Sender().m_PortLU = m_ipPort;
            app.Sender().m_Cloud = false;
            app.Sender().m_Ident.Set(static_cast<int>(ident), code);
            StartLink();
            if (app.m_DevCode > 31) {
                SendWhoRequest();
                SendPackReadNVRAM();
                return true;
            }
            app.Sender().m_Ident.Set(static_cast<int>(ident), 0);
            app.ResetEventWaitWho();
            SendWhoRequest();
            if (WaitWho(gone)) {
                m_deviceCodeAsked = true;
                TavrMessageBox(_W_(IDS_SELECT_CODE), _W_(IDS_TITLE), wxOK | wxICON_INFORMATION, this);
            } else if (!gone) {
                ShowErr(_W_(IDS_NO_RESPONSE));
                GiveUp();
            }
            return true;
        }
        app.Receiver().m_Key = app.m_CmdKey.empty() ? DefaultKey() : CToolOptions::KeyHex(m_cloudKey);
        const in6_addr cloud = ResolveCloud(app.m_KeyPort);
        ArmTimer();
        NewOwnIdent();
        app.Sender().m_AddrCloud = cloud;
        app.Sender().m_PortCloud = app.m_KeyPort;
        app.Sender().m_Cloud = true;
        app.Sender().m_Ident.Set(static_cast<int>(ident), app.m_DevCode > 31 ? code : 0);
        StartLink();
        app.ResetEventWaitWho();
        const CKeySys carried = PhraseKey(m_cloudKey);
        CPackV7 who = adapter::Who(app.Receiver().m_Ident, app.Sender().m_Ident, carried.Data());
        app.Sender().Put(who);
        if (WaitWho(gone)) {
            if (QuenbyFrame* f = app.Frame())
                f->StartLink();
            if (app.m_DevCode > 31) {
                SendPackReadNVRAM();
            } else {
                m_deviceCodeAsked = true;
                TavrMessageBox(_W_(IDS_SELECT_CODE), _W_(IDS_TITLE), wxOK | wxICON_INFORMATION, this);
            }
        } else if (!gone) {
            ShowErr(_W_(app.Receiver().LastCloudTime() == 0 ? IDS_CLOUD_NOT_FOUND
                        : app.m_LinkConfirmed               ? IDS_INVALID_KEY
                                                            : IDS_LU_NOT_FOUND));
            GiveUp();
        }
    } catch (ErrorXML& e) {
        // The details (a port, a host name, a system text) go to the log; the user learns
        // that the connection failed.
        app.Bad().PutErr(e.m_Text.c_str(), e.m_Code, false);
        ShowErr(_W_(IDS_FAILED_CONNECT));
    }
    return true;
}

void ConnectionDialog::GiveUp()
{
    QuenbyApp& app = App();
    if (QuenbyFrame* f = app.Frame()) {
        app.ForgetFrame();
        f->Destroy();
    }
    app.ForgetDialog();
    Destroy();
}

void ConnectionDialog::CloseAll()
{
    if (m_inWho) {
        m_closeRequested = true;
        App().CancelWaitWho();
        return;
    }
    GiveUp();
}

void ConnectionDialog::Finished()
{
    if (m_inWho) {
        m_finishRequested = true;
        App().CancelWaitWho();
        return;
    }
    m_timer.Stop();
    App().ForgetDialog();
    Destroy();
}

void ConnectionDialog::NotifyConnectionActivity()
{
    if (m_waiting)
        m_timeoutCount = 0;
}

void ConnectionDialog::OnConnectionTimer()
{
    if (!m_waiting)
        return;
    if (++m_timeoutCount < s_TimeoutTicks)
        return;
    m_waiting = false;
    m_timer.Stop();
    QuenbyApp& app = App();
    // A unit every send to which the system refused has heard nothing: the refusal is told
    // in place of its silence.
    in6_addr to{};
    int port = 0, error = 0;
    const bool sendsRefused = app.m_Kind != 0 && app.Receiver().LastSendRefused(to, port, error);
    if (app.m_Kind != 0) {
        if (app.m_Kind == 2 || app.m_Kind == 3)
            if (QuenbyFrame* f = app.Frame())
                f->StopLink();
        if (app.Receiver().IsRunning()) {
            app.Sender().StopLink();
            app.Receiver().Stop();
        }
    } else if (app.Port().IsOpened()) {
        app.Port().Close();
    }
    app.m_Read.Clear();
    const wxString silence = sendsRefused ? toWxString(devsilence::SendsRefused(to, port, error))
                                          : SilenceText(app.m_Kind == 1, app.m_PortRefused->load(), app.m_UnitHeard,
                                                        static_cast<int>(m_ipIdent), app.Sender().m_AddrLU,
                                                        app.Sender().m_PortLU);
    ShowErr(toWxString(devsilence::SentenceStart(toDBString(silence))));
}

wxString ConnectionDialog::SilenceText(bool direct, bool refused, bool heard, int node, const in6_addr& address,
                                       int port)
{
    // The unit answers (its key is right) but nothing comes from the adapter: the adapter's
    // number on the unit's CAN bus has no device. Without any answer, a port that refused
    // the datagrams has nothing listening; one that took them silently has a unit that
    // cannot read them.
    if (!direct || heard)
        return _W_(IDS_CODE_NO_RESPONSE);
    const wxString where = wxString::FromUTF8(IPv6ToUserStr(address));
    return wxString::Format(_W_(refused ? IDS_IP_NOTHING_AT_PORT : IDS_IP_WRONG_KEY), node, where, port);
}
