#include "pages/PageMQTT.h"

#include "pages/PageUtil.h"
#include "strings/TessarineRes.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

CMQTT::CMQTT(wxWindow* parent) : PropertySheetPanel(parent) {}

void CMQTT::Init()
{
    // Settings at the left, the unit's state at the right.
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(BuildSettings(), 0, wxEXPAND | wxALL, 4);
    top->Add(BuildStatus(), 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(top);
}

wxSizer* CMQTT::BuildSettings()
{
    auto* settings = new wxFlexGridSizer(2, 4, 4);

    m_CheckEnable = new wxCheckBox(this, wxID_ANY, _W_(IDS_ENABLE_MQTT));
    m_CheckEnable->SetValidator(wxGenericValidator(&m_Enable));
    auto* retained = new wxCheckBox(this, wxID_ANY, _W_(IDS_T_RETAINED));
    retained->SetValidator(wxGenericValidator(&m_Retained));
    settings->Add(m_CheckEnable, 0, wxALIGN_CENTER_VERTICAL);
    settings->Add(retained, 0, wxALIGN_CENTER_VERTICAL);

    wxArrayString qos;
    qos.Add(wxS("0"));
    qos.Add(wxS("1"));
    qos.Add(wxS("2"));
    auto* pub = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, qos);
    pub->SetValidator(wxGenericValidator(&m_QoSPublish));
    auto* sub = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, qos);
    sub->SetValidator(wxGenericValidator(&m_QoSSubscribe));
    auto pubRow = new wxBoxSizer(wxHORIZONTAL);
    pubRow->Add(pub, 0, wxRIGHT, 4);
    pubRow->Add(new wxStaticText(this, wxID_ANY, _W_(IDS_T_QOS_PUB)), 0, wxALIGN_CENTER_VERTICAL);
    auto subRow = new wxBoxSizer(wxHORIZONTAL);
    subRow->Add(sub, 0, wxRIGHT, 4);
    subRow->Add(new wxStaticText(this, wxID_ANY, _W_(IDS_T_QOS_SUB)), 0, wxALIGN_CENTER_VERTICAL);
    settings->Add(pubRow);
    settings->Add(subRow);

    const wxSize label(150, 32);
    m_EditBroker = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32));
    m_EditBroker->SetMaxLength(31);
    m_EditBroker->SetValidator(StringValidator(&m_BrokerName, wxEmptyString, 0));
    settings->Add(page::Label(this, IDS_BROKER_NAME, label), 0, wxALIGN_CENTER_VERTICAL);
    settings->Add(m_EditBroker);

    m_EditPort = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(80, 32));
    m_EditPort->SetValidator(IntValidator(&m_BrokerPort, _W_(IDS_BROKER_PORT), 1024, 65534));
    auto* ssl = new wxCheckBox(this, wxID_ANY, _W_(IDS_T_SSL));
    ssl->SetValidator(wxGenericValidator(&m_SSL));
    auto* portRow = new wxBoxSizer(wxHORIZONTAL);
    portRow->Add(m_EditPort, 0, wxRIGHT, 8);
    portRow->Add(ssl, 0, wxALIGN_CENTER_VERTICAL);
    settings->Add(page::Label(this, IDS_BROKER_PORT, label), 0, wxALIGN_CENTER_VERTICAL);
    settings->Add(portRow);

    wxTextCtrl* texts[3];
    const unsigned short textLabels[3] = {IDS_T_LOGIN, IDS_T_PASSWORD, IDS_T_TOPIC};
    wxString* fields[3] = {&m_Login, &m_Password, &m_Descriptor};
    for (int i = 0; i < 3; ++i)
    {
        texts[i] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32),
                                  i == 1 ? wxTE_PASSWORD : 0);
        texts[i]->SetMaxLength(31);
        texts[i]->SetValidator(StringValidator(fields[i], wxEmptyString, 0));
        settings->Add(page::Label(this, textLabels[i], label), 0, wxALIGN_CENTER_VERTICAL);
        settings->Add(texts[i]);
        texts[i]->Bind(wxEVT_TEXT, &CMQTT::OnEnChange, this);
    }
    m_CheckEnable->Bind(wxEVT_CHECKBOX, &CMQTT::OnEnChange, this);
    retained->Bind(wxEVT_CHECKBOX, &CMQTT::OnEnChange, this);
    ssl->Bind(wxEVT_CHECKBOX, &CMQTT::OnEnChange, this);
    pub->Bind(wxEVT_CHOICE, &CMQTT::OnEnChange, this);
    sub->Bind(wxEVT_CHOICE, &CMQTT::OnEnChange, this);
    m_EditBroker->Bind(wxEVT_TEXT, &CMQTT::OnEnChange, this);
    m_EditPort->Bind(wxEVT_TEXT, &CMQTT::OnEnChange, this);
    return settings;
}

wxSizer* CMQTT::BuildStatus()
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_STATUS_BOX));
    wxWindow* b = box->GetStaticBox();
    auto* status = page::ReadOnly(b, wxSize(-1, 32));
    status->SetValidator(wxGenericValidator(&m_Status));
    m_StatusCtrls.push_back(status);
    box->Add(status, 0, wxEXPAND | wxALL, 4);
    auto* grid = new wxFlexGridSizer(2, 4, 4);
    auto addRow = [&](unsigned short text, wxWindow* field, wxWindow*) {
        grid->Add(page::Label(b, text, wxSize(176, 32)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(field, 0, wxALIGN_CENTER_VERTICAL);
    };
    auto* ip = page::ReadOnly(b, wxSize(176, 32));
    ip->SetValidator(IPv4Validator(&m_BrokerIP, wxEmptyString));
    m_StatusCtrls.push_back(ip);
    addRow(IDS_BROKER_IP, ip, nullptr);
    auto intField = [&](int* v) {
        auto* f = page::ReadOnly(b, wxSize(176, 32));
        f->SetValidator(wxGenericValidator(v));
        m_StatusCtrls.push_back(f);
        return f;
    };
    auto textField = [&](wxString* v) {
        auto* f = page::ReadOnly(b, wxSize(176, 32));
        f->SetValidator(wxGenericValidator(v));
        m_StatusCtrls.push_back(f);
        return f;
    };
    addRow(IDS_BROKER_PORT, intField(&m_CurBrokerPort), nullptr);
    addRow(IDS_CLIENT_PORT, intField(&m_ClientPort), nullptr);
    addRow(IDS_SOCKET_STATE, textField(&m_SocketState), nullptr);
    addRow(IDS_CONNECT_STATE, textField(&m_ConnectState), nullptr);
    auto* reconnect = new wxButton(b, wxID_ANY, _W_(IDS_RECONNECT));
    addRow(IDS_RECONNECTS, intField(&m_Reconnects), reconnect);
    addRow(IDS_QUEUE_SIZE, intField(&m_QueueSize), nullptr);
    addRow(IDS_RECEIVED, intField(&m_Received), nullptr);
    auto* refresh = new wxButton(b, wxID_ANY, _W_(IDS_REFRESH));
    addRow(IDS_SENDED, intField(&m_Sended), refresh);
    box->Add(grid, 0, wxALL, 4);
    // The two asks of the state under it.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(reconnect, 0, wxRIGHT, 8);
    buttons->Add(refresh, 0);
    box->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    reconnect->Bind(wxEVT_BUTTON, &CMQTT::OnBnClickedReconnectMqtt, this);
    refresh->Bind(wxEVT_BUTTON, &CMQTT::OnBnClickedRefreshMqtt, this);
    return box;
}

void CMQTT::Ask(unsigned char what)
{
    page::App().PutAsk(28, &what, 1);
}

void CMQTT::SetActive()
{
    CMqttData d;
    if (d.Load(page::App().m_Image))
        m_Change = true;
    m_Enable = d.m_Enable;
    m_Retained = d.m_Retained;
    m_SSL = d.m_SSL;
    m_QoSPublish = d.m_QoSPublish;
    m_QoSSubscribe = d.m_QoSSubscribe;
    m_BrokerName = toWxString(d.m_BrokerName);
    m_BrokerPort = d.m_BrokerPort;
    m_Login = toWxString(d.m_Login);
    m_Password = toWxString(d.m_Password);
    m_Descriptor = toWxString(d.m_Descriptor);
    DataToPanel();
    Ask(0x01);
}

bool CMQTT::KillActive()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    CMqttData d;
    d.m_Enable = m_Enable;
    d.m_Retained = m_Retained;
    d.m_SSL = m_SSL;
    d.m_QoSPublish = m_QoSPublish;
    d.m_QoSSubscribe = m_QoSSubscribe;
    d.m_BrokerName = toDBString(m_BrokerName);
    d.m_BrokerPort = m_BrokerPort;
    d.m_Login = toDBString(m_Login);
    d.m_Password = toDBString(m_Password);
    d.m_Descriptor = toDBString(m_Descriptor);
    d.Store(page::App().m_Image);
    page::HandOver(m_Change);
    return true;
}

void CMQTT::DataToPanel()
{
    TransferDataToWindow();
}

bool CMQTT::TakeState(const unsigned char* data, int n)
{
    CMqttState s;
    if (!s.Decode(data, n))
        return false;
    m_Status = toWxString(s.m_Status);
    m_BrokerIP = s.m_BrokerIP;
    m_CurBrokerPort = s.m_CurBrokerPort;
    m_ClientPort = s.m_ClientPort;
    m_SocketState = toWxString(s.m_SocketState);
    m_ConnectState = toWxString(s.m_ConnectState);
    m_Reconnects = s.m_Reconnects;
    m_QueueSize = s.m_QueueSize;
    m_Received = s.m_Received;
    m_Sended = s.m_Sended;
    page::TransferStatus(m_StatusCtrls);
    return true;
}

void CMQTT::OnEnChange(wxCommandEvent&)
{
    m_Change = true;
    page::EnableSave();
}

void CMQTT::OnBnClickedReconnectMqtt(wxCommandEvent&)
{
    Ask(0x80);
}

void CMQTT::OnBnClickedRefreshMqtt(wxCommandEvent&)
{
    Ask(0x01);
}
