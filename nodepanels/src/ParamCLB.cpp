#include "ParamCLB.h"

#include "NodeExchange.h"

#include "bus/Slot.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include <algorithm>

namespace {

enum : unsigned short
{
    IDS_SAVE = 25035,
    IDS_WRITE_RESTART = 25039,
    IDS_REFRESH = 25041,
    IDS_READ_FAILED = 25083,
    IDS_KEY = 25086,
    IDS_KEY_LEVEL = 25087,
    IDS_KEY_REGION = 25088,
    IDS_KEY_NUMBER = 25089,
    IDS_SIGNAL = 25090,
    IDS_DEV_TYPE = 25091,
    IDS_DEV_LB = 25092,
    IDS_DEV_IT = 25093,
    IDS_NOT_DEFINED = 25094,
    IDS_QUARTZ = 25095,
    IDS_SOUND_OFF = 25096,
    IDS_SOUND_CLASSIC = 25097,
    IDS_SOUND_KEY = 25098,
    IDS_SOUND_ON = 25099,
    IDS_SOUND = 25100,
    IDS_VIEW_LINK = 25101,
    IDS_VIEW_CLASSIC = 25102,
    IDS_VIEW = 25103,
    IDS_POWER60 = 25107,
    IDS_NO_OVERLOAD = 25108,
};

wxStaticText* Label(wxWindow* parent, unsigned short id, const wxSize& size)
{
    // As wide as asked, as high as its text, so that it centres beside its field.
    return new wxStaticText(parent, wxID_ANY, _W_(id), wxDefaultPosition, wxSize(size.x, -1),
                            wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
}

wxChoice* Choice(wxWindow* parent, const wxSize& size, const wxArrayString& items, int* target)
{
    auto* c = new wxChoice(parent, wxID_ANY, wxDefaultPosition, size, items);
    c->SetValidator(wxGenericValidator(target));
    return c;
}

}  // namespace

CParamCLB::CParamCLB(CSlot* slot, wxWindow* parent, CNodeHost& host) : CNodeDialog(parent, slot, wxString(), host)
{
    SetTitle(TypeTitle());
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto row = [top](wxSizer* s) { top->Add(s, 0, wxALL | wxEXPAND, 2); };

    // 1: the service key and the two buttons.
    auto* r1 = new wxBoxSizer(wxHORIZONTAL);
    auto* key = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_KEY));
    const std::pair<unsigned short, int*> keys[] = {
        {IDS_KEY_LEVEL, &m_KeyLevel}, {IDS_KEY_REGION, &m_KeyRegion}, {IDS_KEY_NUMBER, &m_KeyNumber}};
    for (const auto& [id, target] : keys)
    {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(Label(key->GetStaticBox(), id, wxSize(96, 32)), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
        auto* t = new wxTextCtrl(key->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, 32),
                                 wxTE_READONLY);
        // Room for the longest value the key holds (its number is a signed word).
        t->SetMinSize(wxSize(std::max(64, t->GetSizeFromTextSize(t->GetTextExtent("-32768")).x), 32));
        t->SetValidator(IntValidator(target, _W_(id), -1, -1));
        line->Add(t);
        key->Add(line);
    }
    r1->Add(key, 0, wxRIGHT, 4);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    m_Refresh = new wxButton(this, wxID_ANY, _W_(IDS_REFRESH), wxDefaultPosition, wxSize(128, 32));
    m_Save = new wxButton(this, wxID_ANY, _W_(IDS_SAVE), wxDefaultPosition, wxSize(128, 32));
    buttons->Add(m_Refresh, 0, wxBOTTOM, 4);
    buttons->Add(m_Save);
    r1->Add(buttons);
    row(r1);

    // 2: the signal level and the device kinds.
    auto* r2 = new wxBoxSizer(wxHORIZONTAL);
    auto* level = new wxStaticBoxSizer(wxHORIZONTAL, this, _W_(IDS_SIGNAL));
    // The field comes before the slider: taking the values leaves the slider's position.
    m_LevelText = new wxTextCtrl(level->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(32, 32),
                                 wxTE_READONLY);
    m_LevelText->SetValidator(IntValidator(&m_Values.SignalLevel, _W_(IDS_SIGNAL), -1, -1));
    m_Slider = new wxSlider(level->GetStaticBox(), wxID_ANY, 1, 1, 8, wxDefaultPosition, wxSize(128, 32));
    m_Slider->SetValidator(wxGenericValidator(&m_Values.SignalLevel));
    level->Add(m_LevelText, 0, wxRIGHT, 4);
    level->Add(m_Slider);
    r2->Add(level, 0, wxRIGHT, 4);
    auto* kinds = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_DEV_TYPE));
    m_DevLB = new wxCheckBox(kinds->GetStaticBox(), wxID_ANY, _W_(IDS_DEV_LB));
    m_DevLB->SetValidator(wxGenericValidator(&m_Values.DevLB));
    m_DevIT = new wxCheckBox(kinds->GetStaticBox(), wxID_ANY, _W_(IDS_DEV_IT));
    m_DevIT->SetValidator(wxGenericValidator(&m_Values.DevIT));
    // As wide as their box: the device kind gives them other labels once the node has
    // answered, longer ones among them.
    kinds->Add(m_DevLB, 0, wxEXPAND);
    kinds->Add(m_DevIT, 0, wxEXPAND);
    r2->Add(kinds, 1);
    row(r2);

    // 3..5: the three lists.
    auto list = [&](unsigned short label, int width, const wxArrayString& items, int* target) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        r->Add(Label(this, label, wxSize(192, 32)), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
        wxChoice* c = Choice(this, wxSize(width, 32), items, target);
        r->Add(c, 0, wxALIGN_CENTER_VERTICAL);
        row(r);
        return c;
    };
    wxArrayString quartz;
    quartz.Add(_W_(IDS_NOT_DEFINED));
    quartz.Add("4.3MHz");
    quartz.Add("4.8MHz");
    quartz.Add("4.55MHz");
    m_Quartz = list(IDS_QUARTZ, 192, quartz, &m_Values.Quartz);
    wxArrayString sound;
    for (unsigned short id : {IDS_SOUND_OFF, IDS_SOUND_CLASSIC, IDS_SOUND_KEY, IDS_SOUND_ON})
        sound.Add(_W_(id));
    m_Sound = list(IDS_SOUND, 384, sound, &m_Values.SoundMode);
    wxArrayString view;
    view.Add(_W_(IDS_VIEW_LINK));
    view.Add(_W_(IDS_VIEW_CLASSIC));
    m_View = list(IDS_VIEW, 288, view, &m_Values.ViewMode);

    // 6: the supply and the overload check.
    auto* r6 = new wxBoxSizer(wxVERTICAL);
    m_Power60 = new wxCheckBox(this, wxID_ANY, _W_(IDS_POWER60));
    m_Power60->SetValidator(wxGenericValidator(&m_Values.Power60));
    m_NoOverload = new wxCheckBox(this, wxID_ANY, _W_(IDS_NO_OVERLOAD));
    m_NoOverload->SetValidator(wxGenericValidator(&m_Values.NoOverload));
    r6->Add(m_Power60, 0, wxBOTTOM, 4);
    r6->Add(m_NoOverload);
    row(r6);
    SetSizerAndFit(top);

    m_Refresh->Bind(wxEVT_BUTTON, &CParamCLB::OnBnClickedRefresh, this);
    m_Save->Bind(wxEVT_BUTTON, &CParamCLB::OnBnClickedClbSave, this);
    m_Slider->Bind(wxEVT_SCROLL_THUMBTRACK, &CParamCLB::OnSliderScroll, this);
    Bind(wxEVT_INIT_DIALOG, &CParamCLB::OnInitDialog, this);
}

void CParamCLB::OnInitDialog(wxInitDialogEvent&)
{
    Ask();
    TransferDataToWindow();
    SetTypCLB();
}

void CParamCLB::Ask()
{
    const auto lock = LockSlot();
    m_pSlot->AddMes(0, CMes::mesConfig, static_cast<unsigned char>(0));
    m_pSlot->AddMes(0, CMes::mesStatePoll, static_cast<unsigned char>(0));
    for (int word : {1, 2, 8, 13, 16, 17})
        m_pSlot->AddMes(0, CMes::mesNVRAMAsk, static_cast<unsigned char>(word));
    m_pSlot->Put();
}

void CParamCLB::OnBnClickedRefresh(wxCommandEvent&)
{
    Ask();
}

bool CParamCLB::TransferDataToWindow()
{
    {
        // The key is shown only while it is inserted; the slot keeps the last one read.
        const auto lock = LockSlot();
        const bool inserted = m_pSlot->m_SostCLB.KeyInserted();
        m_KeyLevel = inserted ? m_pSlot->m_KeyLevel : 0;
        m_KeyRegion = inserted ? m_pSlot->m_KeyRegion : 0;
        m_KeyNumber = inserted ? m_pSlot->m_KeyNumber : 0;
    }
    return wxDialog::TransferDataToWindow();
}

void CParamCLB::OnSliderScroll(wxScrollEvent&)
{
    m_Values.SignalLevel = m_Slider->GetValue();
    m_LevelText->ChangeValue(wxString::Format("%d", m_Values.SignalLevel));
}

wxWindow* CParamCLB::Control(CClbRules::control c) const
{
    switch (c)
    {
    case CClbRules::ctlDevLB:
        return m_DevLB;
    case CClbRules::ctlDevIT:
        return m_DevIT;
    case CClbRules::ctlQuartz:
        return m_Quartz;
    case CClbRules::ctlSound:
        return m_Sound;
    case CClbRules::ctlView:
        return m_View;
    case CClbRules::ctl60V:
        return m_Power60;
    case CClbRules::ctlOverload:
        return m_NoOverload;
    }
    return nullptr;
}

void CParamCLB::SetTypCLB()
{
    int typ = 0, major = 0, minor = 0;
    {
        const auto lock = LockSlot();
        typ = m_pSlot->m_TypDev;
        major = m_pSlot->m_VersMajor;
        minor = m_pSlot->m_VersMinor;
    }
    const CClbRules::Restriction r = CClbRules::Restrict(typ, major, minor);
    if (r.labelLB != 0)
        m_DevLB->SetLabel(_W_(r.labelLB));
    if (r.labelIT != 0)
        m_DevIT->SetLabel(_W_(r.labelIT));
    for (CClbRules::control c : r.disable)
        Control(c)->Disable();
    for (CClbRules::control c : r.enable)
        Control(c)->Enable();
}

void CParamCLB::EnableCtrl(bool on)
{
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_Slider, m_DevLB, m_DevIT, m_Quartz, m_Sound, m_View,
                                                        m_Power60, m_NoOverload})
        w->Enable(on);
    if (on)
        SetTypCLB();
}

void CParamCLB::Handle(const CMes& m)
{
    if (m.m_Typ == CMes::mesConfigReply)
    {
        SetTitle(TypeTitle());
        SetTypCLB();
    }
    else if (m.m_Typ == CMes::mesStateCLB)
    {
        const auto lock = LockSlot();
        m_pSlot->m_SostCLB = m;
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
            if (word == 1)
            {
                m_pSlot->m_KeyLevel = static_cast<unsigned char>(value >> 8);
                m_pSlot->m_KeyRegion = static_cast<unsigned char>(value);
            }
            else if (word == 2)
                m_pSlot->m_KeyNumber = static_cast<short>(value);
        }
        if (word != 1 && word != 2)
            CClbRules::Take(m_Values, word, value);
        TransferDataToWindow();
    }
    else if (IsRestartAlert(m))
    {
        TransferDataToWindow();
        Ask();
    }
}

void CParamCLB::OnBnClickedClbSave(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    unsigned short old[4];
    const int words[4] = {8, 13, 16, 17};
    bool read = true;
    {
        const auto lock = LockSlot();
        for (int i = 0; i < 4 && read; ++i)
            read = m_pSlot->m_NvRam.GetWord(words[i], old[i]);
    }
    if (!read)
    {
        TavrMessageBox(_W_(IDS_READ_FAILED), GetTitle(), wxOK, this);
        return;
    }
    if (TavrMessageBox(_W_(IDS_WRITE_RESTART), GetTitle(), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    EnableCtrl(false);
    const unsigned short values[4] = {CClbRules::Word8(old[0], m_Values), CClbRules::Word13(old[1], m_Values),
                                      CClbRules::Word16(old[2], m_Values), CClbRules::Word17(m_Values)};
    m_Check.Clear();
    {
        const auto lock = LockSlot();
        for (int i = 0; i < 4; ++i)
        {
            m_pSlot->AddMesSetNVRAM(32, words[i], values[i]);
            m_Check.ExpectWord(words[i], values[i]);
        }
    }
    if (SendAndConfirm(true))
        Restart();
    EnableCtrl(true);
}
