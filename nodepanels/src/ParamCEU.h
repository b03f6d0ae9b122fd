#pragma once
// The parameter dialog of a CEU: the unit and slot of the CLB bus controller whose lift
// units it serves, kept in its NVRAM word 8 (low byte the unit, high byte the slot).

#include "NodeDialog.h"

class wxButton;
class wxTextCtrl;

class CParamCEU : public CNodeDialog
{
public:
    CParamCEU(CSlot* slot, wxWindow* parent, CNodeHost& host);

    // The requests: configuration, state and word 8.
    void Ask();
    void EnableCtrl(bool on);
    // The fields' values, then the slot check (8, 9 and above 14 are refused).
    bool TransferDataFromWindow() override;
    void OnBnClickedCeuSave(wxCommandEvent&);

    int m_ClbUM = 0;
    int m_ClbSlot = 0;
    wxTextCtrl* m_UMText = nullptr;
    wxTextCtrl* m_SlotText = nullptr;
    wxButton* m_Save = nullptr;

protected:
    void Handle(const CMes& m) override;

private:
    void OnInitDialog(wxInitDialogEvent&);
};
