// The speech informer page ("SD RIN"): languages, negative floors, floor 0 and gain of the
// unit's spoken messages, and a sound check.
#pragma once

#include "pages/PageData.h"

#include "ui/PropertySheetPanel.h"

class wxCheckBox;
class wxChoice;
class wxSlider;
class wxStaticText;
class wxScrollEvent;
class wxTextCtrl;

class CRIN : public PropertySheetPanel
{
public:
    explicit CRIN(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void DataToPanel();
    void OnEnChange(wxCommandEvent& event);
    // Typing in the floors field: from then on the field holds the person's value.
    void OnFloorsTyped(wxCommandEvent& event);
    void OnSliderScroll(wxScrollEvent& event);
    void OnBnClickedTestRin(wxCommandEvent& event);

    int m_Gain = 0, m_Lang1 = 0, m_Lang2 = 0, m_NegFloors = 0, m_Byte1124 = 0;
    bool m_Floor0 = false;
    bool m_Change = false;
    // The unit's stored number of negative floors lies outside 0..5 and nobody has typed
    // over it: the page shows and keeps it as the unit's own.
    bool m_FloorsAsStored = false;
    bool m_Filling = false;  // the controls are being set from the members
    wxTextCtrl* m_EditFloors = nullptr;
    wxStaticText* m_NoteFloors = nullptr;
    wxCheckBox* m_CheckFloor0 = nullptr;
    wxChoice* m_ListLang1 = nullptr;
    wxChoice* m_ListLang2 = nullptr;
    wxSlider* m_SliderGain = nullptr;

private:
    CRinData Data() const;
    // Checks and takes the controls' values; the unit's own out-of-range floors are not the
    // person's entry and are not checked.
    bool TakeValues();
    void ShowFloorsNote();
};
