#pragma once
// The parameter dialog of a CLB bus controller: the service key inserted in it, the signal
// level of its bus line, the kinds of devices on the line, the quartz, sound and display
// choices, the 60 V supply and the overload check. The values come from the controller's
// NVRAM words (ClbRules.h); saving writes words 8, 13, 16 and 17, waits until the
// controller has confirmed them, and restarts it.

#include "ClbRules.h"
#include "NodeDialog.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxSlider;
class wxTextCtrl;

class CParamCLB : public CNodeDialog
{
public:
    CParamCLB(CSlot* slot, wxWindow* parent, CNodeHost& host);

    // The requests: configuration, state, words 1, 2, 8, 13, 16 and 17.
    void Ask();
    bool TransferDataToWindow() override;
    void EnableCtrl(bool on);
    // The labels and enabling of the slot's device kind and firmware version.
    void SetTypCLB();

    void OnBnClickedRefresh(wxCommandEvent&);
    void OnBnClickedClbSave(wxCommandEvent&);
    void OnSliderScroll(wxScrollEvent&);

    int m_KeyLevel = 0;
    int m_KeyRegion = 0;
    int m_KeyNumber = 0;
    CClbRules::Values m_Values;

    wxTextCtrl* m_LevelText = nullptr;
    wxSlider* m_Slider = nullptr;
    wxCheckBox* m_DevLB = nullptr;
    wxCheckBox* m_DevIT = nullptr;
    wxChoice* m_Quartz = nullptr;
    wxChoice* m_Sound = nullptr;
    wxChoice* m_View = nullptr;
    wxCheckBox* m_Power60 = nullptr;
    wxCheckBox* m_NoOverload = nullptr;
    wxButton* m_Refresh = nullptr;
    wxButton* m_Save = nullptr;

protected:
    void Handle(const CMes& m) override;

private:
    void OnInitDialog(wxInitDialogEvent&);
    wxWindow* Control(CClbRules::control c) const;
};
