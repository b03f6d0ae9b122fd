#include "v7link/KeyBatch.h"

#include "strings/LURes.h"
#include "host/AppHost.h"
#include "layout/PageLayout.h"

#include "text/StringTable.h"
#include "ui/WxText.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/valgen.h>

namespace KeyBatch {

wxString KeyLU::s_NameKey;
CKeySys KeyLU::s_Key;
int KeyLU::s_LinkIdent = 0;
DBString KeyLU::s_LinkKey;
in6_addr KeyLU::s_LinkIP{};
int KeyLU::s_LinkPort = 0;

// ---- the engine ------------------------------------------------------------------------------

void ChangKey::CLBNVRAM::SetKey()
{
    CUnitKeyField::Store(*this, KeyLU::s_Key.Data());
}

ChangKey::ChangKey(KeyLU* dialog)
    : CReporting<CChangRun>(dialog, AppHost().Pool(), "ChangKey::PacketProc", L"ChangKey")
{
    AddSecret(CUnitKeyField::s_Offset, CUnitKeyField::s_Last);
}

bool ChangKey::Start(int node, const DBString& key, const in6_addr& server, int port)
{
    return Run(node, key, server, port);
}

void ChangKey::ClearImages()
{
    m_Image.Clear();
    m_Before.Clear();
}

unsigned short ChangKey::ErrorText() const
{
    return IDL_KEY_ERROR;
}

void ChangKey::OnIdent(const CPackV7&)
{
    BadPut((m_Description + _S_(IDL_KEY_QUERY)).c_str(), false);
    QueueRead(CUnitKeyField::s_Offset, CUnitKeyField::s_Len);
}

void ChangKey::OnMemory(const CPackV7& p)
{
    if (m_Image.IsKnovKey() || !TakeMemory(m_Image, p) || !m_Image.IsKnovKey())
        return;
    m_Before = m_Image;
    m_Image.SetKey();
    WriteChanged(m_Image, m_Image == m_Before, IDL_KEY_SAVING, {{CUnitKeyField::s_Offset, CUnitKeyField::s_Len}});
}

// ---- the dialog ------------------------------------------------------------------------------

KeyLU::KeyLU(wxWindow* parent, int node, const in6_addr& server, int port, const DBString& key, bool autoStart,
             bool closeWhenDone)
    : CChangDialog(parent, _W_(IDL_KEY_TITLE) + wxString::Format(" %d", node), autoStart, closeWhenDone,
                   "KeyLU::WorkItemFunc"),
      m_Engine(this)
{
    s_LinkIdent = node;
    s_LinkKey = key;
    s_LinkIP = server;
    s_LinkPort = port;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(MerovaxPage::Label(this, _W_(IDL_KEY_LABEL), 120), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_Choice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(288, -1));
    const TAVRDomain::CDomainCFG& domain = MerovaxPage::Domain();
    for (size_t i = 0; i < domain.KeyCount(); ++i)
        if (domain.Key(i)->UseCloud)
            m_Choice->Append(toWxString(domain.Key(i)->Note));
    m_Choice->SetValidator(wxGenericValidator(&s_NameKey));
    row->Add(m_Choice, 0, wxALIGN_CENTER_VERTICAL);
    Column()->Add(row, 0, wxEXPAND | wxALL, 2);
    AddControls(_W_(IDL_KEY));
    TransferDataToWindow();
}

bool KeyLU::getData()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    const TAVRDomain::CDomainKey* k = MerovaxPage::Domain().FindNote(toDBString(s_NameKey).c_str());
    if (k == nullptr)
    {
        MerovaxPage::Warn(_W_(IDL_NO_KEY), this);
        return false;
    }
    s_Key = k->m_Key;
    return true;
}

CChangRun::Outcome KeyLU::Work()
{
    m_Engine.Start(s_LinkIdent, s_LinkKey, s_LinkIP, s_LinkPort);
    return m_Engine.LastOutcome();
}

KeyBatchLU::KeyBatchLU(wxWindow* parent, const std::vector<LUForCfg>& units, const in6_addr& server, int port)
    : CBatchDialog(parent, units, "KeyBatchLU::Cfg", 512), m_Server(server), m_Port(port)
{
}

int KeyBatchLU::RunUnit(const CLUForCfg& unit, bool autoStart, wxString& status,
                        CChangRun::Outcome& outcome)
{
    KeyLU dialog(this, unit.m_Node, m_Server, m_Port, unit.m_Key, autoStart, true);
    const int result = dialog.ShowModal();
    status = dialog.LastStatus();
    outcome = dialog.Outcome();
    return result;
}

}  // namespace KeyBatch
