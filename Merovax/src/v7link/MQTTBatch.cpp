#include "v7link/MQTTBatch.h"

#include "strings/LURes.h"
#include "host/AppHost.h"
#include "layout/PageLayout.h"

#include "text/StringTable.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

namespace MQTTBatch {

bool MQTTLU::s_Enable = false;
bool MQTTLU::s_Retained = false;
int MQTTLU::s_Publish = 0;
int MQTTLU::s_Subscribe = 0;
wxString MQTTLU::s_NameServer;
int MQTTLU::s_PortServer = 0;
bool MQTTLU::s_SSL = false;
wxString MQTTLU::s_Login;
wxString MQTTLU::s_Passwd;
int MQTTLU::s_LinkIdent = 0;

// ---- the engine ------------------------------------------------------------------------------

void ChangMQTT::CLBNVRAM::SetMQTT()
{
    CUnitMqtt m;
    m.m_Enable = MQTTLU::s_Enable;
    m.m_Retained = MQTTLU::s_Retained;
    m.m_SSL = MQTTLU::s_SSL;
    m.m_QoSPublish = MQTTLU::s_Publish;
    m.m_QoSSubscribe = MQTTLU::s_Subscribe;
    m.m_BrokerName = toDBString(MQTTLU::s_NameServer);
    m.m_BrokerPort = MQTTLU::s_PortServer;
    m.m_Login = toDBString(MQTTLU::s_Login);
    m.m_Password = toDBString(MQTTLU::s_Passwd);
    m.m_Descriptor.Format(L"LU%d", MQTTLU::s_LinkIdent);
    m.Store(*this);
}

ChangMQTT::ChangMQTT(MQTTLU* dialog)
    : CReporting<CChangRun>(dialog, AppHost().Pool(), "ChangMQTT::PacketProc", L"ChangMQTT")
{
    AddSecret(CUnitMqtt::s_Password, CUnitMqtt::s_Password + CUnitMqtt::s_TextLen - 1);
}

bool ChangMQTT::Start(int node, const DBString& key, const in6_addr& server, int port)
{
    return Run(node, key, server, port);
}

void ChangMQTT::ClearImages()
{
    m_Image.Clear();
    m_Before.Clear();
}

unsigned short ChangMQTT::ErrorText() const
{
    return IDL_MQTT_ERROR;
}

void ChangMQTT::OnIdent(const CPackV7&)
{
    BadPut((m_Description + _S_(IDL_MQTT_QUERY)).c_str(), false);
    if ((m_Caps30 & 1) == 0)
    {
        BadPut((m_Description + _S_(IDL_NO_MQTT)).c_str(), false);
        return;
    }
    QueueRead(CUnitMqtt::s_Flags, 3);
    // The texts too: a unit that holds the settings already is then left alone.
    QueueRead(CUnitMqtt::s_Broker, 128);
}

void ChangMQTT::OnMemory(const CPackV7& p)
{
    if (m_Image.IsKnovAll() || !TakeMemory(m_Image, p) || !m_Image.IsKnovAll())
        return;
    m_Before = m_Image;
    m_Image.SetMQTT();
    WriteChanged(m_Image, m_Image == m_Before, IDL_MQTT_SAVING,
                 {{CUnitMqtt::s_Flags, 3}, {CUnitMqtt::s_Broker, 64}, {CUnitMqtt::s_Password, 64}});
}

// ---- the dialog ------------------------------------------------------------------------------

namespace {

constexpr int kLabel = 200;

wxBoxSizer* Labelled(wxWindow* parent, wxSizer* column, const wxString& label)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(MerovaxPage::Label(parent, label, kLabel), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    column->Add(row, 0, wxEXPAND | wxALL, 2);
    return row;
}

wxChoice* QoS(wxWindow* parent)
{
    auto* c = new wxChoice(parent, wxID_ANY);
    for (const char* v : {"0", "1", "2"})
        c->Append(v);
    return c;
}

}  // namespace

MQTTLU::MQTTLU(wxWindow* parent, int node, const in6_addr& server, int port, const DBString& key, bool autoStart,
               bool closeWhenDone)
    : CChangDialog(parent, _W_(IDL_MQTT_TITLE) + wxString::Format(" %d", node), autoStart, closeWhenDone,
                   "MQTTLU::WorkItemFunc"),
      m_Server(server),
      m_Port(port),
      m_Key(key),
      m_Engine(this)
{
    s_LinkIdent = node;
    wxSizer* c = Column();
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    m_EnableBox = new wxCheckBox(this, wxID_ANY, _W_(IDL_ENABLE_MQTT));
    m_EnableBox->SetValidator(wxGenericValidator(&s_Enable));
    m_RetainedBox = new wxCheckBox(this, wxID_ANY, _W_(IDL_RETAINED));
    m_RetainedBox->SetValidator(wxGenericValidator(&s_Retained));
    boxes->Add(m_EnableBox, 0, wxALL, 4);
    boxes->Add(m_RetainedBox, 0, wxALL, 4);
    c->Add(boxes, 0, wxEXPAND);

    auto* qos = new wxFlexGridSizer(2, 4, 4);
    m_Publish = QoS(this);
    m_Publish->SetValidator(wxGenericValidator(&s_Publish));
    qos->Add(m_Publish);
    qos->Add(new wxStaticText(this, wxID_ANY, _W_(IDL_QOS_PUBLISH)), 0, wxALIGN_CENTER_VERTICAL);
    m_Subscribe = QoS(this);
    m_Subscribe->SetValidator(wxGenericValidator(&s_Subscribe));
    qos->Add(m_Subscribe);
    qos->Add(new wxStaticText(this, wxID_ANY, _W_(IDL_QOS_SUBSCRIBE)), 0, wxALIGN_CENTER_VERTICAL);
    c->Add(qos, 0, wxALL, 4);

    m_Broker = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(240, -1));
    m_Broker->SetMaxLength(31);
    m_Broker->SetValidator(StringValidator(&s_NameServer, _W_(IDL_BROKER), 0));
    Labelled(this, c, _W_(IDL_BROKER))->Add(m_Broker, 0, wxALIGN_CENTER_VERTICAL);
    m_PortField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
    m_PortField->SetValidator(IntValidator(&s_PortServer, _W_(IDL_BROKER_PORT), 1024, 65534));
    m_SslBox = new wxCheckBox(this, wxID_ANY, _W_(IDL_SSL));
    m_SslBox->SetValidator(wxGenericValidator(&s_SSL));
    auto* portRow = Labelled(this, c, _W_(IDL_BROKER_PORT));
    portRow->Add(m_PortField, 0, wxALIGN_CENTER_VERTICAL);
    portRow->Add(m_SslBox, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
    m_Login = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(240, -1));
    m_Login->SetMaxLength(31);
    m_Login->SetValidator(StringValidator(&s_Login, _W_(IDL_LOGIN), 0));
    Labelled(this, c, _W_(IDL_LOGIN))->Add(m_Login, 0, wxALIGN_CENTER_VERTICAL);
    m_Password = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(240, -1), wxTE_PASSWORD);
    m_Password->SetMaxLength(31);
    m_Password->SetValidator(StringValidator(&s_Passwd, _W_(IDL_PASSWORD), 0));
    Labelled(this, c, _W_(IDL_PASSWORD))->Add(m_Password, 0, wxALIGN_CENTER_VERTICAL);
    Labelled(this, c, _W_(IDL_TOPIC))->Add(new wxStaticText(this, wxID_ANY, _W_(IDL_TOPIC_VALUE)), 0,
                                          wxALIGN_CENTER_VERTICAL);
    AddControls(_W_(IDL_MQTT));
    TransferDataToWindow();
}

bool MQTTLU::getData()
{
    return Validate() && TransferDataFromWindow();
}

CChangRun::Outcome MQTTLU::Work()
{
    m_Engine.Start(s_LinkIdent, m_Key, m_Server, m_Port);
    return m_Engine.LastOutcome();
}

MQTTBatchLU::MQTTBatchLU(wxWindow* parent, const std::vector<LUForCfg>& units, const in6_addr& server, int port)
    : CBatchDialog(parent, units, "MQTTBatchLU::Cfg", 300), m_Server(server), m_Port(port)
{
}

int MQTTBatchLU::RunUnit(const CLUForCfg& unit, bool autoStart, wxString& status,
                        CChangRun::Outcome& outcome)
{
    MQTTLU dialog(this, unit.m_Node, m_Server, m_Port, unit.m_Key, autoStart, true);
    const int result = dialog.ShowModal();
    status = dialog.LastStatus();
    outcome = dialog.Outcome();
    return result;
}

}  // namespace MQTTBatch
