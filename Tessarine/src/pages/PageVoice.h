// The voice page: intercom sensitivity and volume in the car and in the engine room.
#pragma once

#include "pages/PageData.h"

#include "ui/PropertySheetPanel.h"

class wxCheckBox;
class wxSlider;
class wxScrollEvent;

class CVoice : public PropertySheetPanel
{
public:
    explicit CVoice(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void DataToPanel();
    void OnSliderScroll(wxScrollEvent& event);
    void OnBnClickedCarVolRecAvto(wxCommandEvent& event);
    void OnBnClickedMpVolRecAvto(wxCommandEvent& event);

    int m_CarVolRec = 0, m_CarVol = 0, m_MpVolRec = 0, m_MpVol = 0;
    bool m_CarVolRecAuto = false, m_MpVolRecAuto = false;
    wxSlider* m_Slider[4] = {};
    wxCheckBox* m_CarAuto = nullptr;
    wxCheckBox* m_MpAuto = nullptr;
};
