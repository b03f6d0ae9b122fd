#pragma once
// The slot dialog: the kind of a new slot, its number among the unit's free ones, whether the
// server plays it (software implementation), and for an IMI concentrator line the far unit
// and slot. Every list starts empty; a choice opens the list after it.

#include "network/NetNodeDialog.h"

#include "network/DispCfg.h"

class wxCheckBox;
class wxComboBox;

class CDialSlot : public CNetNodeDialog
{
public:
    CDialSlot(CSlot* slot, bool flag, wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    bool getContr() override;
    void OnCbnSelchangeTypslot(wxCommandEvent& event);
    void OnBnClickedProgramm(wxCommandEvent& event);
    void OnCbnSelchangeUmInp(wxCommandEvent& event);

    int m_Kind = -1;
    wxString m_SlotText;
    wxString m_UnitInText;
    wxString m_SlotInText;
    int m_Code = 0;
    bool m_Soft = false;

    wxComboBox* m_KindList = nullptr;
    wxComboBox* m_SlotList = nullptr;
    wxComboBox* m_UnitInList = nullptr;
    wxComboBox* m_SlotInList = nullptr;
    wxCheckBox* m_SoftBox = nullptr;

protected:
    void MarkChanged() override { m_pSlot->m_bModify = true; }

private:
    static void Fill(wxComboBox* list, const std::vector<int>& numbers);
    CSlot* m_pSlot;
    bool m_Flag;
};
