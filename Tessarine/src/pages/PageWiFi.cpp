#include "pages/PageWiFi.h"

#include "pages/PageUtil.h"
#include "strings/TessarineRes.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

CWiFi::CWiFi(wxWindow* parent) : PropertySheetPanel(parent) {}

namespace {

// Labels take 128 by 32 pixels; each box is a grid of a label and its field a row.
wxSize LabelSize() { return wxSize(128, 32); }

wxFlexGridSizer* Grid() { return new wxFlexGridSizer(2, 4, 4); }

void AddRow(wxFlexGridSizer* g, wxWindow* l, wxWindow* f)
{
    g->Add(l, 0, wxALIGN_CENTER_VERTICAL);
    if (f)
        g->Add(f, 0, wxALIGN_CENTER_VERTICAL);
}

}  // namespace

void CWiFi::Init()
{
    // The external network and its static parameters on the left, the unit's own network
    // and the status on the right.
    wxSizer* ext = BuildExternalBox();
    wxSizer* st = BuildStaticBox();
    wxSizer* in = BuildInternalBox();
    BuildStatusBox();

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(ext, 0, wxEXPAND | wxALL, 4);
    left->Add(st, 0, wxEXPAND | wxALL, 4);
    m_NoteChoices = new wxStaticText(this, wxID_ANY, _W_(IDS_WIFI_NOT_KEPT));
    m_NoteChoices->Wrap(std::max(ext->GetMinSize().x, st->GetMinSize().x));
    m_NoteChoices->Hide();
    left->Add(m_NoteChoices, 0, wxALL, 8);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(in, 0, wxEXPAND | wxALL, 4);
    right->Add(m_StatusBox, 0, wxEXPAND | wxALL, 4);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 0);
    top->Add(right, 0);

    m_CheckExt->Bind(wxEVT_CHECKBOX, &CWiFi::OnBnClickedEnablExtr, this);
    m_CheckStatic->Bind(wxEVT_CHECKBOX, &CWiFi::OnBnClickedEnablStatic, this);
    m_CheckInt->Bind(wxEVT_CHECKBOX, &CWiFi::OnBnClickedEnablIntr, this);
    m_CheckSpecified->Bind(wxEVT_CHECKBOX, &CWiFi::OnEnChange, this);
    for (wxTextCtrl* t : {m_EditExtSSID, m_EditExtKey, m_EditStatic[0], m_EditStatic[1], m_EditStatic[2],
                          m_EditStatic[3], m_EditIntKey, m_EditChannel})
        t->Bind(wxEVT_TEXT, &CWiFi::OnEnChange, this);
    SetSizerAndFit(top);
}

wxSizer* CWiFi::BuildExternalBox()
{
    auto* ext = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_EXT_NET));
    wxWindow* eb = ext->GetStaticBox();
    m_CheckExt = new wxCheckBox(eb, wxID_ANY, _W_(IDS_EXT_ENABLE));
    m_CheckExt->SetValidator(wxGenericValidator(&m_ExtEnable));
    m_CheckSpecified = new wxCheckBox(eb, wxID_ANY, _W_(IDS_SPECIFIED_NET));
    m_CheckSpecified->SetValidator(wxGenericValidator(&m_ExtSpecified));
    ext->Add(m_CheckExt, 0, wxALL, 4);
    ext->Add(m_CheckSpecified, 0, wxALL, 4);
    auto* eg = Grid();
    m_EditExtSSID = new wxTextCtrl(eb, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32));
    m_EditExtSSID->SetMaxLength(31);
    m_EditExtSSID->SetValidator(StringValidator(&m_ExtSSID, wxEmptyString, 0));
    AddRow(eg, page::Label(eb, IDS_SSID, LabelSize()), m_EditExtSSID);
    m_EditExtKey = new wxTextCtrl(eb, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32), wxTE_PASSWORD);
    m_EditExtKey->SetMaxLength(31);
    m_EditExtKey->SetValidator(StringValidator(&m_ExtKey, wxEmptyString, 0));
    AddRow(eg, page::Label(eb, IDS_PASSWORD, LabelSize()), m_EditExtKey);
    ext->Add(eg, 0, wxALL, 4);
    return ext;
}

wxSizer* CWiFi::BuildStaticBox()
{
    auto* st = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_STATIC_PARAMS));
    wxWindow* sb = st->GetStaticBox();
    m_CheckStatic = new wxCheckBox(sb, wxID_ANY, _W_(IDS_STATIC_CONNECT));
    m_CheckStatic->SetValidator(wxGenericValidator(&m_ExtStatic));
    st->Add(m_CheckStatic, 0, wxALL, 4);
    auto* sg = Grid();
    const unsigned short addrLabels[4] = {IDS_OWN_IP, IDS_MASK, IDS_GATEWAY, IDS_DNS};
    std::uint32_t* addrs[4] = {&m_StaticIP, &m_StaticMask, &m_StaticGateway, &m_StaticDNS};
    for (int i = 0; i < 4; ++i)
    {
        // Typing is allowed: the addresses are validated and written when the page is left.
        m_EditStatic[i] = new wxTextCtrl(sb, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(160, 32));
        m_EditStatic[i]->SetValidator(IPv4Validator(addrs[i], _W_(addrLabels[i])));
        AddRow(sg, page::Label(sb, addrLabels[i], LabelSize()), m_EditStatic[i]);
    }
    st->Add(sg, 0, wxALL, 4);
    return st;
}

wxSizer* CWiFi::BuildInternalBox()
{
    auto* in = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_INT_NET));
    wxWindow* ib = in->GetStaticBox();
    m_CheckInt = new wxCheckBox(ib, wxID_ANY, _W_(IDS_INT_ENABLE));
    m_CheckInt->SetValidator(wxGenericValidator(&m_IntEnable));
    in->Add(m_CheckInt, 0, wxALL, 4);
    auto* ig = Grid();
    auto* intSSID = page::ReadOnly(ib, wxSize(128, 32));
    intSSID->SetValidator(wxGenericValidator(&m_IntSSID));
    AddRow(ig, page::Label(ib, IDS_SSID, LabelSize()), intSSID);
    m_EditIntKey = new wxTextCtrl(ib, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32), wxTE_PASSWORD);
    m_EditIntKey->SetMaxLength(31);
    m_EditIntKey->SetValidator(StringValidator(&m_IntKey, wxEmptyString, 0));
    AddRow(ig, page::Label(ib, IDS_PASSWORD, LabelSize()), m_EditIntKey);
    m_EditChannel = new wxTextCtrl(ib, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, 32));
    m_EditChannel->SetValidator(IntValidator(&m_Channel, _W_(IDS_CHANNEL), -1, -1));
    AddRow(ig, page::Label(ib, IDS_CHANNEL, LabelSize()), m_EditChannel);
    in->Add(ig, 0, wxALL, 4);
    return in;
}

void CWiFi::BuildStatusBox()
{
    m_StatusBox = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_STATUS));
    wxWindow* tb = m_StatusBox->GetStaticBox();
    auto* tg = Grid();
    auto text = [&](wxString* v, int w) {
        auto* f = page::ReadOnly(tb, wxSize(w, 32));
        f->SetValidator(wxGenericValidator(v));
        m_StatusCtrls.push_back(f);
        return f;
    };
    auto address = [&](std::uint32_t* v) {
        auto* f = page::ReadOnly(tb, wxSize(160, 32));
        f->SetValidator(IPv4Validator(v, wxEmptyString));
        m_StatusCtrls.push_back(f);
        return f;
    };
    AddRow(tg, page::Label(tb, IDS_WIFI_MODULE, LabelSize()), text(&m_ModuleText, 160));
    AddRow(tg, page::Label(tb, IDS_MODE_STA, LabelSize()), text(&m_ModeText, 160));
    AddRow(tg, page::Label(tb, IDS_CONNECTION, LabelSize()), text(&m_ConnText, 160));
    AddRow(tg, page::Label(tb, IDS_OWN_IP, LabelSize()), address(&m_StatusIP));
    AddRow(tg, page::Label(tb, IDS_MASK, LabelSize()), address(&m_StatusMask));
    AddRow(tg, page::Label(tb, IDS_GATEWAY, LabelSize()), address(&m_StatusGateway));
    AddRow(tg, page::Label(tb, IDS_MAC, LabelSize()), text(&m_MACText, 160));
    auto* refresh = new wxButton(tb, wxID_ANY, _W_(IDS_REFRESH));
    auto* rssi = new wxBoxSizer(wxHORIZONTAL);
    rssi->Add(text(&m_RSSIText, 96), 0, wxRIGHT, 4);
    rssi->Add(refresh, 0, wxALIGN_CENTER_VERTICAL);
    AddRow(tg, page::Label(tb, IDS_T_RSSI, LabelSize()), nullptr);
    tg->Add(rssi);
    m_StatusBox->Add(tg, 0, wxALL, 4);
    refresh->Bind(wxEVT_BUTTON, &CWiFi::OnBnClickedRenewInterWifi, this);
}

void CWiFi::EnableRules()
{
    m_CheckSpecified->Enable(m_ExtEnable && m_ChoicesKept);
    m_CheckStatic->Enable(m_ExtEnable && m_ChoicesKept);
    m_EditExtSSID->Enable(m_ExtEnable);
    m_EditExtKey->Enable(m_ExtEnable);
    for (wxTextCtrl* t : m_EditStatic)
        t->Enable(m_ExtEnable && m_ExtStatic);
    m_EditIntKey->Enable(m_IntEnable);
    m_EditChannel->Enable(m_IntEnable);
}

void CWiFi::SetActive()
{
    CWiFiData d;
    if (d.Load(page::App().m_Image))
        m_Change = true;
    m_ExtEnable = d.m_ExtEnable;
    m_ExtSpecified = d.m_ExtSpecified;
    m_ExtStatic = d.m_ExtStatic;
    m_ChoicesKept = d.m_ChoicesKept;
    m_StaticIP = d.m_StaticIP;
    m_StaticMask = d.m_StaticMask;
    m_StaticGateway = d.m_StaticGateway;
    m_StaticDNS = d.m_StaticDNS;
    m_ExtSSID = toWxString(d.m_ExtSSID);
    m_ExtKey = toWxString(d.m_ExtKey);
    m_IntEnable = d.m_IntEnable;
    m_IntSSID = toWxString(d.m_IntSSID);
    m_IntKey = toWxString(d.m_IntKey);
    m_Channel = d.m_Channel;
    DataToPanel();
    EnableRules();
    if (m_NoteChoices->IsShown() == m_ChoicesKept)
    {
        m_NoteChoices->Show(!m_ChoicesKept);
        Layout();
    }
    const unsigned char two = 2;
    page::App().PutAsk(9, &two, 1);
}

bool CWiFi::KillActive()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    CWiFiData d;
    d.m_ExtEnable = m_ExtEnable;
    d.m_ExtSpecified = m_ExtSpecified;
    d.m_ExtStatic = m_ExtStatic;
    d.m_StaticIP = m_StaticIP;
    d.m_StaticMask = m_StaticMask;
    d.m_StaticGateway = m_StaticGateway;
    d.m_StaticDNS = m_StaticDNS;
    d.m_ExtSSID = toDBString(m_ExtSSID);
    d.m_ExtKey = toDBString(m_ExtKey);
    d.m_IntEnable = m_IntEnable;
    d.m_IntKey = toDBString(m_IntKey);
    d.m_Channel = m_Channel;
    const int refusal = d.Check();
    if (refusal != 0)
    {
        page::Refuse(_W_(static_cast<unsigned short>(refusal)));
        return false;
    }
    d.Store(page::App().m_Image);
    page::HandOver(m_Change);
    return true;
}

void CWiFi::DataToPanel()
{
    TransferDataToWindow();
}

void CWiFi::TakeStatus(const unsigned char* data, int n)
{
    m_St.Decode(data, n);
    DecodeStatus();
    page::TransferStatus(m_StatusCtrls);
}

void CWiFi::DecodeStatus()
{
    m_St.MakeTexts();
    m_StatusBox->GetStaticBox()->SetLabel(toWxString(m_St.m_Title));
    m_ModuleText = toWxString(m_St.m_ModuleText);
    m_ModeText = toWxString(m_St.m_ModeText);
    m_ConnText = toWxString(m_St.m_ConnText);
    m_MACText = toWxString(m_St.m_MACText);
    m_RSSIText = toWxString(m_St.m_RSSIText);
    m_StatusIP = m_St.m_StatusIP;
    m_StatusMask = m_St.m_StatusMask;
    m_StatusGateway = m_St.m_StatusGateway;
}

void CWiFi::Changed()
{
    m_Change = true;
    page::EnableSave();
}

void CWiFi::OnEnChange(wxCommandEvent&)
{
    Changed();
}

void CWiFi::OnBnClickedEnablExtr(wxCommandEvent&)
{
    m_ExtEnable = m_CheckExt->GetValue();
    EnableRules();
    Changed();
}

void CWiFi::OnBnClickedEnablStatic(wxCommandEvent&)
{
    m_ExtStatic = m_CheckStatic->GetValue();
    EnableRules();
    Changed();
}

void CWiFi::OnBnClickedEnablIntr(wxCommandEvent&)
{
    m_IntEnable = m_CheckInt->GetValue();
    EnableRules();
    Changed();
}

void CWiFi::OnBnClickedRenewInterWifi(wxCommandEvent&)
{
    const unsigned char two = 2;
    page::App().PutAsk(9, &two, 1);
}
