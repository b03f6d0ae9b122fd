#include "pages/SettingsPages.h"

#include "host/AppHost.h"
#include "strings/MerovaxRes.h"
#include "layout/PageLayout.h"
#include "pages/PageRules.h"

#include "ui/Validators.h"
#include "ui/WxText.h"
#include "v7/IdentV7.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

using namespace MerovaxPage;

namespace {

// An integer field without a range: the validator only asks for a decimal number.
IntValidator AnyInt(int* target)
{
    return IntValidator(target, wxEmptyString, -1, -1);
}

StringValidator AnyText(wxString* target)
{
    return StringValidator(target, wxEmptyString, 0);
}

}  // namespace

// ---- database ----------------------------------------------------------------------------------

PanelSQL::PanelSQL(wxWindow* parent) : CSettingsPage(parent) {}

void PanelSQL::Init()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* row = Row(this, column, "IP/DNS PostgreSQL", 224);
    m_HostField = MerovaxPage::Field(this, 192);
    m_HostField->SetValidator(AnyText(&m_Host));
    Add(row, m_HostField);
    row = Row(this, column, _W_(10443), 224);
    m_UserField = MerovaxPage::Field(this, 192);
    m_UserField->SetValidator(AnyText(&m_User));
    Add(row, m_UserField);
    row = Row(this, column, _W_(10444), 224);
    m_PassField = MerovaxPage::PasswordField(this, row, 192);
    m_PassField->SetValidator(AnyText(&m_Password));
    m_NoteField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(324, 128),
                                 wxTE_MULTILINE | wxTE_READONLY, wxGenericValidator(&m_Note));
    column->Add(m_NoteField, 0, wxEXPAND | wxALL, 4);
    for (wxTextCtrl* f : {m_HostField, m_UserField, m_PassField})
        f->Bind(wxEVT_TEXT, &PanelSQL::OnEnChange, this);
    SetSizer(column);
    column->Fit(this);
}

void PanelSQL::SetActive()
{
    const TAVRDomain::CDomainCFG& d = Domain();
    // The initial setup takes precedence over a lost database connection.
    if (d.SrvState & 1)
        m_Note = _W_(10445);
    else if (d.SrvState & 2)
        m_Note = _W_(10446);
    else
        m_Note.clear();
    m_Host = toWxString(d.MSQL);
    m_User = toWxString(d.User);
    m_Password = toWxString(d.PassWD);
    TransferDataToWindow();
    m_Modify = false;
}

void PanelSQL::OnEnChange(wxCommandEvent& /*event*/)
{
    m_Modify = true;
    MarkDomain();
}

bool PanelSQL::KillActive()
{
    if (!m_Modify)
        return true;
    if (!Validate() || !TransferDataFromWindow())
        return false;
    TAVRDomain::CDomainCFG& d = Domain();
    d.MSQL = toDBString(m_Host);
    d.User = toDBString(m_User);
    d.PassWD = toDBString(m_Password);
    AppHost().Marks().m_ModifyDomain = true;
    return true;
}

// ---- network -----------------------------------------------------------------------------------

PanelNET::PanelNET(wxWindow* parent) : CSettingsPage(parent) {}

void PanelNET::Init()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    int* const members[7] = {&m_UDPLU, &m_UDPVoice, &m_UDPDrv, &m_UDPTestSIP, &m_UDPHubrik, &m_TCPHubrik, &m_OwnIdent};
    for (int i = 0; i < 7; ++i)
    {
        wxBoxSizer* row = Row(this, column, _W_(static_cast<unsigned short>(10418 + i)), 320);
        m_Fields[i] = MerovaxPage::Field(this, 96, i == 6 ? 8 : 5);
        m_Fields[i]->SetValidator(AnyInt(members[i]));
        m_Fields[i]->Bind(wxEVT_TEXT, &PanelNET::OnEnChange, this);
        Add(row, m_Fields[i], i == 6 ? wxRIGHT : 0, 4);
        if (i == 6)
        {
            m_NewIdent = new wxButton(this, wxID_ANY, _W_(10425));
            m_NewIdent->Bind(wxEVT_BUTTON, &PanelNET::OnBnClickedNewIdent, this);
            Add(row, m_NewIdent);
        }
    }
    wxBoxSizer* row = Row(this, column, wxEmptyString, 0);
    m_TimeBox = new wxCheckBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               wxGenericValidator(&m_LocalTime));
    m_TimeBox->Bind(wxEVT_CHECKBOX, &PanelNET::OnEnChange, this);
    Add(row, m_TimeBox, wxLEFT, 4);
    auto* text = new wxStaticText(this, wxID_ANY, _W_(10426));
    text->Wrap(416);
    Add(row, text, wxLEFT, 4);
    SetSizer(column);
    column->Fit(this);
}

void PanelNET::SetActive()
{
    const TAVRDomain::CDomainCFG& d = Domain();
    m_UDPHubrik = d.UDPHubrik;
    m_TCPHubrik = d.TCPHubrik;
    m_UDPLU = d.UDPLU;
    m_UDPVoice = d.UDPVoice;
    m_UDPDrv = d.UDPDrv;
    m_UDPTestSIP = d.UDPTestSIP;
    m_OwnIdent = d.OwnIdent;
    m_LocalTime = d.LocalTime;
    TransferDataToWindow();
    m_Modify = false;
}

void PanelNET::OnEnChange(wxCommandEvent& /*event*/)
{
    m_Modify = true;
    MarkDomain();
}

void PanelNET::OnBnClickedNewIdent(wxCommandEvent& event)
{
    if (MerovaxPage::Box(_W_(10433) + _W_(10434), wxYES_NO | wxICON_QUESTION, nullptr) != wxYES)
        return;
    CIdentV7 ident;
    ident.SetUnique();
    m_OwnIdent = ident.GetNode();
    m_Fields[6]->ChangeValue(wxString::Format("%d", m_OwnIdent));
    OnEnChange(event);
}

bool PanelNET::KillActive()
{
    if (!m_Modify)
        return true;
    if (!Validate() || !TransferDataFromWindow())
        return false;
    CNetPorts p;
    p.hubrikUdp = m_UDPHubrik;
    p.hubrikTcp = m_TCPHubrik;
    p.lu = m_UDPLU;
    p.voice = m_UDPVoice;
    p.drv = m_UDPDrv;
    p.sipTest = m_UDPTestSIP;
    p.ident = m_OwnIdent;
    const CPageCheck check = CNetRules::Check(p);
    if (!check.Passed())
    {
        wxString text = _W_(check.text);
        if (check.port != 0)
            text = wxString::Format("%d - ", check.port) + text;
        Warn(text, this);
        return false;
    }
    TAVRDomain::CDomainCFG& d = Domain();
    d.UDPHubrik = m_UDPHubrik;
    d.TCPHubrik = m_TCPHubrik;
    d.UDPLU = m_UDPLU;
    d.UDPVoice = m_UDPVoice;
    d.UDPDrv = m_UDPDrv;
    d.UDPTestSIP = m_UDPTestSIP;
    d.OwnIdent = m_OwnIdent;
    d.LocalTime = m_LocalTime;
    AppHost().Marks().m_ModifyDomain = true;
    return true;
}

// ---- notifications -----------------------------------------------------------------------------

PanelAlert::PanelAlert(wxWindow* parent) : CSettingsPage(parent) {}

void PanelAlert::Init()
{
    // The pixel sizes are narrower than a wide screen would allow so that both columns fit
    // the window's default 800 pixels; long labels wrap instead of being cut.
    constexpr int label = 140;
    constexpr int field = 168;
    auto* page = new wxBoxSizer(wxVERTICAL);
    // The boxes of the two columns wrap to the column's width.
    auto check = [&](int wrap, int i, unsigned short text, bool* member) {
        m_Boxes[i] = new wxCheckBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                    wxGenericValidator(member));
        m_Boxes[i]->SetLabel(wrap > 0 ? Wrapped(m_Boxes[i], _W_(text), wrap) : _W_(text));
        m_Boxes[i]->Bind(wxEVT_CHECKBOX, &PanelAlert::OnEnChange, this);
        return m_Boxes[i];
    };
    auto text = [&](wxBoxSizer* row, int i, wxString* member, int width, unsigned long max = 0) {
        m_Fields[i] = MerovaxPage::Field(this, width, max);
        m_Fields[i]->SetValidator(AnyText(member));
        m_Fields[i]->Bind(wxEVT_TEXT, &PanelAlert::OnEnChange, this);
        Add(row, m_Fields[i]);
    };
    auto number = [&](wxBoxSizer* row, int i, int* member, int width, unsigned long max = 0) {
        m_Fields[i] = MerovaxPage::Field(this, width, max);
        m_Fields[i]->SetValidator(AnyInt(member));
        m_Fields[i]->Bind(wxEVT_TEXT, &PanelAlert::OnEnChange, this);
        Add(row, m_Fields[i]);
    };
    auto password = [&](wxBoxSizer* row, int i, wxString* member) {
        m_Fields[i] = MerovaxPage::PasswordField(this, row, field);
        m_Fields[i]->SetValidator(AnyText(member));
        m_Fields[i]->Bind(wxEVT_TEXT, &PanelAlert::OnEnChange, this);
    };
    Add(Row(this, page, wxEmptyString, 0), check(0, boxGCM, 10300, &EnableGCM));
    Add(Row(this, page, wxEmptyString, 0), check(0, boxPOST, 10301, &EnablePOST));
    Add(Row(this, page, wxEmptyString, 0), check(0, boxTelegram, 10302, &EnableTelegram));
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    page->Add(columns, 0);

    auto* mail = new wxBoxSizer(wxVERTICAL);
    columns->Add(mail, 0);
    Add(Row(this, mail, wxEmptyString, 0), check(label + field + 40, boxEMail, 10303, &EnableEMail));
    wxBoxSizer* row = Row(this, mail, wxEmptyString, 0);
    row->AddSpacer(label + 4);
    Add(row, check(field, boxSSL, 10304, &UseSSL));
    text(Row(this, mail, _W_(10305), label), fieldSMTP, &SMTPSrv, field);
    number(Row(this, mail, _W_(10306), label), fieldPort, &PortMail, 96, 5);
    text(Row(this, mail, _W_(10307), label), fieldName, &NameMail, field);
    password(Row(this, mail, _W_(10308), label), fieldPassMail, &PassWDMail);
    text(Row(this, mail, _W_(10309), label), fieldBox, &BoxMail, field);

    auto* sip = new wxBoxSizer(wxVERTICAL);
    columns->Add(sip, 0, wxLEFT, 8);
    row = Row(this, sip, wxEmptyString, 0);
    Add(row, check(label + field + 40, boxSIP, 10071, &EnableSIP));
    text(Row(this, sip, _W_(10072), label), fieldDomainSIP, &DomainSIP, field);
    text(Row(this, sip, _W_(10073), label), fieldLoginSIP, &LoginSIP, field);
    password(Row(this, sip, _W_(10074), label), fieldPassSIP, &PassWDSIP);
    number(Row(this, sip, _W_(10075), label), fieldDelay, &DelaySIP, 96);

    SetSizer(page);
    page->Fit(this);
}

void PanelAlert::SetActive()
{
    const TAVRDomain::CDomainCFG& d = Domain();
    EnableGCM = d.EnableGCM;
    EnablePOST = d.EnablePOST;
    EnableTelegram = d.EnableTelegram;
    EnableEMail = d.EnableEMail;
    SMTPSrv = toWxString(d.SMTPSrv);
    UseSSL = d.UseSSL;
    NameMail = toWxString(d.NameMail);
    PassWDMail = toWxString(d.PassWDMail);
    BoxMail = toWxString(d.BoxMail);
    PortMail = d.PortMail;
    EnableSIP = d.EnableSIP;
    DomainSIP = toWxString(d.DomainSIP);
    LoginSIP = toWxString(d.LoginSIP);
    PassWDSIP = toWxString(d.PassWDSIP);
    DelaySIP = d.DelaySIP;
    TransferDataToWindow();
    m_Modify = false;
}

void PanelAlert::OnEnChange(wxCommandEvent& /*event*/)
{
    m_Modify = true;
    MarkDomain();
}

bool PanelAlert::KillActive()
{
    if (!m_Modify)
        return true;
    if (!Validate() || !TransferDataFromWindow())
        return false;
    if (unsigned short text = CAlertRules::Check(EnableEMail, SMTPSrv, BoxMail, PortMail, EnableSIP, DelaySIP))
    {
        MerovaxPage::Box(_W_(text), wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    TAVRDomain::CDomainCFG& d = Domain();
    d.EnableGCM = EnableGCM;
    d.EnablePOST = EnablePOST;
    d.EnableTelegram = EnableTelegram;
    d.EnableEMail = EnableEMail;
    d.SMTPSrv = toDBString(SMTPSrv);
    d.UseSSL = UseSSL;
    d.NameMail = toDBString(NameMail);
    d.PassWDMail = toDBString(PassWDMail);
    d.BoxMail = toDBString(BoxMail);
    d.PortMail = PortMail;
    d.EnableSIP = EnableSIP;
    d.DomainSIP = toDBString(DomainSIP);
    d.LoginSIP = toDBString(LoginSIP);
    d.PassWDSIP = toDBString(PassWDSIP);
    AppHost().Marks().m_ModifyDomain = true;
    d.DelaySIP = DelaySIP;
    return true;
}

// ---- OPC UA ------------------------------------------------------------------------------------

PanelOPC::PanelOPC(wxWindow* parent) : CSettingsPage(parent) {}

void PanelOPC::Init()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_EnableBox = new wxCheckBox(this, wxID_ANY, _W_(10471), wxDefaultPosition, wxSize(256, -1), 0,
                                 wxGenericValidator(&m_Enable));
    column->Add(m_EnableBox, 0, wxEXPAND | wxALL, 2);
    wxBoxSizer* row = Row(this, column, _W_(IDS_NAME), 128);
    m_NameField = MerovaxPage::Field(this, 320, 32);
    m_NameField->SetValidator(AnyText(&m_Name));
    Add(row, m_NameField);
    row = Row(this, column, _W_(IDS_PORT), 128);
    m_UrlField = MerovaxPage::Field(this, 320, 64);
    m_UrlField->SetValidator(AnyText(&m_Url));
    Add(row, m_UrlField);
    row = Row(this, column, _W_(10472), 128);
    const wxString modes[] = {"None - None", "Basic256Sha256 - Sign & Encrypt"};
    m_ModeList = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(320, -1), 2, modes);
    Add(row, m_ModeList);
    row = Row(this, column, _W_(10473), 224);
    m_PassField = MerovaxPage::PasswordField(this, row, 160, 32);
    m_PassField->SetValidator(AnyText(&m_Password));
    m_EnableBox->Bind(wxEVT_CHECKBOX, &PanelOPC::OnEnChange, this);
    for (wxTextCtrl* f : {m_NameField, m_UrlField, m_PassField})
        f->Bind(wxEVT_TEXT, &PanelOPC::OnEnChange, this);
    m_ModeList->Bind(wxEVT_CHOICE, &PanelOPC::OnEnChange, this);
    SetSizer(column);
    column->Fit(this);
}

void PanelOPC::SetActive()
{
    const TAVRDomain::CDomainCFG& d = Domain();
    m_Enable = d.EnableOPC;
    m_Url = toWxString(d.OpcEndPointURL);
    m_Mode = d.ModeSecurity;
    m_Name = toWxString(d.NameOPCServ);
    m_Password = toWxString(d.PassWDOPCKey);
    TransferDataToWindow();
    // A mode the list does not know shows no entry and is stored back as it came.
    m_ModeList->SetSelection(m_Mode == 0 || m_Mode == 1 ? m_Mode : wxNOT_FOUND);
    m_Modify = false;
}

void PanelOPC::OnEnChange(wxCommandEvent& /*event*/)
{
    m_Modify = true;
    MarkDomain();
}

bool PanelOPC::KillActive()
{
    if (!m_Modify)
        return true;
    if (!Validate() || !TransferDataFromWindow())
        return false;
    if (m_ModeList->GetSelection() != wxNOT_FOUND)
        m_Mode = m_ModeList->GetSelection();
    if (unsigned short text = COpcRules::Check(m_Enable, m_Url, m_Name, m_Mode, m_Password))
    {
        Warn(_W_(text), this);
        return false;
    }
    TAVRDomain::CDomainCFG& d = Domain();
    d.EnableOPC = m_Enable;
    d.OpcEndPointURL = toDBString(m_Url);
    d.ModeSecurity = m_Mode;
    d.NameOPCServ = toDBString(m_Name);
    d.PassWDOPCKey = toDBString(m_Password);
    AppHost().Marks().m_ModifyDomain = true;
    return true;
}

// ---- debugging ---------------------------------------------------------------------------------

PanelDebug::PanelDebug(wxWindow* parent) : CSettingsPage(parent) {}

void PanelDebug::Init()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* row = Row(this, column, _W_(10319), 352);
    m_DeviceField = MerovaxPage::Field(this, 192, 5);
    m_DeviceField->SetValidator(AnyInt(&m_LogForLU));
    m_DeviceField->Bind(wxEVT_TEXT, &PanelDebug::OnEnChangeLog, this);
    Add(row, m_DeviceField);
    row = Row(this, column, _W_(10320), 352);
    m_DetailBox = new wxCheckBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 wxGenericValidator(&m_DetailLog));
    m_DetailBox->Bind(wxEVT_CHECKBOX, &PanelDebug::OnEnChange, this);
    Add(row, m_DetailBox);
    row = Row(this, column, _W_(10321), 352, 4);
    m_LevelList = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(288, -1));
    for (unsigned short id = 10322; id <= 10325; ++id)
        m_LevelList->Append(_W_(id));
    m_LevelList->Bind(wxEVT_CHOICE, &PanelDebug::OnCbnSelTypLogSQL, this);
    Add(row, m_LevelList);
    SetSizer(column);
    column->Fit(this);
}

void PanelDebug::SetActive()
{
    const TAVRDomain::CDomainCFG& d = Domain();
    m_LogForLU = d.LogForLU;
    m_DetailLog = d.DetailLog;
    m_TypLogSQL = d.TypLogSQL;
    // A level the list does not know shows no entry; it goes back unchanged unless an
    // entry is picked.
    m_LevelList->SetSelection(m_TypLogSQL >= 0 && m_TypLogSQL <= 3 ? m_TypLogSQL : wxNOT_FOUND);
    TransferDataToWindow();
    m_Modify = m_ModifyLog = false;
}

void PanelDebug::SettingsTaken()
{
    m_Modify = m_ModifyLog = false;
}

void PanelDebug::OnEnChange(wxCommandEvent& /*event*/)
{
    m_Modify = true;
    MarkDomain();
}

void PanelDebug::OnEnChangeLog(wxCommandEvent& /*event*/)
{
    m_ModifyLog = true;
    CAppHost& app = AppHost();
    app.Marks().m_ModifyLog = true;
    app.SetModified(true);
}

void PanelDebug::OnCbnSelTypLogSQL(wxCommandEvent& /*event*/)
{
    const int sel = m_LevelList->GetSelection();
    if (sel == wxNOT_FOUND)
        return;
    m_Modify = true;
    MarkDomain();
    m_TypLogSQL = sel;
}

bool PanelDebug::KillActive()
{
    if (!m_Modify && !m_ModifyLog)
        return true;
    if (!Validate() || !TransferDataFromWindow())
        return false;
    for (unsigned short text : CDebugRules::Notices(m_DetailLog, m_TypLogSQL))
        Warn(_W_(text), this);
    TAVRDomain::CDomainCFG& d = Domain();
    d.LogForLU = m_LogForLU;
    d.DetailLog = m_DetailLog;
    d.TypLogSQL = m_TypLogSQL;
    CAppHost& app = AppHost();
    if (m_Modify)
        app.Marks().m_ModifyDomain = true;
    if (m_ModifyLog)
        app.Marks().m_ModifyLog = true;
    return true;
}

// ---- web -------------------------------------------------------------------------------------

PanelWEB::PanelWEB(wxWindow* parent) : CSettingsPage(parent) {}

void PanelWEB::Init()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* row = Row(this, column, _W_(10465), 288);
    m_UseBox = new wxCheckBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                              wxGenericValidator(&UseHTTP));
    Add(row, m_UseBox);
    row = Row(this, column, _W_(10466), 288);
    m_UnprotectedBox = new wxCheckBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                      wxGenericValidator(&EnableUnprotected));
    Add(row, m_UnprotectedBox);
    row = Row(this, column, _W_(10467), 288);
    m_HttpField = MerovaxPage::Field(this, 192, 5);
    m_HttpField->SetValidator(AnyInt(&PortHTTP));
    Add(row, m_HttpField);
    row = Row(this, column, _W_(10468), 288);
    m_HttpsField = MerovaxPage::Field(this, 192, 5);
    m_HttpsField->SetValidator(AnyInt(&PortHTTPS));
    Add(row, m_HttpsField);
    for (wxCheckBox* b : {m_UseBox, m_UnprotectedBox})
        b->Bind(wxEVT_CHECKBOX, &PanelWEB::OnEnChange, this);
    for (wxTextCtrl* f : {m_HttpField, m_HttpsField})
        f->Bind(wxEVT_TEXT, &PanelWEB::OnEnChange, this);
    SetSizer(column);
    column->Fit(this);
}

void PanelWEB::SetActive()
{
    const TAVRDomain::CDomainCFG& d = Domain();
    UseHTTP = d.UseHTTP;
    EnableUnprotected = d.EnableUnprotected;
    PortHTTP = d.PortHTTP;
    PortHTTPS = d.PortHTTPS;
    TransferDataToWindow();
    m_Modify = false;
}

void PanelWEB::OnEnChange(wxCommandEvent& /*event*/)
{
    m_Modify = true;
}

bool PanelWEB::KillActive()
{
    if (!m_Modify)
        return true;
    if (!Validate() || !TransferDataFromWindow())
        return false;
    if (unsigned short text = CWebRules::Check(UseHTTP, PortHTTP, PortHTTPS))
    {
        MerovaxPage::Box(_W_(text), wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    TAVRDomain::CDomainCFG& d = Domain();
    d.UseHTTP = UseHTTP;
    d.PortHTTP = PortHTTP;
    d.EnableUnprotected = EnableUnprotected;
    AppHost().Marks().m_ModifyDomain = true;
    d.PortHTTPS = PortHTTPS;
    return true;
}
