#include "dialogs/DialLU.h"

#include "strings/LURes.h"
#include "host/AppHost.h"
#include "layout/PageLayout.h"

#include "text/StringTable.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

// ---- rules -----------------------------------------------------------------------------------

CDialLUData CDialLUData::From(const Unit7& u, const TAVRDomain::CDomainCFG& domain)
{
    CDialLUData d;
    d.m_Node = u.Ident.GetNode();
    d.m_ViaCloud = (u.Flags & Unit7::flCloud) != 0;
    d.m_OtherServer = (u.Flags & Unit7::flOtherServer) != 0;
    d.m_OPC = (u.Flags & Unit7::flOPC) != 0;
    d.m_Other = u.IPv6;
    d.m_Port = u.UDPPort;
    if (const TAVRDomain::CDomainKey* k = domain.FindKey(u.KeyLU))
        d.m_KeyName = toWxString(k->Note);
    d.m_Note = toWxString(u.Note);
    return d;
}

int CDialLUData::Contr(Unit7& u, const Unit7Array& units, const TAVRDomain::CDomainCFG& domain) const
{
    if (m_Node == 0)
        return IDL_NO_IDENT;
    const Unit7* other = units.FindUnit(m_Node);
    if (other != nullptr && other != &u)
        return IDL_IDENT_USED;
    u.Ident.SetNode(m_Node);
    const TAVRDomain::CDomainKey* key = domain.FindNote(toDBString(m_KeyName).c_str());
    if (key == nullptr)
        return IDL_NO_KEY;
    if (m_ViaCloud && !key->UseCloud)
        return IDL_KEY_NOT_CLOUD;
    if (m_OtherServer && (m_Port < 5000 || m_Port > 65534))
        return IDL_OTHER_PORT_RANGE;
    u.KeyLU = key->m_Key;
    int flags = u.Flags & ~(Unit7::flCloud | Unit7::flOtherServer | Unit7::flOPC);
    if (m_ViaCloud)
        flags |= Unit7::flCloud;
    if (m_OtherServer)
        flags |= Unit7::flOtherServer;
    if (m_OPC)
        flags |= Unit7::flOPC;
    u.Flags = flags;
    u.IPv6 = m_Other;
    u.UDPPort = m_Port;
    u.Note = toDBString(m_Note);
    return 0;
}

// ---- the dialog ------------------------------------------------------------------------------

namespace {

constexpr int kLabel = 288;

wxBoxSizer* Row(wxWindow* parent, wxSizer* column, unsigned short label)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* text = MerovaxPage::Label(parent, _W_(label), kLabel);
    row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    column->Add(row, 0, wxEXPAND | wxALL, 2);
    return row;
}

}  // namespace

CDialLU::CDialLU(Unit7* unit, bool existing, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(IDL_LU_PARAMS)), m_Unit(unit), m_Existing(existing)
{
    CAppHost& app = AppHost();
    m_Data = CDialLUData::From(*unit, *app.Domain());
    auto* column = new wxBoxSizer(wxVERTICAL);

    m_NodeField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, -1));
    m_NodeField->SetMaxLength(6);
    m_NodeField->SetValidator(IntValidator(&m_Data.m_Node, _W_(IDL_IDENTIFIER), -1, -1));
    m_NodeField->Enable(unit->Status == Unit7::stNew);
    Row(this, column, IDL_IDENTIFIER)->Add(m_NodeField, 0, wxALIGN_CENTER_VERTICAL);

    m_CloudBox = new wxCheckBox(this, wxID_ANY, wxEmptyString);
    m_CloudBox->SetValidator(wxGenericValidator(&m_Data.m_ViaCloud));
    Row(this, column, IDL_VIA_CLOUD)->Add(m_CloudBox, 0, wxALIGN_CENTER_VERTICAL);

    m_ServerBox = new wxCheckBox(this, wxID_ANY, wxEmptyString);
    m_ServerBox->SetValidator(wxGenericValidator(&m_Data.m_OtherServer));
    Row(this, column, IDL_OTHER_SERVER)->Add(m_ServerBox, 0, wxALIGN_CENTER_VERTICAL);

    m_AddressField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(288, -1));
    m_AddressField->SetValidator(IPv6Validator(&m_Data.m_Other, _W_(IDL_OTHER_IP)));
    Row(this, column, IDL_OTHER_IP)->Add(m_AddressField, 0, wxALIGN_CENTER_VERTICAL);

    m_PortField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, -1));
    m_PortField->SetMaxLength(5);
    m_PortField->SetValidator(IntValidator(&m_Data.m_Port, _W_(IDL_OTHER_PORT), -1, -1));
    Row(this, column, IDL_OTHER_PORT)->Add(m_PortField, 0, wxALIGN_CENTER_VERTICAL);

    m_OpcBox = new wxCheckBox(this, wxID_ANY, wxEmptyString);
    m_OpcBox->SetValidator(wxGenericValidator(&m_Data.m_OPC));
    Row(this, column, IDL_OPC)->Add(m_OpcBox, 0, wxALIGN_CENTER_VERTICAL);

    m_KeyChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(288, -1));
    for (size_t i = 0; i < app.Domain()->KeyCount(); ++i)
        m_KeyChoice->Append(toWxString(app.Domain()->Key(i)->Note));
    Row(this, column, IDL_KEY_LABEL)->Add(m_KeyChoice, 0, wxALIGN_CENTER_VERTICAL);

    m_NoteField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(288, -1));
    m_NoteField->SetMaxLength(128);
    m_NoteField->SetValidator(StringValidator(&m_Data.m_Note, _W_(IDL_NOTE), 0));
    Row(this, column, IDL_NOTE)->Add(m_NoteField, 0, wxALIGN_CENTER_VERTICAL);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(column, 1, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_INIT_DIALOG, &CDialLU::OnInitDialog, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDialLU::OnClose, this);
    m_CloudBox->Bind(wxEVT_CHECKBOX, &CDialLU::OnBnClickedLinkOverCloud, this);
    m_ServerBox->Bind(wxEVT_CHECKBOX, &CDialLU::OnBnClickedLinkOverServer, this);
    m_OpcBox->Bind(wxEVT_CHECKBOX, &CDialLU::OnEnChange, this);
    m_KeyChoice->Bind(wxEVT_CHOICE, &CDialLU::OnCbnSelchangeLuKey, this);
    for (wxTextCtrl* f : {m_NodeField, m_AddressField, m_PortField, m_NoteField})
        f->Bind(wxEVT_TEXT, &CDialLU::OnEnChange, this);
}

void CDialLU::EnableLinks()
{
    m_CloudBox->Enable(!m_Data.m_OtherServer);
    m_ServerBox->Enable(!m_Data.m_ViaCloud);
    m_AddressField->Enable(m_Data.m_OtherServer);
    m_PortField->Enable(m_Data.m_OtherServer);
}

void CDialLU::OnInitDialog(wxInitDialogEvent&)
{
    if (m_Data.m_ViaCloud)
        m_Data.m_OtherServer = false;
    EnableLinks();
    TransferDataToWindow();
    // The last entry of the unit's key name.
    int selection = wxNOT_FOUND;
    for (unsigned i = 0; i < m_KeyChoice->GetCount(); ++i)
        if (!m_Data.m_KeyName.empty() && m_KeyChoice->GetString(i) == m_Data.m_KeyName)
            selection = static_cast<int>(i);
    m_KeyChoice->SetSelection(selection);
    m_Modify = false;
}

void CDialLU::CheckKey(const wxString& name, bool cloud)
{
    const TAVRDomain::CDomainKey* key = name.empty() ? nullptr : MerovaxPage::Domain().FindNote(toDBString(name).c_str());
    if (key == nullptr)
        MerovaxPage::Warn(_W_(IDL_NO_KEY), this);
    else if (cloud && !key->UseCloud)
        MerovaxPage::Warn(_W_(IDL_KEY_NOT_CLOUD), this);
}

void CDialLU::OnBnClickedLinkOverServer(wxCommandEvent&)
{
    m_Modify = true;
    m_Data.m_OtherServer = m_ServerBox->GetValue();
    EnableLinks();
}

void CDialLU::OnBnClickedLinkOverCloud(wxCommandEvent&)
{
    m_Modify = true;
    m_Data.m_ViaCloud = m_CloudBox->GetValue();
    if (m_Data.m_ViaCloud)
    {
        m_Data.m_KeyName = m_KeyChoice->GetStringSelection();
        CheckKey(m_Data.m_KeyName, true);
        m_Data.m_OtherServer = false;
        m_ServerBox->SetValue(false);
    }
    EnableLinks();
}

void CDialLU::OnCbnSelchangeLuKey(wxCommandEvent&)
{
    m_Modify = true;
    m_Data.m_KeyName = m_KeyChoice->GetStringSelection();
    if (!m_Data.m_KeyName.empty())
        CheckKey(m_Data.m_KeyName, m_Data.m_ViaCloud);
}

void CDialLU::OnEnChange(wxCommandEvent&)
{
    m_Modify = true;
}

bool CDialLU::getContr()
{
    m_Data.m_KeyName = m_KeyChoice->GetStringSelection();
    const int warning = m_Data.Contr(*m_Unit, *AppHost().Units7(), MerovaxPage::Domain());
    if (warning == 0)
        return true;
    MerovaxPage::Warn(_W_(static_cast<unsigned short>(warning)), this);
    return false;
}

void CDialLU::OnClose(wxCloseEvent& event)
{
    const bool unchanged = m_Existing && !m_Modify;
    if (!MerovaxPage::CloseToSave(this, event, unchanged, _W_(IDL_SAVE_Q) + " ?"))
        return;
    // Disabled fields keep what they hold: their validators are run all the same.
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (getContr())
        EndModal(wxID_OK);
}
