#include "network/DialSubNet.h"

#include "strings/DrvRes.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

CDialSubNet::CDialSubNet(CPult* pult, bool existing, wxWindow* parent)
    : CNetNodeDialog(parent, IDD_SUBNET, existing), m_pPult(pult)
{
    CMParPult* b = CDispCfg::Par(pult);
    m_Name = toWxString(pult->m_Name);
    m_Number = pult->m_Number;
    if (b != nullptr)
    {
        m_Period = b->IntervTstR;
        m_Port = toWxString(b->CommN);
        m_Speed = b->Speed;
        m_IMI = b->IMI;
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_NameField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(320, 32));
    m_NameField->SetValidator(StringValidator(&m_Name, _W_(IDS_SUBNET_NAME), 1));
    top->Add(Row(this, IDS_SUBNET_NAME, wxSize(160, 32), m_NameField), 0, wxALL | wxEXPAND, 4);
    m_NumberField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, 32));
    m_NumberField->SetValidator(IntValidator(&m_Number, _W_(IDS_NUMBER), 0, 65534));
    top->Add(Row(this, IDS_NUMBER, wxSize(160, 32), m_NumberField), 0, wxALL | wxEXPAND, 4);
    m_PeriodField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, 32));
    m_PeriodField->SetValidator(IntValidator(&m_Period, _W_(IDS_POLL_PERIOD), 10, 1440));
    top->Add(Row(this, IDS_POLL_PERIOD, wxSize(160, 64), m_PeriodField), 0, wxALL | wxEXPAND, 4);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_IMI_BOX));
    m_ImiBox = new wxCheckBox(box->GetStaticBox(), wxID_ANY, _W_(IDS_IMI_USED));
    box->Add(m_ImiBox, 0, wxALL | wxEXPAND, 4);
    wxArrayString ports;
    std::vector<DBString> pieces;
    // The serial devices the server offers: the structure's (the application's model).
    if (auto* cfg = dynamic_cast<CDispCfg*>(pult->m_pDisp))
        cfg->DevSerial.Parse(L";", pieces);
    for (const DBString& p : pieces)
        ports.Add(toWxString(p));
    m_PortList = new wxComboBox(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(512, 32), ports,
                                wxCB_DROPDOWN | wxCB_READONLY);
    box->Add(Row(box->GetStaticBox(), IDS_USB_PORT, wxSize(96, 32), m_PortList), 0, wxALL | wxEXPAND, 4);
    wxArrayString speeds;
    for (int s : CMParPult::s_Speeds)
        speeds.Add(wxString::Format("%d", s));
    m_SpeedList = new wxComboBox(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 speeds, wxCB_DROPDOWN | wxCB_READONLY);
    box->Add(Row(box->GetStaticBox(), IDS_SPEED, wxSize(96, 32), m_SpeedList), 0, wxALL | wxEXPAND, 4);
    top->Add(box, 0, wxALL | wxEXPAND, 4);
    SetSizerAndFit(top);
    TransferDataToWindow();

    for (wxTextCtrl* t : {m_NameField, m_NumberField, m_PeriodField})
        t->Bind(wxEVT_TEXT, &CDialSubNet::OnChange, this);
    m_ImiBox->Bind(wxEVT_CHECKBOX, &CDialSubNet::OnChange, this);
    m_PortList->Bind(wxEVT_COMBOBOX, &CDialSubNet::OnChange, this);
    m_SpeedList->Bind(wxEVT_COMBOBOX, &CDialSubNet::OnChange, this);
}

bool CDialSubNet::TransferDataToWindow()
{
    if (!wxDialog::TransferDataToWindow())
        return false;
    m_ImiBox->SetValue(m_IMI);
    m_PortList->SetSelection(wxNOT_FOUND);
    for (unsigned i = 0; i < m_PortList->GetCount(); ++i)
        if (m_PortList->GetString(i).IsSameAs(m_Port, false))
        {
            m_PortList->SetSelection(static_cast<int>(i));
            break;
        }
    // The line speed is kept as its rate; another value shows no choice.
    m_SpeedList->SetSelection(wxNOT_FOUND);
    for (int i = 0; i < 3; ++i)
        if (CMParPult::s_Speeds[i] == m_Speed)
            m_SpeedList->SetSelection(i);
    return true;
}

bool CDialSubNet::TransferDataFromWindow()
{
    if (!wxDialog::TransferDataFromWindow())
        return false;
    m_IMI = m_ImiBox->GetValue();
    const int port = m_PortList->GetSelection();
    m_Port = port == wxNOT_FOUND ? wxString() : m_PortList->GetString(static_cast<unsigned>(port));
    const int speed = m_SpeedList->GetSelection();
    m_Speed = speed == wxNOT_FOUND ? 0 : CMParPult::s_Speeds[speed];
    return true;
}

bool CDialSubNet::getContr()
{
    CDisp* disp = m_pPult->m_pDisp;
    if (CPult* other = disp != nullptr ? disp->FindPult(m_Number) : nullptr; other != nullptr && other != m_pPult)
    {
        Refuse(IDE_SUBNET_NUMBER);
        return false;
    }
    if (auto* cfg = dynamic_cast<CDispCfg*>(disp))
        if (CPult* other = cfg->FindName(toDBString(m_Name)); other != nullptr && other != m_pPult)
        {
            Refuse(IDE_SUBNET_NAME);
            return false;
        }
    if (m_IMI && m_Port.empty())
    {
        Refuse(IDE_NO_IMI_PORT);
        return false;
    }
    m_pPult->m_Name = toDBString(m_Name);
    m_pPult->m_Number = m_Number;
    if (CMParPult* b = CDispCfg::Par(m_pPult))
    {
        b->IntervTstR = m_Period;
        b->CommN = toDBString(m_Port);
        b->Speed = m_Speed;
        b->IMI = m_IMI;
    }
    return true;
}
