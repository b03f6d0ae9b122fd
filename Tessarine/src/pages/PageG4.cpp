#include "pages/PageG4.h"

#include "pages/PageUtil.h"
#include "strings/TessarineRes.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/valgen.h>

CG4::CG4(wxWindow* parent) : PropertySheetPanel(parent) {}

wxBitmap CG4::LevelPicture(int level)
{
    wxImage img(32, 32);
    img.InitAlpha();
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            img.SetAlpha(x, y, 0);
    for (int bar = 0; bar < 5; ++bar)
    {
        const bool on = bar < level;
        const unsigned char c = on ? 0 : 0xC5;
        const unsigned char g = on ? 0 : 0xC4;
        const int height = 5 * (bar + 1);
        for (int x = bar * 5; x < bar * 5 + 4; ++x)
            for (int y = 32 - height; y < 32; ++y)
            {
                img.SetRGB(x, y, c, g, c);
                img.SetAlpha(x, y, 255);
            }
    }
    return wxBitmap(img);
}

void CG4::Init()
{
    for (int i = 0; i < 6; ++i)
        m_Level[i] = LevelPicture(i);
    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxSize label(128, 32);
    m_EditApn = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(512, 32));
    m_EditApn->SetMaxLength(39);
    m_EditApn->SetValidator(StringValidator(&m_Apn, wxEmptyString, 0));
    page::Row(top, page::Label(this, IDS_T_APN, label), m_EditApn);
    m_CheckRoaming = new wxCheckBox(this, wxID_ANY, _W_(IDS_ROAMING));
    m_CheckRoaming->SetValidator(wxGenericValidator(&m_Roaming));
    page::Row(top, page::LabelText(this, wxEmptyString, label), m_CheckRoaming);

    const unsigned short labels[8] = {IDS_MODULE_VERSION, IDS_IMEI, IDS_SIM, IDS_MODULE_STATUS,
                                      IDS_CONNECT_INFO, IDS_SIGNAL, IDS_REGISTRATION, IDS_IP_ADDRESS};
    const int widths[8] = {512, 256, 256, 512, 512, 128, 512, 512};
    for (int i = 0; i < 8; ++i)
        m_St[i] = page::ReadOnly(this, wxSize(widths[i], 32));
    auto* refresh = new wxButton(this, wxID_ANY, _W_(IDS_REFRESH));
    auto* restart = new wxButton(this, wxID_ANY, _W_(IDS_RESTART));
    m_Picture = new wxStaticBitmap(this, wxID_ANY, m_Level[0]);
    page::Row(top, page::Label(this, labels[0], label), m_St[0]);
    page::Row(top, page::Label(this, labels[1], label), m_St[1], refresh);
    page::Row(top, page::Label(this, labels[2], label), m_St[2], restart);
    page::Row(top, page::Label(this, labels[3], label), m_St[3]);
    page::Row(top, page::Label(this, labels[4], label), m_St[4]);
    page::Row(top, page::Label(this, labels[5], label), m_Picture, m_St[5]);
    page::Row(top, page::Label(this, labels[6], label), m_St[6]);
    page::Row(top, page::Label(this, labels[7], label), m_St[7]);

    m_EditApn->Bind(wxEVT_TEXT, &CG4::OnEnChange, this);
    m_CheckRoaming->Bind(wxEVT_CHECKBOX, &CG4::OnEnChange, this);
    refresh->Bind(wxEVT_BUTTON, &CG4::OnBnClickedRefresh, this);
    restart->Bind(wxEVT_BUTTON, &CG4::OnBnClickedRestart, this);
    SetSizerAndFit(top);
}

void CG4::Ask(unsigned char what)
{
    page::App().PutAsk(36, &what, 1);
}

void CG4::SetActive()
{
    CG4Data d;
    d.Load(page::App().m_Image);
    m_Apn = toWxString(d.m_Apn);
    m_Roaming = d.m_Roaming;
    DataToPanel();
    Ask(0x01);
}

bool CG4::KillActive()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    CG4Data d;
    d.m_Apn = toDBString(m_Apn);
    d.m_Roaming = m_Roaming;
    d.Store(page::App().m_Image);
    page::HandOver(m_Change);
    return true;
}

void CG4::DataToPanel()
{
    TransferDataToWindow();
    StatusToPanel();
}

void CG4::StatusToPanel()
{
    const DBString* texts[8] = {&m_State.m_StVersion, &m_State.m_StImei,   &m_State.m_StSim,
                                &m_State.m_StModule,  &m_State.m_StInfo,   &m_State.m_StSignal,
                                &m_State.m_StRegistration, &m_State.m_StAddress};
    for (int i = 0; i < 8; ++i)
        m_St[i]->ChangeValue(toWxString(*texts[i]));
    // An index beyond the five bars shows all five.
    m_Picture->SetBitmap(m_Level[std::clamp(m_State.m_StLevel, 0, 5)]);
}

bool CG4::TakeState(const unsigned char* data, int n)
{
    if (!m_State.Decode(data, n))
        return false;
    StatusToPanel();
    return true;
}

void CG4::OnEnChange(wxCommandEvent&)
{
    m_Change = true;
    page::EnableSave();
}

void CG4::OnBnClickedRefresh(wxCommandEvent&)
{
    Ask(0x01);
}

void CG4::OnBnClickedRestart(wxCommandEvent&)
{
    Ask(0x80);
}
