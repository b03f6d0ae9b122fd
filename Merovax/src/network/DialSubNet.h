#pragma once
// The subnet dialog: name, number, polling period of remote units and the IMI connection
// (used or not, the server's serial device, the line speed) of one subnet.

#include "network/NetNodeDialog.h"

#include "network/DispCfg.h"

class wxComboBox;
class wxCheckBox;
class wxTextCtrl;

class CDialSubNet : public CNetNodeDialog
{
public:
    CDialSubNet(CPult* pult, bool existing, wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    bool getContr() override;

    // Working copies.
    wxString m_Name;
    int m_Number = 0;
    int m_Period = 0;
    wxString m_Port;
    int m_Speed = 0;
    bool m_IMI = false;

    wxTextCtrl* m_NameField = nullptr;
    wxTextCtrl* m_NumberField = nullptr;
    wxTextCtrl* m_PeriodField = nullptr;
    wxCheckBox* m_ImiBox = nullptr;
    wxComboBox* m_PortList = nullptr;
    wxComboBox* m_SpeedList = nullptr;

protected:
    void MarkChanged() override { m_pPult->m_bModify = true; }

private:
    CPult* m_pPult;
};
