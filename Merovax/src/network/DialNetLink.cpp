#include "network/DialNetLink.h"

#include "network/DialRules.h"
#include "strings/DrvRes.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>


CDialNetLink::CDialNetLink(CLinkNet* link, wxWindow* parent)
    : CNetNodeDialog(parent, IDD_LINK, false), m_pLink(link)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxSize size(128, 32);
    auto column = [&](unsigned short label, wxComboBox*& list) {
        auto* col = new wxBoxSizer(wxVERTICAL);
        col->Add(new wxStaticText(this, wxID_ANY, _W_(label), wxDefaultPosition, size, wxALIGN_CENTRE_HORIZONTAL), 0,
                 wxEXPAND);
        list = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, size, 0, nullptr,
                              wxCB_DROPDOWN | wxCB_READONLY);
        col->Add(list, 0, wxEXPAND);
        row->Add(col, 1, wxALL | wxEXPAND, 4);
    };
    column(IDS_NM_IN, m_UnitList);
    column(IDS_SLOT_IN, m_SlotList);
    if (CSlot* owner = Owner(); owner != nullptr && owner->m_pUM != nullptr)
        for (int u : CDialRules::FreeUnits(*owner->m_pUM))
            m_UnitList->Append(wxString::Format("%3d", u));
    if (m_UnitList->IsListEmpty())
        Refuse(IDE_NO_FREE_UM);
    SetSizerAndFit(row);
    TransferDataToWindow();
    m_SlotList->Enable(false);
    m_UnitList->Bind(wxEVT_COMBOBOX, &CDialNetLink::OnCbnSelchangeLinkUm, this);
}

bool CDialNetLink::TransferDataToWindow()
{
    m_UnitList->SetValue(m_UnitText);
    m_SlotList->SetValue(m_SlotText);
    return true;
}

bool CDialNetLink::TransferDataFromWindow()
{
    m_UnitText = m_UnitList->GetValue();
    m_SlotText = m_SlotList->GetValue();
    return true;
}

void CDialNetLink::OnCbnSelchangeLinkUm(wxCommandEvent&)
{
    TransferDataFromWindow();
    m_SlotList->Clear();
    m_SlotList->SetValue(wxEmptyString);
    m_SlotText.clear();
    m_SlotList->Enable(true);
    CSlot* owner = Owner();
    CPult* p = owner != nullptr ? owner->Pult() : nullptr;
    const std::optional<int> unit = ReadFieldNumber(wxString(), m_UnitText, 0, 255, nullptr);
    CUM* far = p != nullptr && unit ? p->m_TabUM.FindUM(*unit) : nullptr;
    if (far == nullptr)
        return;
    for (int n : CDialRules::LinkEnds(*owner, *far))
        m_SlotList->Append(wxString::Format("%d", n));
    const CMParUM* b = CDispCfg::Par(far);
    if (b != nullptr && b->Mono && m_SlotList->FindString("7") != wxNOT_FOUND)
    {
        m_SlotText = "7";
        m_SlotList->SetValue("7");
    }
}

bool CDialNetLink::getContr()
{
    if (m_UnitText.empty())
    {
        Refuse(IDE_NO_NM_IN);
        return false;
    }
    if (m_SlotText.empty())
    {
        Refuse(IDE_NO_SLOT_IN);
        return false;
    }
    // Each read whole within its field, or the field named with its range.
    wxString refusal;
    const std::optional<int> unit = ReadFieldNumber(_W_(IDS_NM_IN), m_UnitText, 0, 255, &refusal);
    const std::optional<int> slot = unit ? ReadFieldNumber(_W_(IDS_SLOT_IN), m_SlotText, 0, 15, &refusal) : std::nullopt;
    if (!unit || !slot)
    {
        Refuse(refusal);
        return false;
    }
    m_pLink->m_UM = *unit;
    m_pLink->m_Slot = *slot;
    return true;
}
