#include "pages/PageVoice.h"

#include "pages/PageUtil.h"
#include "strings/TessarineRes.h"

#include "ui/WxText.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/valgen.h>

CVoice::CVoice(wxWindow* parent) : PropertySheetPanel(parent) {}

void CVoice::Init()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const unsigned short labels[4] = {IDS_CAR_SENS, IDS_CAR_VOL, IDS_ROOM_SENS, IDS_ROOM_VOL};
    int* fields[4] = {&m_CarVolRec, &m_CarVol, &m_MpVolRec, &m_MpVol};
    for (int i = 0; i < 4; ++i)
    {
        const bool sens = i % 2 == 0;
        m_Slider[i] = new wxSlider(this, wxID_ANY, 1, 1, sens ? 14 : 15, wxDefaultPosition, wxSize(160, -1));
        m_Slider[i]->SetValidator(wxGenericValidator(fields[i]));
        m_Slider[i]->Bind(wxEVT_SCROLL_THUMBTRACK, &CVoice::OnSliderScroll, this);
        wxCheckBox* box = nullptr;
        if (sens)
        {
            box = new wxCheckBox(this, wxID_ANY, _W_(IDS_AUTO));
            box->SetValidator(wxGenericValidator(i == 0 ? &m_CarVolRecAuto : &m_MpVolRecAuto));
            (i == 0 ? m_CarAuto : m_MpAuto) = box;
        }
        page::Row(top, page::Label(this, labels[i], wxSize(256, 32)), m_Slider[i], box);
    }
    m_CarAuto->Bind(wxEVT_CHECKBOX, &CVoice::OnBnClickedCarVolRecAvto, this);
    m_MpAuto->Bind(wxEVT_CHECKBOX, &CVoice::OnBnClickedMpVolRecAvto, this);
    SetSizerAndFit(top);
}

void CVoice::SetActive()
{
    CVoiceData d;
    d.Load(page::App().m_Image);
    m_CarVolRec = d.m_CarVolRec;
    m_CarVol = d.m_CarVol;
    m_MpVolRec = d.m_MpVolRec;
    m_MpVol = d.m_MpVol;
    m_CarVolRecAuto = d.m_CarVolRecAuto;
    m_MpVolRecAuto = d.m_MpVolRecAuto;
    m_Slider[0]->Enable(!m_CarVolRecAuto);
    m_Slider[2]->Enable(!m_MpVolRecAuto);
    DataToPanel();
}

bool CVoice::KillActive()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    CVoiceData d;
    d.m_CarVolRec = m_CarVolRec;
    d.m_CarVol = m_CarVol;
    d.m_MpVolRec = m_MpVolRec;
    d.m_MpVol = m_MpVol;
    d.m_CarVolRecAuto = m_CarVolRecAuto;
    d.m_MpVolRecAuto = m_MpVolRecAuto;
    if (d.Store(page::App().m_Image))
        page::EnableSave();
    if (m_CarVolRecAuto)
        m_CarVolRec = 7;
    if (m_MpVolRecAuto)
        m_MpVolRec = 7;
    return true;
}

void CVoice::DataToPanel()
{
    TransferDataToWindow();
}

void CVoice::OnSliderScroll(wxScrollEvent& event)
{
    page::EnableSave();
    event.Skip();
}

void CVoice::OnBnClickedCarVolRecAvto(wxCommandEvent&)
{
    m_CarVolRecAuto = m_CarAuto->GetValue();
    m_Slider[0]->Enable(!m_CarVolRecAuto);
}

void CVoice::OnBnClickedMpVolRecAvto(wxCommandEvent&)
{
    m_MpVolRecAuto = m_MpAuto->GetValue();
    m_Slider[2]->Enable(!m_MpVolRecAuto);
}
