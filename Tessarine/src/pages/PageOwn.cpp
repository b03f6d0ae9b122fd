#include "pages/PageOwn.h"

#include "pages/PageUtil.h"
#include "strings/TessarineRes.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

COwn::COwn(wxWindow* parent) : PropertySheetPanel(parent) {}

void COwn::Init()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);

    auto* head = new wxBoxSizer(wxHORIZONTAL);
    auto* typ = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_TYP_CONNECT));
    const unsigned short modes[3] = {IDS_RB_DHCP, IDS_RB_STATIC, IDS_RB_PPPOE};
    for (int i = 0; i < 3; ++i)
    {
        m_Mode3[i] = new wxRadioButton(typ->GetStaticBox(), wxID_ANY, _W_(modes[i]), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        typ->Add(m_Mode3[i], 0, wxALL, 2);
    }
    typ->SetMinSize(wxSize(176, -1));
    head->Add(typ, 0, wxALL, 4);
    auto* ports = new wxBoxSizer(wxVERTICAL);
    auto* dport = m_EditDataPort = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, 32));
    // A port is two bytes of the unit's memory, and 65535 is its mark of none (read back as
    // the default): a port past them is refused at its field, never kept as another one.
    dport->SetValidator(IntValidator(&m_DataPort, _W_(IDS_OWN_DATA_PORT), COwnData::s_MinPort, COwnData::s_MaxPort));
    page::Row(ports, page::Label(this, IDS_OWN_DATA_PORT, wxSize(96, 32)), dport);
    auto* vport = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, 32));
    vport->SetValidator(IntValidator(&m_VoicePort, _W_(IDS_OWN_VOICE_PORT), COwnData::s_MinPort, COwnData::s_MaxPort));
    page::Row(ports, page::Label(this, IDS_OWN_VOICE_PORT, wxSize(96, 32)), vport);
    head->Add(ports, 0);
    left->Add(head, 0, wxEXPAND);

    const wxSize label(128, 32);
    m_EditLogin = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(192, 32));
    m_EditLogin->SetValidator(StringValidator(&m_Login, wxEmptyString, 0));
    page::Row(left, page::Label(this, IDS_LOGIN, label), m_EditLogin);
    m_EditPassword = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(192, 32), wxTE_PASSWORD);
    m_EditPassword->SetValidator(StringValidator(&m_Password, wxEmptyString, 0));
    page::Row(left, page::Label(this, IDS_PASSWORD, label), m_EditPassword);
    const unsigned short addrLabels[4] = {IDS_OWN_IP, IDS_MASK, IDS_GATEWAY, IDS_DNS};
    std::uint32_t* addrs[4] = {&m_IP, &m_Mask, &m_Gateway, &m_DNS};
    for (int i = 0; i < 4; ++i)
    {
        m_EditAddr[i] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(192, 32));
        m_EditAddr[i]->SetValidator(IPv4Validator(addrs[i], _W_(addrLabels[i])));
        page::Row(left, page::Label(this, addrLabels[i], label), m_EditAddr[i]);
        m_EditAddr[i]->Bind(wxEVT_TEXT, &COwn::OnEnChange, this);
    }
    top->Add(left, 0, wxALL, 4);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_STATUS_BOX));
    wxWindow* b = box->GetStaticBox();
    auto text = [&](wxString* v, int w) {
        auto* f = page::ReadOnly(b, wxSize(w, 32));
        f->SetValidator(wxGenericValidator(v));
        m_StatusCtrls.push_back(f);
        return f;
    };
    auto number = [&](int* v) {
        auto* f = page::ReadOnly(b, wxSize(96, 32));
        f->SetValidator(wxGenericValidator(v));
        m_StatusCtrls.push_back(f);
        return f;
    };
    auto address = [&](std::uint32_t* v) {
        auto* f = page::ReadOnly(b, wxSize(192, 32));
        f->SetValidator(IPv4Validator(v, wxEmptyString));
        m_StatusCtrls.push_back(f);
        return f;
    };
    box->Add(text(&m_StLink, 320), 0, wxALL, 4);
    page::Row(box, page::Label(b, IDS_MAC, label), text(&m_StMAC, 192));
    page::Row(box, page::Label(b, IDS_TYP_CONNECT, label), text(&m_StType, 192));
    box->Add(text(&m_StConnect, 320), 0, wxALL, 4);
    auto* refresh = new wxButton(b, wxID_ANY, _W_(IDS_REFRESH), wxDefaultPosition, wxSize(96, 32));
    page::Row(box, page::Label(b, IDS_OWN_DATA_PORT, label), number(&m_StDataPort), refresh);
    page::Row(box, page::Label(b, IDS_OWN_VOICE_PORT, label), number(&m_StVoicePort));
    page::Row(box, page::Label(b, IDS_OWN_IP, label), address(&m_StIP));
    page::Row(box, page::Label(b, IDS_MASK, label), address(&m_StMask));
    page::Row(box, page::Label(b, IDS_GATEWAY, label), address(&m_StGateway));
    page::Row(box, page::Label(b, IDS_DHCP_SERVER, label), address(&m_StDHCP));
    page::Row(box, page::Label(b, IDS_DNS, label), address(&m_StDNS));
    top->Add(box, 0, wxALL, 4);

    m_Mode3[0]->Bind(wxEVT_RADIOBUTTON, &COwn::OnBnClickedDhcp, this);
    m_Mode3[1]->Bind(wxEVT_RADIOBUTTON, &COwn::OnBnClickedStaticIp, this);
    m_Mode3[2]->Bind(wxEVT_RADIOBUTTON, &COwn::OnBnClickedPppoe, this);
    dport->Bind(wxEVT_TEXT, &COwn::OnEnChange, this);
    vport->Bind(wxEVT_TEXT, &COwn::OnEnChange, this);
    m_EditLogin->Bind(wxEVT_TEXT, &COwn::OnEnChange, this);
    m_EditPassword->Bind(wxEVT_TEXT, &COwn::OnEnChange, this);
    refresh->Bind(wxEVT_BUTTON, &COwn::OnBnClickedOwnRefresh, this);
    SetSizerAndFit(top);
}

void COwn::SetMode(int mode)
{
    m_Mode = mode;
    for (wxTextCtrl* a : m_EditAddr)
        a->Enable(mode == 1);
    m_EditLogin->Enable(mode == 2);
    m_EditPassword->Enable(mode == 2);
}

void COwn::StatusToFields()
{
    m_StLink = toWxString(m_Status.m_StLink);
    m_StMAC = toWxString(m_Status.m_StMAC);
    m_StType = toWxString(m_Status.m_StType);
    m_StDataPort = m_Status.m_StDataPort;
    m_StVoicePort = m_Status.m_StVoicePort;
    m_StIP = m_Status.m_StIP;
    m_StMask = m_Status.m_StMask;
    m_StGateway = m_Status.m_StGateway;
    m_StDHCP = m_Status.m_StDHCP;
    m_StDNS = m_Status.m_StDNS;
    m_StConnect = toWxString(DecodeStatusConnect());
}

void COwn::SetActive()
{
    CTessarineCore& app = page::App();
    m_Mode3[2]->Show(app.IsCM3OrV7());
    COwnData d;
    if (d.Load(app.m_Image))
        m_Change = true;
    m_Mode3[d.m_Mode]->SetValue(true);
    m_DataPort = d.m_DataPort;
    m_VoicePort = d.m_VoicePort;
    m_IP = d.m_IP;
    m_Mask = d.m_Mask;
    m_Gateway = d.m_Gateway;
    m_DNS = d.m_DNS;
    SetMode(d.m_Mode);
    m_Login = toWxString(d.m_Login);
    m_Password = toWxString(d.m_Password);
    StatusToFields();
    DataToPanel();
}

bool COwn::KillActive()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    COwnData d;
    d.m_Mode = m_Mode;
    d.m_DataPort = m_DataPort;
    d.m_VoicePort = m_VoicePort;
    d.m_IP = m_IP;
    d.m_Mask = m_Mask;
    d.m_Gateway = m_Gateway;
    d.m_DNS = m_DNS;
    d.m_Login = toDBString(m_Login);
    d.m_Password = toDBString(m_Password);
    d.Store(page::App().m_Image);
    page::HandOver(m_Change);
    return true;
}

void COwn::DataToPanel()
{
    TransferDataToWindow();
}

void COwn::Clear()
{
    m_Status.Clear();
    m_StReceived = false;
}

void COwn::TakeStatus(const unsigned char* data, int n)
{
    m_Status.Decode(data, n);
    if (m_StReceived)
    {
        StatusToFields();
        page::TransferStatus(m_StatusCtrls);
    }
}

void COwn::OnBnClickedDhcp(wxCommandEvent&)
{
    SetMode(0);
    m_Change = true;
    page::EnableSave();
}

void COwn::OnBnClickedStaticIp(wxCommandEvent&)
{
    SetMode(1);
    m_Change = true;
    page::EnableSave();
}

void COwn::OnBnClickedPppoe(wxCommandEvent&)
{
    SetMode(2);
    m_Change = true;
    page::EnableSave();
}

void COwn::OnEnChange(wxCommandEvent&)
{
    m_Change = true;
    page::EnableSave();
}

void COwn::OnBnClickedOwnRefresh(wxCommandEvent&)
{
    page::App().PutAsk(4, nullptr, 0);
}
