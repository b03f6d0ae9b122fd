#pragma once
// The internal link dialog: one internal Ethernet link of a bus controller's configuration
// (far unit and slot, three addresses, two ports, note) with its sending parameters and the
// order in which it uses the controller's network interfaces; it shows the dynamic address
// and the current interface the server reports.

#include "network/NetNodeDialog.h"

#include "network/StructVUV.h"

class wxComboBox;
class wxTextCtrl;

class CDialLink : public CNetNodeDialog
{
public:
    CDialLink(CLinkVUV* link, bool update, wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    bool getContr() override;

    int m_UM = 0;
    int m_Slot = 0;
    int m_IP = 0;
    int m_IPDop1 = 0;
    int m_IPDop2 = 0;
    int m_DataPort = 0;
    int m_VoicePort = 0;
    int m_MaxRetry = 5;
    int m_IntervalNext = 2;
    int m_Use[3] = {0, 0, 0};
    wxString m_Note;
    wxString m_DynText;
    wxString m_CurText;

    wxComboBox* m_UseList[3] = {};

protected:
    void MarkChanged() override { m_pLink->m_bModify = true; }

private:
    CLinkVUV* m_pLink;
};
