/*
 * Runs the connection page: it takes the link settings, opens or closes one link to the unit and
 * gives up after a timeout. OnBnClickedConnect serves the button, a start with an address and the
 * timeout alike, as a toggle: a link that is up is closed, otherwise the method for m_KindConnect
 * opens one. Those methods take the fields, set identifiers and key on the shared core, start the
 * link, drop the last unit's data and send the asks; the cloud kinds wait for the identification
 * before they ask for the blocks.
 */
#include "pages/Connect.h"

#include "DeviceSilence.h"

#include "pages/PageData.h"
#include "pages/PageOwn.h"
#include "pages/PageUtil.h"
#include "pages/TessarineEvents.h"
#include "strings/TessarineRes.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "base/SysErrorText.h"
#include "base/Utils.h"
#include "port/PortV7.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/OnOffPassWD.h"
#include "ui/ConfigFile.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <dirent.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

using page::App;

// Milliseconds between calls of Tick; the timeout is this multiplied by s_TimeoutTicks, so
// changing either one moves it.
int CConnect::s_TickMs = 500;

namespace {

const wxString kKey(wxS("/Param/"));

// The serial devices of the folder, in the order the folder gives them.
wxArrayString SerialDevices()
{
    wxArrayString names;
    const std::string dir = CPortV7::SerialDir();
    // A folder that cannot be opened gives an empty list, not an error.
    if (DIR* d = ::opendir(dir.c_str()))
    {
        while (dirent* e = ::readdir(d))
        {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            names.Add(wxString::FromUTF8(e->d_name));
        }
        ::closedir(d);
    }
    return names;
}

}  // namespace

CConnect::CConnect(wxWindow* parent) : PropertySheetPanel(parent), m_Timer(this, s_TimerId)
{
    wxConfigBase* cfg = wxConfigBase::Get();
    // Each number of the store read within its field: a port past 65535, a node past the
    // three bytes of an identifier or bytes that are no number are told, never cut into the
    // field or replaced by the default without a word.
    wxString refused;
    // The range 0 to 3 matters beyond the store: Init uses the kind as an index into m_Radio.
    const long kind = ReadStoreNumber(*cfg, kKey + wxS("TypConnect"), 0, 3, 0, refused);
    m_PortName = cfg->Read(kKey + wxS("Port"), wxString());
    // The remembered address, as the option -l gives it (a name typed into the settings
    // is resolved); one that is no address is none.
    ReadAddress(cfg->Read(kKey + wxS("IPAddr"), wxString()).utf8_string(), m_Addr);
    // The limits here and for the node below are those of the validators in Init; change them
    // together, or a stored value could be loaded that the field then refuses.
    m_Port = static_cast<int>(ReadStoreNumber(*cfg, kKey + wxS("IPPort"), 1, 65535, 46000, refused));
    m_Node = static_cast<int>(ReadStoreNumber(*cfg, kKey + wxS("Ident"), 0, 16711678, 2, refused));
    page::Host().TellSettings(refused);
    CTessarineCore& app = App();
    app.m_KindConnect = static_cast<int>(kind);
    if (!isNulIPv6(app.m_ServerAddr))
    {
        // An address given at the start overrides the stored settings, and the kind becomes 3 with
        // the cloud option or 1 without it, never USB or the buttons.
        app.m_KindConnect = app.m_Cloud ? 3 : 1;
        m_Addr = app.m_ServerAddr;
        m_Port = app.m_ServerPort;
        m_Node = app.m_Node;
    }
    Bind(wxEVT_TIMER, &CConnect::OnTimerConnect, this, s_TimerId);
    // The same handler is bound to a command event, so Init and Tick can queue a press without the
    // button, even while the button is disabled.
    Bind(ID_CMD_CONNECT, &CConnect::OnBnClickedConnect, this);
}

CConnect::~CConnect()
{
    // The progress window is a child of the top-level window, not of this panel, so it would
    // outlive the panel if it were not destroyed here.
    m_Timer.Stop();
    if (m_Progress)
        m_Progress->Destroy();
}

void CConnect::Init()
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* head = new wxBoxSizer(wxHORIZONTAL);
    auto* method = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_CONNECT_METHOD));
    // The position in this table is the connection kind: 0 USB, 1 IP, 2 cloud by buttons, 3 cloud
    // by key. The click handlers and the switch in OnBnClickedConnect rely on the same numbers.
    const unsigned short radioText[4] = {IDS_BY_USB, IDS_BY_IP, IDS_BY_CLOUD_BUTTONS, IDS_BY_CLOUD_KEY};
    for (int i = 0; i < 4; ++i)
    {
        m_Radio[i] = new wxRadioButton(method->GetStaticBox(), wxID_ANY, _W_(radioText[i]), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        method->Add(m_Radio[i], 0, wxALL, 4);
    }
    m_Radio[App().m_KindConnect]->SetValue(true);
    m_Radio[0]->Bind(wxEVT_RADIOBUTTON, &CConnect::OnBnClickedSelPort, this);
    m_Radio[1]->Bind(wxEVT_RADIOBUTTON, &CConnect::OnBnClickedSelIp, this);
    m_Radio[2]->Bind(wxEVT_RADIOBUTTON, &CConnect::OnBnClickedSelCloud, this);
    m_Radio[3]->Bind(wxEVT_RADIOBUTTON, &CConnect::OnBnClickedSelCloudKey, this);
    head->Add(method, 1, wxEXPAND | wxALL, 4);
    m_BtnConnect = new wxButton(this, wxID_ANY, _W_(IDS_CONNECTION), wxDefaultPosition, wxSize(288, 64));
    m_BtnConnect->SetDefault();
    m_BtnConnect->Bind(wxEVT_BUTTON, &CConnect::OnBnClickedConnect, this);
    head->Add(m_BtnConnect, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    top->Add(head, 0, wxEXPAND);

    auto* usb = new wxStaticBoxSizer(wxHORIZONTAL, this, _W_(IDS_USB_PARAMS));
    usb->Add(page::Label(usb->GetStaticBox(), IDS_USB_PORT, wxSize(128, 32)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    m_ComboPort = new wxChoice(usb->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(288, 32), SerialDevices());
    // When the remembered device is not in the list nothing is selected, and m_PortName keeps its
    // old name until the person chooses another.
    m_ComboPort->SetStringSelection(m_PortName);
    m_ComboPort->Bind(wxEVT_CHOICE, &CConnect::OnCbnDropdownComPort, this);
    usb->Add(m_ComboPort, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    top->Add(usb, 0, wxEXPAND | wxALL, 4);

    auto* ip = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_IP_PARAMS));
    wxWindow* box = ip->GetStaticBox();
    m_EditNode = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32));
    m_EditNode->SetValidator(IntValidator(&m_Node, _W_(IDS_IDENT_LABEL), 0, 16711678));
    page::Row(ip, page::Label(box, IDS_IDENT_LABEL, wxSize(128, 32)), m_EditNode);
    m_EditAddr = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(224, 32));
    m_EditAddr->SetValidator(IPv6Validator(&m_Addr, _W_(IDS_IP_ADDRESS)));
    page::Row(ip, page::Label(box, IDS_IP_ADDRESS, wxSize(128, 32)), m_EditAddr);
    m_EditPort = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32));
    m_EditPort->SetValidator(IntValidator(&m_Port, _W_(IDS_IP_PORT), 1, 65535));
    page::Row(ip, page::Label(box, IDS_IP_PORT, wxSize(128, 32)), m_EditPort);
    m_EditKey = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(224, 32), wxTE_PASSWORD);
    m_EditKey->SetValidator(StringValidator(&m_KeyText, wxEmptyString, 0));
    m_KeySwitch = new COnOffPassWD(box, m_EditKey);
    page::Row(ip, page::Label(box, IDS_KEY, wxSize(128, 32)), m_EditKey, m_KeySwitch);
    top->Add(ip, 0, wxEXPAND | wxALL, 4);

    m_Status = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(644, 96));
    m_Status->SetFont(wxFont(wxFontInfo(20).Bold()));
    top->Add(m_Status, 0, wxALL, 4);
    SetSizerAndFit(top);

    // Fills the fields from the members through the validators, so it has to come after every
    // SetValidator above.
    TransferDataToWindow();
    if (!isNulIPv6(App().m_ServerAddr))
    {
        DisableInput();
        // Queued rather than called, so the connection begins from the event loop after Init has
        // returned.
        wxQueueEvent(this, new wxCommandEvent(ID_CMD_CONNECT, wxID_ANY));
    }
    else
        SetEnable();
}

// Opens just the fields the kind uses. The cloud kinds take their address from the host name, so
// address and port are open for IP alone; the buttons kind works with the guest key and leaves the
// key field closed.
void CConnect::SetEnable()
{
    const int kind = App().m_KindConnect;
    m_ComboPort->Enable(kind == 0);
    m_EditAddr->Enable(kind == 1);
    m_EditPort->Enable(kind == 1);
    m_EditKey->Enable(kind == 1 || kind == 3);
    m_KeySwitch->Enable(kind == 1 || kind == 3);
    m_EditNode->Enable(kind != 0);
}

void CConnect::EnableInput()
{
    // SetInputs opens everything and SetEnable then closes what the kind does not use; in the
    // other order the fields of other kinds would stay open.
    SetInputs(true);
    StopProgress();
    SetEnable();
}

void CConnect::DisableInput()
{
    SetInputs(false);
}

void CConnect::SetInputs(bool on)
{
    for (wxWindow* w : {static_cast<wxWindow*>(m_ComboPort), static_cast<wxWindow*>(m_EditAddr),
                        static_cast<wxWindow*>(m_EditPort), static_cast<wxWindow*>(m_EditKey),
                        static_cast<wxWindow*>(m_KeySwitch), static_cast<wxWindow*>(m_EditNode),
                        static_cast<wxWindow*>(m_BtnConnect)})
        w->Enable(on);
    for (wxRadioButton* r : m_Radio)
        r->Enable(on);
}

// Ends the progress and its timeout but leaves the fields and radio buttons as they are: after
// DisableInput the person can end the link, yet not change its kind or settings under it.
void CConnect::EnableButton()
{
    m_BtnConnect->Enable(true);
    StopProgress();
}

void CConnect::StopProgress()
{
    m_Timer.Stop();
    if (m_Progress)
    {
        // The gauge is a child of this window and goes with it, so both pointers are cleared
        // together; Tick tests m_Gauge before using it.
        m_Progress->Destroy();
        m_Progress = nullptr;
        m_Gauge = nullptr;
    }
    m_Ticks = 0;
}

void CConnect::ShowErr(const wxString& text)
{
    m_Status->SetLabel(text);
    m_Status->Wrap(644);
}

void CConnect::ClrErr()
{
    m_Status->SetLabel(wxEmptyString);
}

// Clears the label only while it still shows this very text, so a newer message is left standing.
void CConnect::ClrErr(const wxString& text)
{
    // The label holds the text as wrapped.
    wxString shown = m_Status->GetLabel();
    // Wrap breaks lines by putting newlines into the label: "no answer from unit" may be held as
    // "no answer\nfrom unit". With newlines turned into spaces on both sides the two compare
    // equal.
    shown.Replace("\n", " ");
    wxString wanted = text;
    wanted.Replace("\n", " ");
    if (shown == wanted)
        ClrErr();
}

// Keeps the reason as well as showing it: the timer is still running, and when it ends TimeOutText
// repeats this reason instead of the general text about a silent unit.
void CConnect::Fail(const wxString& reason)
{
    m_Reason = reason;
    ShowErr(reason);
}

wxString CConnect::TimeOutText() const
{
    wxString why = m_Reason;
    if (why.empty())
    {
        // In the words every device tool uses for a unit that does not answer.
        if (App().m_KindConnect == 0)
            why = toWxString(devsilence::Port(toDBString(m_PortName).ToStr()));
        else
            why = toWxString(devsilence::Unit(m_Node, m_Addr, m_Port));
    }
    return _W_(IDS_FAILED_CONNECT) + ": " + why;
}

wxString CConnect::ErrText() const
{
    return m_Status->GetLabel();
}

void CConnect::OnCbnDropdownComPort(wxCommandEvent&)
{
    if (m_ComboPort->GetSelection() != wxNOT_FOUND)
        m_PortName = m_ComboPort->GetStringSelection();
}

void CConnect::OnBnClickedSelPort(wxCommandEvent&)
{
    App().m_KindConnect = 0;
    SetEnable();
}

void CConnect::OnBnClickedSelIp(wxCommandEvent&)
{
    App().m_KindConnect = 1;
    SetEnable();
}

void CConnect::OnBnClickedSelCloud(wxCommandEvent&)
{
    App().m_KindConnect = 2;
    SetEnable();
}

void CConnect::OnBnClickedSelCloudKey(wxCommandEvent&)
{
    App().m_KindConnect = 3;
    SetEnable();
}

// The typed key is not among the values written. An address of all zeros is stored as an empty
// string.
void CConnect::WriteSettings()
{
    wxConfigBase* cfg = wxConfigBase::Get();
    cfg->Write(kKey + wxS("TypConnect"), static_cast<long>(App().m_KindConnect.load()));
    cfg->Write(kKey + wxS("Port"), m_PortName);
    cfg->Write(kKey + wxS("IPAddr"), wxString::FromUTF8(isNulIPv6(m_Addr) ? "" : IPv6ToStr(m_Addr).c_str()));
    cfg->Write(kKey + wxS("IPPort"), static_cast<long>(m_Port));
    cfg->Write(kKey + wxS("Ident"), static_cast<long>(m_Node));
    cfg->Flush();
}

bool CConnect::TakeFields()
{
    // Validate comes first, so nothing is copied into the members unless all fields pass.
    return Validate() && TransferDataFromWindow();
}

// Restarts the count and the timer and shows the window without blocking. It has a caption but no
// close box; StopProgress takes it away.
void CConnect::StartProgress()
{
    m_Ticks = 0;
    m_Timer.Start(s_TickMs);
    if (m_Progress)
        m_Progress->Destroy();
    // A window of our own rather than the toolkit's progress dialog, whose updates run the
    // event loop from inside the timer.
    m_Progress = new wxDialog(wxGetTopLevelParent(this), wxID_ANY, wxString::FromUTF8(CTessarineCore::App),
                              wxDefaultPosition, wxDefaultSize, wxCAPTION);
    auto* s = new wxBoxSizer(wxVERTICAL);
    s->Add(new wxStaticText(m_Progress, wxID_ANY, _W_(IDS_CONNECTION)), 0, wxALL, 8);
    m_Gauge = new wxGauge(m_Progress, wxID_ANY, s_TimeoutTicks - 1, wxDefaultPosition, wxSize(320, 20));
    s->Add(m_Gauge, 0, wxALL, 8);
    m_Progress->SetSizerAndFit(s);
    m_Progress->Show();
}

// Drops what is known of the previous unit. The connecting methods call it before the page asks
// for the blocks, so the new unit's answers are not wiped; kind 0 means no device is known yet.
void CConnect::CommonEnd()
{
    CTessarineCore& app = App();
    app.m_Image.Clear();
    app.m_UnitKind = 0;
    app.m_UnitModel = 0;
    page::Host().Frame()->PageOwn()->Clear();
    page::Host().Frame()->Connect();
}

// Asks for the identification and, without waiting for it, for the blocks. USB and IP use this;
// the cloud kinds send the two parts separately with a wait in between.
void CConnect::OnBnClickedRead()
{
    CTessarineCore& app = App();
    app.PutAsk(0, nullptr, 0);
    SendBlockAsks();
}

void CConnect::SendBlockAsks()
{
    CTessarineCore& app = App();
    // Eight asks cover offsets 1024 to 2047. Each carries the offset with its low byte first, then
    // 128 and 0: 1024 goes as 0, 4, 128, 0 and the last one, 1920, as 128, 7, 128, 0.
    for (int off = 1024; off < 2048; off += 128)
    {
        const unsigned char d[4] = {static_cast<unsigned char>(off & 0xFF), static_cast<unsigned char>(off >> 8), 128,
                                    0};
        app.PutAsk(1, d, 4);
    }
    app.PutAsk(4, nullptr, 0);
}

// Works on the link that m_KindConnect names, so the kind must not have changed since the link was
// opened; DisableInput sees to that by closing the radio buttons.
void CConnect::Disconnect()
{
    CTessarineCore& app = App();
    const int kind = app.m_KindConnect;
    if (kind == 0)
        app.m_Serial.Close();
    else
    {
        if (kind >= 2)
            page::Host().Frame()->StopLink();
        // The sender stops before the receiver. Its Stop reads m_KindConnect again and, for kinds
        // 1 and 3, sends the closing packets with the receiver's identifier.
        app.m_Net.Stop();
        app.m_Receiv.Stop();
    }
    m_BtnConnect->SetLabel(_W_(IDS_BTN_CONNECT));
    app.m_Image.Clear();
    page::Host().Frame()->PageOwn()->Clear();
    page::Host().Frame()->Disconnect();
    page::Host().Frame()->RemoveParam();
    app.m_UnitKind = 0;
    app.m_UnitModel = 0;
    // The status label is not touched here, so a timeout message shown just before stays readable
    // after the link is closed.
    EnableInput();
}

void CConnect::OnBnClickedConnect(wxCommandEvent&)
{
    // The cloud methods run pending events while they wait, so this handler can be entered again
    // from inside itself. Without the flag that second entry would close the link under the
    // waiting method.
    if (m_Waiting)
    {
        // A press while the identification is awaited comes back once the wait is over.
        CallAfter([this] {
            wxCommandEvent again(ID_CMD_CONNECT);
            OnBnClickedConnect(again);
        });
        return;
    }
    CTessarineCore& app = App();
    const int kind = app.m_KindConnect;
    bool up = false;
    if (kind == 0)
    {
        app.m_Serial.WaitReOpen();
        up = app.m_Serial.IsOpened();
    }
    else
        up = app.m_Receiv.IsRunning();
    if (up)
    {
        Disconnect();
        WriteSettings();
        return;
    }
    // Only ConnectCloudKey can turn this off, when it refuses the typed key. If it throws, the
    // assignment never happens and the settings are still written.
    bool write = true;
    try
    {
        switch (kind)
        {
        case 0: ConnectSerial(); break;
        case 1: ConnectIP(); break;
        case 2: ConnectCloudButtons(); break;
        default: write = ConnectCloudKey(); break;
        }
    }
    catch (const ErrorXML& e)
    {
        // Resolve throws before the link and the progress are started, so opening the inputs again
        // is all the undoing needed.
        EnableInput();
        app.m_BadLog.PutErr(e.m_Text.c_str(), e.m_Code, true);
    }
    if (write)
        WriteSettings();
}

void CConnect::ConnectSerial()
{
    m_Reason.clear();
    ClrErr();
    if (!TakeFields())
        return;
    DisableInput();
    StartProgress();
    CTessarineCore& app = App();
    app.m_Net.m_Cloud = false;
    // The same pair of identifiers, 0.1 to 0.0, that CPortNVRAM::Put stamps on every packet.
    app.m_Receiv.m_Ident = CIdentV7(0, 1);
    app.m_Net.m_Ident = CIdentV7(0, 0);
    app.m_Receiv.m_Key.SetDefault();
    // Folder and name are joined as they are, so SerialDir has to end with its separator.
    app.m_Serial.Open((CPortV7::SerialDir() + m_PortName.utf8_string()).c_str());
    m_BtnConnect->SetLabel(_W_(IDS_BTN_DISCONNECT));
    CommonEnd();
    OnBnClickedRead();
}

bool CConnect::CommandLineKey() const
{
    // Started by a starter with the unit's address, its key stands until the person types
    // one into the key field (which is open again after a failed or ended connection, for
    // instance once the unit's key was changed): a typed key is the one used.
    return !isNulIPv6(App().m_ServerAddr) && m_KeyText.empty();
}

// Chooses the key and gives it to the receiver. A key from the start goes through Set, a typed one
// through Create; if the chosen source is empty the default key is used and m_DefaultKey records
// it. TakeFields must have run, since m_KeyText decides between the two sources.
void CConnect::TakeKey()
{
    CTessarineCore& app = App();
    CKeySys key;
    if (!isNulIPv6(app.m_ServerAddr))
        m_Addr = app.m_ServerAddr;
    if (CommandLineKey())
    {
        app.m_DefaultKey = app.m_KeyText.empty();
        if (app.m_DefaultKey)
            key.SetDefault();
        else
            key.Set(app.m_KeyText.c_str());
    }
    else
    {
        const DBString typed = toDBString(m_KeyText);
        app.m_DefaultKey = typed.empty();
        if (app.m_DefaultKey)
            key.SetDefault();
        else
            key.Create(typed.c_str());
    }
    app.m_Receiv.m_Key = key;
}

void CConnect::ConnectIP()
{
    m_Reason.clear();
    ClrErr();
    if (!TakeFields())
        return;
    DisableInput();
    StartProgress();
    CTessarineCore& app = App();
    app.m_KeyEntered = false;
    TakeKey();
    app.m_OwnIdent.SetUnique();
    app.m_Receiv.m_Ident = app.m_OwnIdent;
    // Address, port and m_Cloud have to be set before NewConnection, which copies the peer from
    // them: AddrLU and PortLU when m_Cloud is false, AddrCloud and PortCloud when it is true.
    app.m_Net.m_AddrLU = m_Addr;
    app.m_Net.m_PortLU = m_Port;
    app.m_Net.m_Cloud = false;
    app.m_Net.m_Ident = CIdentV7(m_Node, 0);
    // The link starts afresh: no key of the last unit's save, the peer as given here.
    app.m_Receiv.NewConnection();
    app.m_Receiv.Start();
    app.m_Net.Start();
    m_BtnConnect->SetLabel(_W_(IDS_BTN_DISCONNECT));
    CommonEnd();
    OnBnClickedRead();
}

// Looks up the cloud host and returns the first address found, in IPv6 form. A failed lookup
// throws; an answer without a usable address is logged and gives the all-zero address. The port
// only serves the lookup, and callers set it on the link themselves.
in6_addr CConnect::Resolve(int port)
{
    CTessarineCore& app = App();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(app.m_CloudHost.c_str(), service.c_str(), &hints, &res);
    if (rc != 0)
        throw ErrorXML((app.m_CloudHost + " - " + ResolverErrorText(rc, g_StringENU)).c_str());
    in6_addr out{};
    if (res == nullptr || res->ai_addr == nullptr)
        app.m_PortLog.PutUtf8(app.m_CloudHost + " address not read");
    else if (res->ai_family == AF_INET6)
        out = reinterpret_cast<sockaddr_in6*>(res->ai_addr)->sin6_addr;
    else if (res->ai_family == AF_INET)
    {
        // s_addr is already in network byte order and is handed over without conversion.
        out = ToIPv6(static_cast<int>(reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr));
    }
    else
        app.m_PortLog.PutUtf8(app.m_CloudHost + " AF_???? " + std::to_string(res->ai_family));
    if (res)
        ::freeaddrinfo(res);
    return out;
}

void CConnect::ConnectCloudButtons()
{
    CTessarineCore& app = App();
    // Both flags are cleared before the link starts, because the failure text further down is
    // chosen from what they became during this attempt.
    app.m_UnitFound = false;
    app.m_LinkGranted = false;
    m_Reason.clear();
    ShowErr(_W_(IDS_SEARCH_CLOUD));
    if (!TakeFields())
        return;
    DisableInput();
    // Without the installation's guest key this link is refused, never tried with a guess.
    app.MakeGuest(toDBString(wxConfigBase::Get()->Read(wxS("/Param/CloudGuest"),
                                                       wxString::FromUTF8(CTessarineCore::s_DefGuest))));
    const in6_addr cloud = Resolve(app.m_CloudPortButtons);
    ShowErr(_W_(IDS_PRESS_BUTTONS));
    StartProgress();
    app.m_KeyEntered = false;
    app.m_Receiv.m_Key.Set(app.m_Guest.m_Key);
    app.m_OwnIdent.SetUnique();
    app.m_Receiv.m_Ident = app.m_OwnIdent;
    app.m_Net.m_AddrLU = cloud;
    app.m_Net.m_PortLU = app.m_CloudPortButtons;
    // Although the packets go to the cloud service, the link treats it as the unit itself: its
    // address sits in m_AddrLU, and ChanDecod does not look for a key carried in the datagram.
    app.m_Net.m_Cloud = false;
    app.m_Net.m_Ident = CIdentV7(m_Node, 0);
    // The link starts afresh: no key of the last unit's save, the peer as given here.
    app.m_Receiv.NewConnection();
    app.m_Receiv.Start();
    app.m_Net.Start();
    m_BtnConnect->SetLabel(_W_(IDS_BTN_DISCONNECT));
    CommonEnd();

    // The reset comes before the ask is sent. Done afterwards, it could erase an answer that had
    // already arrived and the wait would run to its end.
    app.ResetEventWaitWho();
    CPackV7 who = app.NewPack();
    who.SetAsk(CPackV7::typAskCmd, 0, CPackV7::dirToLU, nullptr, 0);
    app.m_Net.Put(who);
    m_Waiting = true;
    // Waits up to 9 seconds while window events go on running, so the progress timer keeps ticking
    // and presses still reach OnBnClickedConnect.
    const bool answered = app.WaitEventWaitWho(9);
    m_Waiting = false;
    if (!answered)
    {
        // Tells how far the attempt came: m_UnitFound is set once a packet from the cloud node
        // arrives, so without it the service was not found; without m_LinkGranted the unit was not
        // found; with both, the buttons were not pressed. The link stays up until the timer closes
        // it.
        Fail(_W_(!app.m_UnitFound      ? IDS_CLOUD_NOT_FOUND
                 : !app.m_LinkGranted ? IDS_LU_NOT_FOUND
                                      : IDS_BUTTONS_NOT_PRESSED));
        return;
    }
    ShowErr(_W_(IDS_AUTHORISED));
    page::Host().Frame()->StartLink();
    SendBlockAsks();
}

// Returns false only when the typed key breaks the key rules, and the settings are then not
// written; a timeout or a field that fails its check returns true.
bool CConnect::ConnectCloudKey()
{
    CTessarineCore& app = App();
    // Zero has to mean "no answer in this attempt", since the failure text below tests
    // LastCloudTime for it.
    app.m_Receiv.ResetCloudTime();
    app.m_LinkGranted = false;
    m_Reason.clear();
    ClrErr();
    if (!TakeFields())
        return true;
    if (CommandLineKey())
        TakeKey();
    else
    {
        const DBString typed = toDBString(m_KeyText);
        const int rule = CheckKeyRules(typed);
        if (rule != 0)
        {
            TavrMessageBox(rule == IDS_NO_KEY ? _W_(IDS_NO_KEY) : toWxString(KeyRulesText()),
                           wxString::FromUTF8(CTessarineCore::App), wxOK | wxICON_ERROR);
            return false;
        }
        app.m_DefaultKey = false;
        app.m_Receiv.m_Key.Create(typed.c_str());
    }
    // Comes after the key check, so a refused key leaves the fields open for correction.
    DisableInput();
    const in6_addr cloud = Resolve(app.m_CloudPortKey);
    StartProgress();
    app.m_KeyEntered = false;
    app.m_OwnIdent.SetUnique();
    app.m_Receiv.m_Ident = app.m_OwnIdent;
    app.m_Net.m_AddrCloud = cloud;
    app.m_Net.m_PortCloud = app.m_CloudPortKey;
    app.m_Net.m_Cloud = true;
    app.m_Net.m_Ident = CIdentV7(m_Node, 0);
    // The link starts afresh: no key of the last unit's save, the peer as given here.
    app.m_Receiv.NewConnection();
    app.m_Receiv.Start();
    app.m_Net.Start();
    m_BtnConnect->SetLabel(_W_(IDS_BTN_DISCONNECT));
    CommonEnd();

    // NewConnection clears the expected key and the sender's key but not the receiver's, so this
    // is still the key chosen above. Its 16 bytes go as data of the identification ask, which the
    // buttons kind sends empty.
    const CKeySys unitKey = app.m_Receiv.m_Key;
    app.ResetEventWaitWho();
    CPackV7 who = app.NewPack();
    who.SetAsk(CPackV7::typAskCmd, 0, CPackV7::dirToLU, unitKey.Data(), 16);
    app.m_Net.Put(who);
    m_Waiting = true;
    const bool answered = app.WaitEventWaitWho(9);
    m_Waiting = false;
    if (!answered)
    {
        Fail(_W_(app.m_Receiv.LastCloudTime() == 0 ? IDS_CLOUD_NOT_FOUND
                 : !app.m_LinkGranted               ? IDS_LU_NOT_FOUND
                                                    : IDS_INVALID_KEY));
        return true;
    }
    page::Host().Frame()->StartLink();
    SendBlockAsks();
    return true;
}

void CConnect::OnTimerConnect(wxTimerEvent&)
{
    Tick();
}

// Advances the gauge, and on tick number s_TimeoutTicks gives the connection up. The gauge gets
// the count before it is raised, so the first tick shows 0, and the value is held at the gauge's
// maximum.
void CConnect::Tick()
{
    if (m_Gauge)
        m_Gauge->SetValue(std::min(m_Ticks, s_TimeoutTicks - 1));
    ++m_Ticks;
    if (m_Ticks < s_TimeoutTicks)
        return;
    ShowErr(TimeOutText());
    m_Timer.Stop();
    // Acts as a press of the button: the link is up, so the handler disconnects. Being queued, it
    // runs after this timer call has returned, and if a cloud wait is still going the handler puts
    // it off until the wait ends.
    wxQueueEvent(this, new wxCommandEvent(ID_CMD_CONNECT, wxID_ANY));
}
