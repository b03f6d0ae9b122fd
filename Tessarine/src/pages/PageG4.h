// The mobile network page ("4G"): APN and roaming of the unit's LTE module, and the module's
// state as the unit reports it.
#pragma once

#include "pages/PageData.h"

#include "ui/PropertySheetPanel.h"

#include <wx/bitmap.h>

class wxCheckBox;
class wxStaticBitmap;
class wxTextCtrl;

class CG4 : public PropertySheetPanel
{
public:
    explicit CG4(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void DataToPanel();
    // The module's state into its controls only.
    void StatusToPanel();
    // A module-state answer's data bytes; false when it is not a state (nothing changes).
    bool TakeState(const unsigned char* data, int n);
    void OnEnChange(wxCommandEvent& event);
    void OnBnClickedRefresh(wxCommandEvent& event);
    void OnBnClickedRestart(wxCommandEvent& event);

    // The signal picture of a level: five bars, the first `level` black.
    static wxBitmap LevelPicture(int level);

    bool m_Change = false;
    wxString m_Apn;
    bool m_Roaming = false;
    CG4State m_State;
    wxTextCtrl* m_EditApn = nullptr;
    wxCheckBox* m_CheckRoaming = nullptr;
    wxTextCtrl* m_St[8] = {};
    wxStaticBitmap* m_Picture = nullptr;

private:
    void Ask(unsigned char what);
    wxBitmap m_Level[6];
};
