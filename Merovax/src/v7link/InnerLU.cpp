#include "v7link/InnerLU.h"

#include "strings/LURes.h"
#include "host/AppHost.h"
#include "layout/PageLayout.h"

#include "text/StringTable.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

namespace InnerLU {

int InnerLinkLU::s_Ident = 0;
int InnerLinkLU::s_PortData = 0;
int InnerLinkLU::s_PortVoice = 0;
int InnerLinkLU::s_MainIP = 0;
wxString InnerLinkLU::s_Domain;
bool InnerLinkLU::s_ExistAlter = false;
int InnerLinkLU::s_TimRet = 5;
int InnerLinkLU::s_AlterIP = 0;

ChangLinks::ChangLinks(InnerLinkLU* dialog, BasePoolThread* pool) : CReporting<ChangLinksV7>(dialog, pool) {}

namespace {

constexpr int kLabel = 220;

wxTextCtrl* Row(wxWindow* parent, wxSizer* column, unsigned short label, int width, int maxLength = 0,
                wxWindow* after = nullptr)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(MerovaxPage::Label(parent, _W_(label), kLabel), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, -1));
    if (maxLength > 0)
        field->SetMaxLength(static_cast<unsigned long>(maxLength));
    row->Add(field, 0, wxALIGN_CENTER_VERTICAL);
    if (after != nullptr)
        row->Add(after, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    column->Add(row, 0, wxEXPAND | wxALL, 2);
    return field;
}

unsigned short ActionText(ChangLinksV7::typChangLink kind)
{
    switch (kind)
    {
    case ChangLinksV7::typInsert: return IDL_INS_LINK;
    case ChangLinksV7::typUpdate: return IDL_UPD_LINK;
    case ChangLinksV7::typInsertOrUpdate: return IDL_INS_UPD_LINK;
    default: return IDL_DEL_LINK;
    }
}

}  // namespace

InnerLinkLU::InnerLinkLU(wxWindow* parent, int node, const in6_addr& server, int port, const DBString& key,
                         ChangLinksV7::typChangLink kind, bool autoStart, bool closeWhenDone)
    : CChangDialog(parent, _W_(IDL_LINK_PARAMS) + wxString::Format(" %d", node), autoStart, closeWhenDone,
                   "InnerLinkLU::WorkItemFunc"),
      m_Engine(this, AppHost().Pool()),
      m_Node(node),
      m_Server(server),
      m_Port(port),
      m_Key(key),
      m_Kind(kind)
{
    const bool del = kind == ChangLinksV7::typDelete;
    wxSizer* c = Column();
    m_IdentField = Row(this, c, IDL_NEIGHBOUR, 120, 8);
    m_IdentField->SetValidator(IntValidator(&s_Ident, _W_(IDL_NEIGHBOUR), 10000000, 16711678));
    m_DataField = Row(this, c, IDL_DATA_PORT, 80);
    m_DataField->SetValidator(IntValidator(&s_PortData, _W_(IDL_DATA_PORT), del ? -1 : 500, 65534));
    m_VoiceField = Row(this, c, IDL_VOICE_PORT, 80);
    m_VoiceField->SetValidator(IntValidator(&s_PortVoice, _W_(IDL_VOICE_PORT), del ? -1 : 500, 65534));

    auto* basic = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDL_BASIC_LINK));
    m_MainIPField = Row(basic->GetStaticBox(), basic, IDL_IP, 160);
    m_MainIPField->SetValidator(IPv4Validator(&s_MainIP, _W_(IDL_IP)));
    m_DomainField = Row(basic->GetStaticBox(), basic, IDL_DOMAIN, 240, 32);
    m_DomainField->SetValidator(wxGenericValidator(&s_Domain));
    c->Add(basic, 0, wxEXPAND | wxALL, 2);

    auto* alt = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDL_ALT_LINK));
    m_AlterBox = new wxCheckBox(alt->GetStaticBox(), wxID_ANY, _W_(IDL_ALT_DEFINED));
    m_AlterBox->SetValidator(wxGenericValidator(&s_ExistAlter));
    alt->Add(m_AlterBox, 0, wxALL, 2);
    auto* minutes = new wxStaticText(alt->GetStaticBox(), wxID_ANY, _W_(IDL_MIN));
    m_TimRetField = Row(alt->GetStaticBox(), alt, IDL_RETURN_TIME, 60, 0, minutes);
    m_TimRetField->SetValidator(IntValidator(&s_TimRet, _W_(IDL_RETURN_TIME), del ? -1 : 1, 240));
    m_AlterIPField = Row(alt->GetStaticBox(), alt, IDL_IP, 160);
    m_AlterIPField->SetValidator(IPv4Validator(&s_AlterIP, _W_(IDL_IP)));
    c->Add(alt, 0, wxEXPAND | wxALL, 2);

    if (del)
        for (wxWindow* w : std::initializer_list<wxWindow*>{m_DataField, m_VoiceField, m_MainIPField, m_DomainField,
                                                            m_AlterBox, m_TimRetField, m_AlterIPField})
            w->Enable(false);
    AddControls(_W_(ActionText(kind)) + wxString::Format(" %d", node));
    TransferDataToWindow();
}

int InnerLinkLU::Check(ChangLinksV7::typChangLink kind)
{
    if (kind == ChangLinksV7::typDelete)
        return 0;
    if (s_MainIP == 0 && s_Domain.empty())
        return IDL_NO_BASIC;
    if (s_ExistAlter && s_AlterIP == 0)
        return IDL_NO_ALT_IP;
    if (s_PortData == s_PortVoice)
        return IDL_SAME_PORTS;
    return 0;
}

bool InnerLinkLU::getData()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    const int refusal = Check(m_Kind);
    if (refusal == 0)
        return true;
    MerovaxPage::Box(_W_(static_cast<unsigned short>(refusal)), wxOK | wxICON_ERROR, this);
    return false;
}

CChangRun::Outcome InnerLinkLU::Work()
{
    // The alternative address goes whatever the box says: the entry's kind follows it.
    m_Engine.Start(m_Node, m_Key, m_Server, m_Port, m_Kind, s_Ident, s_MainIP,
                          std::string(s_Domain.utf8_str()), s_PortData, s_PortVoice, s_AlterIP, s_TimRet);
    return m_Engine.LastOutcome();
}

InnerBatchLinkLU::InnerBatchLinkLU(wxWindow* parent, const std::vector<LUForCfg>& units, const in6_addr& server,
                                   int port, ChangLinksV7::typChangLink kind)
    : CBatchDialog(parent, units, "InnerBatchLinkLU::Cfg", 300), m_Server(server), m_Port(port), m_Kind(kind)
{
}

int InnerBatchLinkLU::RunUnit(const CLUForCfg& unit, bool autoStart, wxString& status,
                              CChangRun::Outcome& outcome)
{
    InnerLinkLU dialog(this, unit.m_Node, m_Server, m_Port, unit.m_Key, m_Kind, autoStart, true);
    const int result = dialog.ShowModal();
    status = dialog.LastStatus();
    outcome = dialog.Outcome();
    return result;
}

}  // namespace InnerLU
