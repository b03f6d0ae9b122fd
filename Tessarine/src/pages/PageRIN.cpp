#include "pages/PageRIN.h"

#include "pages/PageUtil.h"
#include "strings/TessarineRes.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

CRIN::CRIN(wxWindow* parent) : PropertySheetPanel(parent) {}

void CRIN::Init()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_EditFloors = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, 32));
    m_EditFloors->SetValidator(IntValidator(&m_NegFloors, _W_(IDS_NEG_FLOORS), 0, 5));
    m_NoteFloors = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_NoteFloors->Hide();
    page::Row(top, page::Label(this, IDS_NEG_FLOORS, wxSize(256, 32)), m_EditFloors, m_NoteFloors);
    m_CheckFloor0 = new wxCheckBox(this, wxID_ANY, _W_(IDS_FLOOR0), wxDefaultPosition, wxSize(160, 32));
    m_CheckFloor0->SetValidator(wxGenericValidator(&m_Floor0));
    page::Row(top, page::LabelText(this, wxEmptyString, wxSize(256, 32)), m_CheckFloor0);
    wxArrayString langs;
    for (const char* name : CRinData::s_NameLanguage)
        langs.Add(wxString::FromUTF8(name));
    langs.Add(wxS("----"));
    m_ListLang1 = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(128, 32), langs);
    m_ListLang1->SetValidator(wxGenericValidator(&m_Lang1));
    page::Row(top, page::Label(this, IDS_LANG1, wxSize(256, 32)), m_ListLang1);
    m_ListLang2 = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(128, 32), langs);
    m_ListLang2->SetValidator(wxGenericValidator(&m_Lang2));
    page::Row(top, page::Label(this, IDS_LANG2, wxSize(256, 32)), m_ListLang2);
    m_SliderGain = new wxSlider(this, wxID_ANY, 0, 0, 15, wxDefaultPosition, wxSize(160, 32));
    m_SliderGain->SetValidator(wxGenericValidator(&m_Gain));
    page::Row(top, page::Label(this, IDS_GAIN, wxSize(256, 32)), m_SliderGain);
    auto* test = new wxButton(this, wxID_ANY, _W_(IDS_SOUND_CHECK), wxDefaultPosition, wxSize(160, 32));
    page::Row(top, page::LabelText(this, wxEmptyString, wxSize(256, 32)), test);

    m_EditFloors->Bind(wxEVT_TEXT, &CRIN::OnFloorsTyped, this);
    m_CheckFloor0->Bind(wxEVT_CHECKBOX, &CRIN::OnEnChange, this);
    m_ListLang1->Bind(wxEVT_CHOICE, &CRIN::OnEnChange, this);
    m_ListLang2->Bind(wxEVT_CHOICE, &CRIN::OnEnChange, this);
    m_SliderGain->Bind(wxEVT_SCROLL_THUMBTRACK, &CRIN::OnSliderScroll, this);
    test->Bind(wxEVT_BUTTON, &CRIN::OnBnClickedTestRin, this);
    SetSizerAndFit(top);
}

CRinData CRIN::Data() const
{
    CRinData d;
    d.m_Gain = m_Gain;
    d.m_Lang1 = m_Lang1;
    d.m_Lang2 = m_Lang2;
    d.m_NegFloors = m_NegFloors;
    d.m_Byte1124 = m_Byte1124;
    d.m_Floor0 = m_Floor0;
    return d;
}

void CRIN::SetActive()
{
    CRinData d;
    d.Load(page::App().m_Image);
    m_Gain = std::min(d.m_Gain, 15);
    m_Lang1 = d.m_Lang1;
    m_Lang2 = d.m_Lang2;
    m_NegFloors = d.m_NegFloors;
    m_Byte1124 = d.m_Byte1124;
    m_Floor0 = d.m_Floor0;
    m_FloorsAsStored = m_NegFloors < 0 || m_NegFloors > 5;
    DataToPanel();
}

bool CRIN::TakeValues()
{
    for (wxWindow* w : GetChildren()) {
        if (w == m_EditFloors && m_FloorsAsStored)
            continue;
        if (wxValidator* v = w->GetValidator(); v != nullptr && !v->Validate(this))
            return false;
    }
    return TransferDataFromWindow();
}

bool CRIN::KillActive()
{
    if (!TakeValues())
        return false;
    Data().Store(page::App().m_Image);
    page::HandOver(m_Change);
    return true;
}

void CRIN::DataToPanel()
{
    // Showing the unit's values is no change of the person's and must not offer Save,
    // whatever events the toolkit's controls send while they are set.
    m_Filling = true;
    TransferDataToWindow();
    m_Filling = false;
    ShowFloorsNote();
}

void CRIN::ShowFloorsNote()
{
    if (m_NoteFloors == nullptr)
        return;
    m_NoteFloors->SetLabel(m_FloorsAsStored ? wxString::Format(_W_(IDS_RIN_UNIT_VALUE), m_NegFloors) : wxString());
    m_NoteFloors->Show(m_FloorsAsStored);
    Layout();
}

void CRIN::OnFloorsTyped(wxCommandEvent& event)
{
    if (m_Filling)
        return;
    if (m_FloorsAsStored) {
        m_FloorsAsStored = false;
        ShowFloorsNote();
    }
    OnEnChange(event);
}

void CRIN::OnEnChange(wxCommandEvent&)
{
    if (m_Filling)
        return;
    m_Change = true;
    page::EnableSave();
}

void CRIN::OnSliderScroll(wxScrollEvent& event)
{
    event.Skip();
    if (m_Filling)
        return;
    m_Change = true;
    page::EnableSave();
}

void CRIN::OnBnClickedTestRin(wxCommandEvent&)
{
    if (!TakeValues())
        return;
    const std::vector<unsigned char> data = Data().SoundCheck();
    CTessarineCore& app = page::App();
    CPackV7 p = app.NewPack();
    p.SetAsk(8, 1, CPackV7::dirToLU, data.data(), static_cast<int>(data.size()));
    app.Put(p);
}
