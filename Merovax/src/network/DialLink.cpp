#include "network/DialLink.h"

#include "strings/DrvRes.h"
#include "host/AppHost.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

CDialLink::CDialLink(CLinkVUV* link, bool update, wxWindow* parent)
    : CNetNodeDialog(parent, IDD_LINK, update), m_pLink(link)
{
    m_UM = link->m_UM;
    m_Slot = link->m_Slot;
    m_IP = static_cast<int>(link->m_IP.m_Value);
    m_IPDop1 = static_cast<int>(link->m_IPDop1.m_Value);
    m_IPDop2 = static_cast<int>(link->m_IPDop2.m_Value);
    m_DataPort = link->m_DataPort;
    m_VoicePort = static_cast<int>(link->m_VoicePort.GetValue());
    m_Note = toWxString(link->m_Note);
    if (const auto* b = dynamic_cast<const CMParamVUV*>(link->m_pParam.get()))
    {
        m_MaxRetry = b->MaxRetry;
        m_IntervalNext = b->IntervalNext;
        for (int i = 0; i < 3; ++i)
            m_Use[i] = b->UseInterface[i] - 1;
        if (b->IsDyn)
            m_DynText = CAppHost::ToStr(b->NumRec, static_cast<int>(b->DynIP.m_Value),
                                          static_cast<int>(b->DynPort.GetValue()));
        m_CurText = wxString::Format("%d", b->NumRec + 1);
        if (!b->IsDyn)
            m_CurText += " - " + toWxString(b->DynIP.GetString());
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxSize label(256, 32);
    auto field = [&](wxWindow* parent2, const wxSize& size, int maxLen) {
        auto* t = new wxTextCtrl(parent2, wxID_ANY, wxEmptyString, wxDefaultPosition, size);
        if (maxLen > 0)
            t->SetMaxLength(maxLen);
        t->Bind(wxEVT_TEXT, &CDialLink::OnChange, this);
        return t;
    };
    auto intRow = [&](unsigned short id, int* value, int min, int max, const wxSize& size, int maxLen) {
        wxTextCtrl* t = field(this, size, maxLen);
        t->SetValidator(IntValidator(value, _W_(id), min, max));
        top->Add(Row(this, id, label, t), 0, wxALL | wxEXPAND, 2);
    };
    auto ipRow = [&](unsigned short id, int* value) {
        wxTextCtrl* t = field(this, wxSize(160, 32), 0);
        t->SetValidator(IPv4Validator(value, _W_(id)));
        top->Add(Row(this, id, label, t), 0, wxALL | wxEXPAND, 2);
    };
    intRow(IDS_COL_NM, &m_UM, 0, 254, wxSize(96, 32), 0);
    intRow(IDS_COL_NM + 1, &m_Slot, 0, 14, wxSize(96, 32), 0);
    ipRow(IDS_PRIMARY_IP, &m_IP);
    ipRow(IDS_ADD_IP1, &m_IPDop1);
    ipRow(IDS_ADD_IP2, &m_IPDop2);
    intRow(IDS_DATA_PORT, &m_DataPort, 5000, 65534, wxSize(64, 32), 5);
    intRow(IDS_VOICE_PORT_UDP, &m_VoicePort, 5000, 65534, wxSize(64, 32), 5);
    intRow(IDS_ATTEMPTS, &m_MaxRetry, 1, 20, wxSize(64, 32), 2);
    intRow(IDS_INTERVAL, &m_IntervalNext, 1, 10, wxSize(64, 32), 2);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_USE_IFACES));
    const wxString numbers[] = {"1", "2", "3"};
    const unsigned short roles[] = {IDS_AS_MAIN, IDS_AS_FIRST, IDS_AS_SECOND};
    for (int i = 0; i < 3; ++i)
    {
        m_UseList[i] = new wxComboBox(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, 32), 3,
                                      numbers, wxCB_DROPDOWN | wxCB_READONLY);
        box->Add(Row(box->GetStaticBox(), roles[i], label, m_UseList[i]), 0, wxALL | wxEXPAND, 2);
    }
    top->Add(box, 0, wxALL | wxEXPAND, 2);
    wxTextCtrl* note = field(this, wxSize(256, 32), 0);
    note->SetValidator(StringValidator(&m_Note, _W_(IDD_NOTE), 0));
    top->Add(Row(this, IDD_NOTE, label, note), 0, wxALL | wxEXPAND, 2);
    auto* dyn = new wxTextCtrl(this, wxID_ANY, m_DynText, wxDefaultPosition, wxSize(256, 32), wxTE_READONLY);
    top->Add(Row(this, IDS_DYN_IP, label, dyn), 0, wxALL | wxEXPAND, 2);
    auto* cur = new wxTextCtrl(this, wxID_ANY, m_CurText, wxDefaultPosition, wxSize(256, 32), wxTE_READONLY);
    top->Add(Row(this, IDS_CUR_IFACE, label, cur), 0, wxALL | wxEXPAND, 2);
    SetSizerAndFit(top);
    TransferDataToWindow();
}

bool CDialLink::TransferDataToWindow()
{
    if (!wxDialog::TransferDataToWindow())
        return false;
    for (int i = 0; i < 3; ++i)
        m_UseList[i]->SetSelection(m_Use[i] >= 0 && m_Use[i] <= 2 ? m_Use[i] : 0);
    return true;
}

bool CDialLink::TransferDataFromWindow()
{
    if (!wxDialog::TransferDataFromWindow())
        return false;
    for (int i = 0; i < 3; ++i)
        m_Use[i] = std::max(0, m_UseList[i]->GetSelection());
    return true;
}

bool CDialLink::getContr()
{
    if (m_Slot == 8 || m_Slot == 9 || m_Slot > 14)
    {
        Refuse(IDE_SLOT_RANGE);
        return false;
    }
    if (m_VoicePort == m_DataPort)
    {
        Refuse(IDE_SAME_PORTS);
        return false;
    }
    CLinkVUVTab* tab = m_pLink->m_pTab;
    if (tab != nullptr)
    {
        if (CLinkVUV* other = tab->FindUM(m_UM); other != nullptr && other != m_pLink)
        {
            Refuse(IDE_LINK_UM);
            return false;
        }
        const std::pair<int, unsigned short> addrs[] = {
            {m_IP, IDE_LINK_IP}, {m_IPDop1, IDE_LINK_IP1}, {m_IPDop2, IDE_LINK_IP2}};
        for (const auto& [ip, id] : addrs)
            if (ip != 0)
                if (CLinkVUV* other = tab->FindIP(static_cast<unsigned>(ip)); other != nullptr && other != m_pLink)
                {
                    Refuse(id);
                    return false;
                }
    }
    m_pLink->m_UM = m_UM;
    m_pLink->m_Slot = m_Slot;
    m_pLink->m_IP.m_Value = static_cast<unsigned>(m_IP);
    m_pLink->m_IPDop1.m_Value = static_cast<unsigned>(m_IPDop1);
    m_pLink->m_IPDop2.m_Value = static_cast<unsigned>(m_IPDop2);
    m_pLink->m_DataPort = static_cast<std::uint16_t>(m_DataPort);
    m_pLink->m_VoicePort.SetValue(static_cast<unsigned>(m_VoicePort));
    m_pLink->m_Note = toDBString(m_Note);
    if (auto* b = dynamic_cast<CMParamVUV*>(m_pLink->m_pParam.get()))
    {
        b->MaxRetry = m_MaxRetry;
        b->IntervalNext = m_IntervalNext;
        for (int i = 0; i < 3; ++i)
            b->UseInterface[i] = m_Use[i] + 1;
    }
    return true;
}
