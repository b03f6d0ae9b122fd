#include "pages/PageSystem.h"

#include "pages/PageUtil.h"
#include "strings/TessarineRes.h"

#include "base/ErrorXML.h"
#include "text/StringTable.h"
#include "ui/Validators.h"
#include "ui/WxText.h"
#include "v7/IdentV7.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

namespace {

const wxColour kLightYellow(255, 255, 128);
const wxColour kLightGreen(128, 255, 128);
const wxColour kGrade[4] = {wxColour(0, 255, 0), wxColour(255, 255, 0), wxColour(255, 128, 0), wxColour(255, 0, 0)};
const wchar_t* const kStars = L"********";

}  // namespace

CSystem::CSystem(wxWindow* parent) : PropertySheetPanel(parent) {}

bool CSystem::ReadChgMacAddr() const
{
    long v = 0;
    wxConfigBase::Get()->Read(wxS("/Param/ChgMacAddr"), &v, 0L);
    return v != 0;
}

void CSystem::Init()
{
    const bool editable = ReadChgMacAddr();
    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxSize label(160, 32);
    m_EditIdent = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32),
                                 editable ? 0 : wxTE_READONLY);
    // The unit's node within the three bytes of its identifier: never cut into them.
    m_EditIdent->SetValidator(
        IntValidator(&m_Node, _W_(IDS_IDENTIFIER), 1, static_cast<int>(CIdentV7::s_MaxNode)));
    auto* ping = new wxCheckBox(this, wxID_ANY, _W_(IDS_PING_OFF));
    ping->SetValidator(wxGenericValidator(&m_PingOff));
    page::Row(top, page::Label(this, IDS_IDENTIFIER, label), m_EditIdent, ping);
    m_EditMac = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32),
                               editable ? 0 : wxTE_READONLY);
    m_EditMac->SetValidator(StringValidator(&m_Mac, wxEmptyString, 0));
    page::Row(top, page::Label(this, IDS_MAC, label), m_EditMac);
    m_EditKey = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32), wxTE_PASSWORD);
    m_EditKey->SetValidator(StringValidator(&m_Key, wxEmptyString, 0));
    page::Row(top, page::Label(this, IDS_KEY, label), m_EditKey);
    m_EditRepeat = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32), wxTE_PASSWORD);
    m_EditRepeat->SetValidator(StringValidator(&m_RepeatKey, wxEmptyString, 0));
    page::Row(top, page::Label(this, IDS_REPEAT_KEY, label), m_EditRepeat);
    auto* ntp = m_EditNtp = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(160, 32));
    ntp->SetValidator(StringValidator(&m_NtpServer, wxEmptyString, 0));
    page::Row(top, page::Label(this, IDS_NTP, label), ntp);
    wxArrayString zones;
    for (int i = 0; i < CSystemData::s_Zones; ++i)
        zones.Add(_W_(static_cast<unsigned short>(IDS_TIME_ZONE_FIRST + i)));
    zones.Add(wxEmptyString);
    m_Zone = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(480, 32), zones, wxCB_READONLY);
    m_Zone->SetValidator(wxGenericValidator(&m_TimeZone));
    page::Row(top, page::Label(this, IDS_TIME_ZONE, label), m_Zone);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_TIME_SERVICE));
    wxWindow* b = box->GetStaticBox();
    auto* zoneText = page::ReadOnly(b, wxSize(480, 32));
    zoneText->SetValidator(wxGenericValidator(&m_StZoneText));
    m_StatusCtrls.push_back(zoneText);
    page::Row(box, page::Label(b, IDS_TIME_ZONE, label), zoneText);
    m_EditTime = page::ReadOnly(b, wxSize(480, 32));
    m_EditTime->SetValidator(wxGenericValidator(&m_StTimeText));
    m_StatusCtrls.push_back(m_EditTime);
    m_BtnRefresh = new wxButton(b, wxID_ANY, _W_(IDS_REFRESH));
    page::Row(box, page::Label(b, IDS_LOCAL_TIME, label), m_EditTime, m_BtnRefresh);
    auto* source = page::ReadOnly(b, wxSize(480, 32));
    source->SetValidator(wxGenericValidator(&m_StSourceText));
    m_StatusCtrls.push_back(source);
    page::Row(box, page::Label(b, IDS_TIME_SOURCE, label), source);
    top->Add(box, 0, wxEXPAND | wxALL, 4);

    m_EditIdent->Bind(wxEVT_TEXT, &CSystem::OnEnChange, this);
    m_EditMac->Bind(wxEVT_TEXT, &CSystem::OnEnChange, this);
    ntp->Bind(wxEVT_TEXT, &CSystem::OnEnChange, this);
    ping->Bind(wxEVT_CHECKBOX, &CSystem::OnEnChange, this);
    // A zone chosen is a change like any other: without it the new zone would be written
    // into the image but Save would stay off.
    m_Zone->Bind(wxEVT_COMBOBOX, &CSystem::OnEnChange, this);
    m_EditKey->Bind(wxEVT_TEXT, &CSystem::OnEnChangeKey, this);
    m_EditRepeat->Bind(wxEVT_TEXT, &CSystem::OnEnChangeKey, this);
    m_BtnRefresh->Bind(wxEVT_BUTTON, &CSystem::OnBnClickedRenewNtp, this);
    SetSizerAndFit(top);
}

void CSystem::Ask()
{
    const unsigned char one = 0x01;
    page::App().PutAsk(8, &one, 1);
}

void CSystem::SetActive()
{
    CTessarineCore& app = page::App();
    m_Zone->Enable(app.m_HasTimeZone);
    m_BtnRefresh->Enable(app.m_HasTimeZone);
    CSystemData d;
    d.Load(app.m_Image);
    m_EditIdent->SetBackgroundColour(d.m_IdentFallback ? kLightGreen : kLightYellow);
    m_EditMac->SetBackgroundColour(d.m_MacFallback ? kLightGreen : kLightYellow);
    m_Node = d.m_Node;
    m_Mac = toWxString(d.m_Mac);
    m_Key = m_RepeatKey = d.m_KeyStored ? wxString(kStars) : wxString();
    m_PingOff = d.m_PingOff;
    m_TimeZone = d.m_TimeZone;
    m_NtpServer = toWxString(d.m_NtpServer);
    const bool editable = ReadChgMacAddr();
    m_EditIdent->Enable(editable);
    m_EditMac->Enable(editable);
    DataToPanel();
    Ask();
}

bool CSystem::KillActive()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    CTessarineCore& app = page::App();
    if (m_ChangeKey)
    {
        if (m_Key != m_RepeatKey)
        {
            page::Refuse(_W_(IDS_KEY_REPEAT_DIFFERS));
            return false;
        }
        const DBString key = toDBString(m_Key);
        const DBString bad = key.NotASCII();
        if (!bad.empty())
        {
            page::Refuse(toWxString(bad) + wxS(" - ") + _W_(IDS_KEY_NOT_ASCII));
            return false;
        }
        // A unit saved with a key anyone can guess (an empty one, say) is open to all: the
        // same rules as for connecting by key hold here.
        if (CheckKeyRules(key) != 0)
        {
            page::Refuse(toWxString(KeyRulesText()));
            return false;
        }
        CKeySys sys;
        try
        {
            sys.Create(key.c_str());
        }
        catch (const ErrorXML& e)
        {
            app.m_BadLog.PutErr(e.m_Text.c_str(), e.m_Code, true);
            return false;
        }
        CSystemData::StoreKey(app.m_Image, sys.Data());
        app.m_KeyEntered = true;
    }
    CSystemData d;
    d.m_Node = m_Node;
    d.m_Mac = toDBString(m_Mac);
    d.m_PingOff = m_PingOff;
    d.m_TimeZone = m_TimeZone;
    d.m_NtpServer = toDBString(m_NtpServer);
    if (m_EditIdent->IsEnabled())
    {
        const int refusal = CSystemData::CheckMac(d.m_Mac);
        if (refusal != 0)
        {
            page::Refuse(_W_(static_cast<unsigned short>(refusal)));
            return false;
        }
        d.StoreIdentMac(app.m_Image);
    }
    d.StoreRest(app.m_Image);
    if (m_Change)
    {
        page::EnableSave();
        m_Change = false;
        m_ChangeKey = false;
    }
    return true;
}

void CSystem::DataToPanel()
{
    TransferDataToWindow();
}

void CSystem::DecodeStatus()
{
    m_St.MakeTexts();
    m_StZoneText = toWxString(m_St.m_StZoneText);
    m_StTimeText = toWxString(m_St.m_StTimeText);
    m_StSourceText = toWxString(m_St.m_StSourceText);
    if (m_St.m_StTime != 0)
    {
        m_EditTime->SetBackgroundColour(kGrade[m_St.GradeColour()]);
        m_EditTime->SetForegroundColour(*wxBLACK);
    }
    page::TransferStatus(m_StatusCtrls);
}

void CSystem::OnEnChange(wxCommandEvent&)
{
    m_Change = true;
    page::EnableSave();
}

void CSystem::OnEnChangeKey(wxCommandEvent&)
{
    m_Change = true;
    m_ChangeKey = true;
    page::EnableSave();
}

void CSystem::OnBnClickedRenewNtp(wxCommandEvent&)
{
    Ask();
}
