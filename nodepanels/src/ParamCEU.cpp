#include "ParamCEU.h"

#include "ClbRules.h"
#include "NodeExchange.h"

#include "bus/Slot.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

enum : unsigned short
{
    IDS_UM = 25007,
    IDS_SLOT = 25008,
    IDS_SAVE = 25035,
    IDS_WRITE_RESTART = 25039,
    IDS_SLOT_RANGE = 25056,
    IDS_READ_FAILED = 25083,
    IDS_CLB_ADDRESS = 25109,
};

constexpr int Word = 8;

}  // namespace

CParamCEU::CParamCEU(CSlot* slot, wxWindow* parent, CNodeHost& host) : CNodeDialog(parent, slot, wxString(), host)
{
    SetTitle(TypeTitle());
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_CLB_ADDRESS));
    auto line = [box](unsigned short id, int* target, int max) {
        auto* l = new wxBoxSizer(wxHORIZONTAL);
        l->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, _W_(id), wxDefaultPosition, wxSize(96, -1),
                                wxALIGN_RIGHT | wxST_NO_AUTORESIZE),
               0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
        auto* t = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, 32));
        t->SetValidator(IntValidator(target, _W_(id), 0, max));
        l->Add(t);
        box->Add(l);
        return t;
    };
    m_UMText = line(IDS_UM, &m_ClbUM, 254);
    m_SlotText = line(IDS_SLOT, &m_ClbSlot, 14);
    // The box is at least as wide as its title.
    box->SetMinSize(wxSize(box->GetStaticBox()->GetTextExtent(_W_(IDS_CLB_ADDRESS)).x + 32, -1));
    top->Add(box, 0, wxALL | wxEXPAND, 2);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    m_Save = new wxButton(this, wxID_ANY, _W_(IDS_SAVE), wxDefaultPosition, wxSize(128, 32));
    buttons->Add(m_Save);
    top->Add(buttons, 0, wxALL | wxEXPAND, 2);
    SetSizerAndFit(top);
    m_Save->Bind(wxEVT_BUTTON, &CParamCEU::OnBnClickedCeuSave, this);
    Bind(wxEVT_INIT_DIALOG, &CParamCEU::OnInitDialog, this);
}

void CParamCEU::OnInitDialog(wxInitDialogEvent&)
{
    Ask();
    TransferDataToWindow();
    EnableCtrl(false);  // until the word arrives
}

void CParamCEU::Ask()
{
    const auto lock = LockSlot();
    m_pSlot->AddMes(0, CMes::mesConfig, static_cast<unsigned char>(0));
    m_pSlot->AddMes(0, CMes::mesStatePoll, static_cast<unsigned char>(0));
    m_pSlot->AddMes(0, CMes::mesNVRAMAsk, static_cast<unsigned char>(Word));
    m_pSlot->Put();
}

void CParamCEU::EnableCtrl(bool on)
{
    m_UMText->Enable(on);
    m_SlotText->Enable(on);
    m_Save->Enable(on);
}

bool CParamCEU::TransferDataFromWindow()
{
    if (!wxDialog::TransferDataFromWindow())
        return false;
    if (CClbRules::CeuSlotAllowed(m_ClbSlot))
        return true;
    TavrMessageBox(_W_(IDS_SLOT_RANGE), GetTitle(), wxOK, this);
    m_SlotText->SetFocus();
    return false;
}

void CParamCEU::Handle(const CMes& m)
{
    if (m.m_Typ == CMes::mesConfigReply)
        SetTitle(TypeTitle());
    else if (m.m_Typ == CMes::mesStateCLB)
    {
        {
            const auto lock = LockSlot();
            m_pSlot->m_SostCLB = m;
        }
        TransferDataToWindow();
    }
    else if (m.m_Typ == CMes::mesNVRAMWord)
    {
        int word = 0;
        unsigned short value = 0;
        if (!m.GetNVRAM(word, value))
            return;
        {
            const auto lock = LockSlot();
            m_pSlot->m_NvRam.SetWord(word, value);
        }
        if (word != Word)
            return;
        m_ClbUM = CClbRules::CeuUnit(value);
        m_ClbSlot = CClbRules::CeuSlot(value);
        TransferDataToWindow();
        EnableCtrl(true);
    }
    else if (IsRestartAlert(m))
    {
        TransferDataToWindow();
        Ask();
    }
}

void CParamCEU::OnBnClickedCeuSave(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    unsigned short old = 0;
    bool read = false;
    {
        const auto lock = LockSlot();
        read = m_pSlot->m_NvRam.GetWord(Word, old);
    }
    if (!read)
    {
        TavrMessageBox(_W_(IDS_READ_FAILED), GetTitle(), wxOK, this);
        return;
    }
    if (TavrMessageBox(_W_(IDS_WRITE_RESTART), GetTitle(), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    EnableCtrl(false);
    const unsigned short value = CClbRules::CeuWord(m_ClbUM, m_ClbSlot);
    m_Check.Clear();
    m_Check.ExpectWord(Word, value);
    {
        const auto lock = LockSlot();
        m_pSlot->AddMesSetNVRAM(32, Word, value);
    }
    if (SendAndConfirm(true))
        Restart();
    EnableCtrl(true);
}
