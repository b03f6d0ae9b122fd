#pragma once
// The external link dialog: the far unit and slot of a new external link of an outgoing link
// slot, chosen among the units and slots that may take it.

#include "network/NetNodeDialog.h"

#include "network/DispCfg.h"

class wxComboBox;

class CDialNetLink : public CNetNodeDialog
{
public:
    CDialNetLink(CLinkNet* link, wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    bool getContr() override;
    void OnCbnSelchangeLinkUm(wxCommandEvent& event);

    wxString m_UnitText;
    wxString m_SlotText;
    wxComboBox* m_UnitList = nullptr;
    wxComboBox* m_SlotList = nullptr;

protected:
    void MarkChanged() override { m_pLink->m_bModify = true; }

private:
    CSlot* Owner() const { return m_pLink->m_pTab != nullptr ? m_pLink->m_pTab->m_pSlot : nullptr; }
    CLinkNet* m_pLink;
};
