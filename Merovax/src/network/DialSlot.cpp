#include "network/DialSlot.h"

#include "network/DialRules.h"
#include "strings/DrvRes.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>


namespace {

wxSizer* Column(wxWindow* parent, unsigned short label, const wxSize& size, wxComboBox*& list)
{
    auto* col = new wxBoxSizer(wxVERTICAL);
    col->Add(new wxStaticText(parent, wxID_ANY, _W_(label), wxDefaultPosition, size, wxALIGN_CENTRE_HORIZONTAL), 0,
             wxEXPAND);
    list = new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, size, 0, nullptr,
                          wxCB_DROPDOWN | wxCB_READONLY);
    col->Add(list, 0, wxEXPAND);
    return col;
}

}  // namespace

CDialSlot::CDialSlot(CSlot* slot, bool flag, wxWindow* parent)
    : CNetNodeDialog(parent, IDD_SLOT, false), m_pSlot(slot), m_Flag(flag)
{
    m_CloseAtOnce = m_Flag;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(Column(this, IDS_DEVICE_TYPE, wxSize(192, 32), m_KindList), 1, wxALL | wxEXPAND, 4);
    row->Add(Column(this, IDS_SLOT, wxSize(96, 32), m_SlotList), 1, wxALL | wxEXPAND, 4);
    row->Add(Column(this, IDS_NM_IN, wxSize(128, 32), m_UnitInList), 1, wxALL | wxEXPAND, 4);
    row->Add(Column(this, IDS_SLOT_IN, wxSize(128, 32), m_SlotInList), 1, wxALL | wxEXPAND, 4);
    for (int i = 0; i < CDialRules::Kinds; ++i)
        m_KindList->Append(_W_(CDialRules::KindText(i)));
    top->Add(row, 0, wxALL | wxEXPAND, 4);
    m_SoftBox = new wxCheckBox(this, wxID_ANY, _W_(IDS_SOFTWARE));
    top->Add(m_SoftBox, 0, wxALL | wxEXPAND, 4);
    SetSizerAndFit(top);
    TransferDataToWindow();
    m_SlotList->Enable(false);
    m_UnitInList->Enable(false);
    m_SlotInList->Enable(false);
    m_SoftBox->Enable(false);

    m_KindList->Bind(wxEVT_COMBOBOX, &CDialSlot::OnCbnSelchangeTypslot, this);
    m_SoftBox->Bind(wxEVT_CHECKBOX, &CDialSlot::OnBnClickedProgramm, this);
    m_UnitInList->Bind(wxEVT_COMBOBOX, &CDialSlot::OnCbnSelchangeUmInp, this);
}

bool CDialSlot::TransferDataToWindow()
{
    m_KindList->SetSelection(m_Kind);
    m_SlotList->SetValue(m_SlotText);
    m_UnitInList->SetValue(m_UnitInText);
    m_SlotInList->SetValue(m_SlotInText);
    m_SoftBox->SetValue(m_Soft);
    return true;
}

bool CDialSlot::TransferDataFromWindow()
{
    m_Kind = m_KindList->GetSelection();
    m_SlotText = m_SlotList->GetValue();
    m_UnitInText = m_UnitInList->GetValue();
    m_SlotInText = m_SlotInList->GetValue();
    m_Soft = m_SoftBox->GetValue();
    return true;
}

void CDialSlot::Fill(wxComboBox* list, const std::vector<int>& numbers)
{
    for (int n : numbers)
        list->Append(wxString::Format("%d", n));
}

void CDialSlot::OnCbnSelchangeTypslot(wxCommandEvent&)
{
    TransferDataFromWindow();
    for (wxComboBox* list : {m_SlotList, m_UnitInList, m_SlotInList})
    {
        list->Clear();
        list->SetValue(wxEmptyString);
    }
    m_SlotText.clear();
    m_UnitInText.clear();
    m_SlotInText.clear();
    m_Code = CDialRules::KindCode(m_Kind);
    m_SlotList->Enable(true);
    m_UnitInList->Enable(m_Code == CSlot::slotIMI);
    m_SlotInList->Enable(false);
    const bool canSoft = CSlot::CanProgramm(static_cast<CSlot::typSlot>(m_Code));
    m_SoftBox->Enable(canSoft);
    if (!canSoft)
    {
        m_SoftBox->SetValue(false);
        m_Soft = false;
    }
    int refusal = 0;
    Fill(m_SlotList, CDialRules::SlotNumbers(*m_pSlot->m_pUM, m_Code, m_Soft, refusal));
    if (refusal != 0)
    {
        Refuse(refusal);
        return;
    }
    if (m_Code == CSlot::slotIMI)
    {
        const std::vector<int> units = CDialRules::FreeUnits(*m_pSlot->m_pUM);
        Fill(m_UnitInList, units);
        if (units.empty())
            Refuse(IDE_NO_FREE_UM);
    }
}

void CDialSlot::OnBnClickedProgramm(wxCommandEvent& event)
{
    m_Changed = true;
    OnCbnSelchangeTypslot(event);
}

void CDialSlot::OnCbnSelchangeUmInp(wxCommandEvent&)
{
    TransferDataFromWindow();
    m_SlotInList->Clear();
    m_SlotInList->SetValue(wxEmptyString);
    m_SlotInText.clear();
    m_SlotInList->Enable(true);
    CPult* p = m_pSlot->Pult();
    const std::optional<int> unit = ReadFieldNumber(wxString(), m_UnitInText, 0, 255, nullptr);
    CUM* far = p != nullptr && unit ? p->m_TabUM.FindUM(*unit) : nullptr;
    if (far == nullptr)
        return;
    Fill(m_SlotInList, CDialRules::LineEnds(*far));
}

bool CDialSlot::getContr()
{
    if (m_Code == 0)
    {
        Refuse(IDE_NO_SLOT_TYPE);
        return false;
    }
    if (m_SlotText.empty())
    {
        Refuse(IDE_NO_SLOT_NUMBER);
        return false;
    }
    if (m_Code == CSlot::slotIMI)
    {
        if (m_UnitInText.empty())
        {
            Refuse(IDE_NO_NM_IN);
            return false;
        }
        if (m_SlotInText.empty())
        {
            Refuse(IDE_NO_SLOT_IN);
            return false;
        }
    }
    // Each number read whole within its field, or the field named with its range.
    wxString refusal;
    const std::optional<int> number = ReadFieldNumber(_W_(IDS_SLOT), m_SlotText, 0, 15, &refusal);
    std::optional<int> linkUnit = 0, linkSlot = 0;
    if (number && m_Code == CSlot::slotIMI)
    {
        linkUnit = ReadFieldNumber(_W_(IDS_NM_IN), m_UnitInText, 0, 255, &refusal);
        if (linkUnit)
            linkSlot = ReadFieldNumber(_W_(IDS_SLOT_IN), m_SlotInText, 0, 15, &refusal);
    }
    else if (number)
    {
        // Not a line end: the fields may be empty; what they hold is still read whole.
        if (!m_UnitInText.empty())
            linkUnit = ReadFieldNumber(_W_(IDS_NM_IN), m_UnitInText, 0, 255, &refusal);
        if (linkUnit && !m_SlotInText.empty())
            linkSlot = ReadFieldNumber(_W_(IDS_SLOT_IN), m_SlotInText, 0, 15, &refusal);
    }
    if (!number || !linkUnit || !linkSlot)
    {
        Refuse(refusal);
        return false;
    }
    if (CSlot* other = m_pSlot->m_pUM->m_TabSlot.FindBlok(*number); other != nullptr && other != m_pSlot)
    {
        Refuse(IDE_SLOT_EXISTS);
        return false;
    }
    m_pSlot->m_TypSlot = static_cast<CSlot::typSlot>(m_Code);
    m_pSlot->m_Program = m_Soft;
    m_pSlot->m_Number = *number;
    m_pSlot->m_LinkUM = *linkUnit;
    m_pSlot->m_LinkSlot = *linkSlot;
    return true;
}
