#pragma once
// The unit dialog: a unit's number, its note, and for a new unit whether it is a monoblock
// (a bus controller in slot 6 and a link controller in slot 7) and the monoblock's link kind.

#include "network/NetNodeDialog.h"

#include "network/DispCfg.h"

class wxCheckBox;
class wxComboBox;
class wxTextCtrl;

class CDialUM : public CNetNodeDialog
{
public:
    CDialUM(CUM* um, bool existing, wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    bool getContr() override;
    void OnMono(wxCommandEvent& event);

    int m_Number = 0;
    bool m_Mono = false;
    int m_TypMono = -1;  // 0 Ethernet, 1 PSTN or GSM, 2 radio; -1 none
    wxString m_Note;

    wxTextCtrl* m_NumberField = nullptr;
    wxCheckBox* m_MonoBox = nullptr;
    wxComboBox* m_KindList = nullptr;
    wxTextCtrl* m_NoteField = nullptr;

protected:
    void MarkChanged() override { m_pUM->m_bModify = true; }

private:
    CUM* m_pUM;
};
