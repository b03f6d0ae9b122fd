#include "network/DialUM.h"

#include "strings/DrvRes.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

CDialUM::CDialUM(CUM* um, bool existing, wxWindow* parent) : CNetNodeDialog(parent, IDD_UM, existing), m_pUM(um)
{
    m_Number = um->m_Number;
    m_Note = toWxString(um->m_Note);
    const CMParUM* b = CDispCfg::Par(um);
    m_Mono = b != nullptr && b->Mono;
    if (m_Mono)
        if (const CSlot* s7 = um->m_TabSlot.FindBlok(7))
        {
            const int t = s7->m_TypSlot;
            m_TypMono = t == 12 || t == 13 ? 0 : t == 14 || t == 15 ? 1 : t == 16 || t == 17 ? 2 : -1;
        }

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_NumberField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, 32));
    m_NumberField->SetValidator(IntValidator(&m_Number, _W_(IDS_NUMBER), 0, 254));
    top->Add(Row(this, IDS_NUMBER, wxSize(160, 32), m_NumberField), 0, wxALL | wxEXPAND, 4);
    auto* mono = new wxBoxSizer(wxHORIZONTAL);
    m_MonoBox = new wxCheckBox(this, wxID_ANY, _W_(IDS_MONO));
    mono->Add(m_MonoBox, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    const wxString kinds[] = {"Ethernet", "PSTN,GSM", "433MHz/2,4GHz"};
    m_KindList = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32), 3, kinds,
                                wxCB_DROPDOWN | wxCB_READONLY);
    mono->Add(m_KindList, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(mono, 0, wxALL | wxEXPAND, 4);
    m_NoteField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(320, 32));
    m_NoteField->SetValidator(StringValidator(&m_Note, _W_(IDD_NOTE), 0));
    top->Add(Row(this, IDD_NOTE, wxSize(160, 32), m_NoteField), 0, wxALL | wxEXPAND, 4);
    if (existing)
        m_MonoBox->Enable(false);
    m_KindList->Enable(!existing && m_Mono);
    SetSizerAndFit(top);
    TransferDataToWindow();

    m_NumberField->Bind(wxEVT_TEXT, &CDialUM::OnChange, this);
    m_NoteField->Bind(wxEVT_TEXT, &CDialUM::OnChange, this);
    m_KindList->Bind(wxEVT_COMBOBOX, &CDialUM::OnChange, this);
    m_MonoBox->Bind(wxEVT_CHECKBOX, &CDialUM::OnMono, this);
}

bool CDialUM::TransferDataToWindow()
{
    if (!wxDialog::TransferDataToWindow())
        return false;
    m_MonoBox->SetValue(m_Mono);
    m_KindList->SetSelection(m_TypMono >= 0 && m_TypMono <= 2 ? m_TypMono : wxNOT_FOUND);
    return true;
}

bool CDialUM::TransferDataFromWindow()
{
    if (!wxDialog::TransferDataFromWindow())
        return false;
    m_Mono = m_MonoBox->GetValue();
    m_TypMono = m_KindList->GetSelection();
    return true;
}

void CDialUM::OnMono(wxCommandEvent&)
{
    m_Changed = true;
    m_KindList->Enable(m_MonoBox->GetValue());
}

bool CDialUM::getContr()
{
    CPult* p = m_pUM->m_pPult;
    if (CUM* other = p != nullptr ? p->m_TabUM.FindUM(m_Number) : nullptr; other != nullptr && other != m_pUM)
    {
        Refuse(IDE_UM_NUMBER);
        return false;
    }
    if (!m_Existing && m_Mono && m_TypMono < 0)
    {
        Refuse(IDE_NO_MONO_KIND);
        return false;
    }
    m_pUM->m_Number = m_Number;
    if (CMParUM* b = CDispCfg::Par(m_pUM))
        b->Mono = m_Mono;
    m_pUM->m_Note = toDBString(m_Note);
    return true;
}
