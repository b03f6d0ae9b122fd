#include "pages/OneDirect.h"

#include "pages/PageDirect.h"
#include "pages/PageUtil.h"
#include "strings/TessarineRes.h"

#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

std::function<int(COneDirect&)> COneDirect::s_Run = [](COneDirect& dlg) { return dlg.ShowModal(); };

COneDirect::COneDirect(CListDirect* list, int index, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(IDS_LINK_TITLE), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_Index(index),
      m_pList(list)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxSize label(160, 32);
    m_pEditIdent = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32));
    m_pEditIdent->SetMaxLength(8);
    m_pEditIdent->SetValidator(IntValidator(&m_Ident, _W_(IDS_NEIGHBOUR), -1, -1));
    page::Row(top, page::Label(this, IDS_NEIGHBOUR, label), m_pEditIdent);
    m_pEditData = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, 32));
    m_pEditData->SetMaxLength(5);
    m_pEditData->SetValidator(IntValidator(&m_DataPort, _W_(IDS_DATA_PORT), -1, -1));
    page::Row(top, page::Label(this, IDS_DATA_PORT, label), m_pEditData);
    m_pEditVoice = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, 32));
    m_pEditVoice->SetMaxLength(5);
    m_pEditVoice->SetValidator(IntValidator(&m_VoicePort, _W_(IDS_VOICE_PORT), -1, -1));
    page::Row(top, page::Label(this, IDS_VOICE_PORT, label), m_pEditVoice);

    auto* basic = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_BASIC_LINK));
    wxWindow* bb = basic->GetStaticBox();
    m_pEditIP = new wxTextCtrl(bb, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(192, 32));
    m_pEditIP->SetValidator(IPv4Validator(&m_IP, _W_(IDS_BASIC_LINK) + ", " + _W_(IDS_IP_ADDRESS)));
    page::Row(basic, page::Label(bb, IDS_IP_ADDRESS, label), m_pEditIP);
    m_pEditDomain = new wxTextCtrl(bb, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(256, 32));
    m_pEditDomain->SetMaxLength(31);
    m_pEditDomain->SetValidator(StringValidator(&m_Domain, wxEmptyString, 0));
    page::Row(basic, page::Label(bb, IDS_DOMAIN, label), m_pEditDomain);
    top->Add(basic, 0, wxEXPAND | wxALL, 4);

    auto* alt = new wxStaticBoxSizer(wxVERTICAL, this, _W_(IDS_ALT_LINK));
    wxWindow* ab = alt->GetStaticBox();
    m_pCheckAlter = new wxCheckBox(ab, wxID_ANY, _W_(IDS_ALT_DEFINED));
    m_pCheckAlter->SetValidator(wxGenericValidator(&m_ExistAlter));
    alt->Add(m_pCheckAlter, 0, wxALL, 4);
    m_pEditReturn = new wxTextCtrl(ab, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, 32));
    m_pEditReturn->SetMaxLength(3);
    m_pEditReturn->SetValidator(IntValidator(&m_Return, _W_(IDS_RETURN_TIME), -1, -1));
    auto* ret = page::Row(alt, new wxStaticText(ab, wxID_ANY, _W_(IDS_RETURN_TIME)), m_pEditReturn);
    ret->Add(new wxStaticText(ab, wxID_ANY, _W_(IDS_MIN)), 0, wxALIGN_CENTER_VERTICAL);
    m_pEditAltIP = new wxTextCtrl(ab, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(192, 32));
    m_pEditAltIP->SetValidator(IPv4Validator(&m_AltIP, _W_(IDS_ALT_LINK) + ", " + _W_(IDS_IP_ADDRESS)));
    page::Row(alt, page::Label(ab, IDS_IP_ADDRESS, label), m_pEditAltIP);
    top->Add(alt, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(top);

    Bind(wxEVT_CLOSE_WINDOW, &COneDirect::OnClose, this);
    Bind(wxEVT_INIT_DIALOG, &COneDirect::OnInitDialog, this);
    Bind(wxEVT_CHAR_HOOK, &COneDirect::OnKeyDown, this);
    m_pEditDomain->Bind(wxEVT_TEXT, &COneDirect::OnEnChangeDomain, this);
    m_pCheckAlter->Bind(wxEVT_CHECKBOX, &COneDirect::OnBnClickedExistAlter, this);
}

void COneDirect::OnInitDialog(wxInitDialogEvent&)
{
    COneDirectData d;
    d.Load(page::App().m_Image, m_Index);
    m_Kind = d.m_Kind;
    m_Ident = d.m_Ident;
    m_Return = d.m_Return;
    m_DataPort = d.m_DataPort;
    m_VoicePort = d.m_VoicePort;
    m_IP = d.m_IP;
    m_AltIP = d.m_AltIP;
    m_Domain = toWxString(d.m_Domain);
    if (m_Kind == 1)
    {
        m_pEditReturn->Enable(false);
        m_pEditAltIP->Enable(false);
    }
    else
        m_ExistAlter = true;
    TransferDataToWindow();
    SetEnable();
}

void COneDirect::SetEnable()
{
    const bool dns = page::App().m_HasDNS;
    m_pEditDomain->Enable(dns);
    if (dns && !m_pEditDomain->GetValue().IsEmpty())
    {
        m_pEditIP->Enable(false);
        m_pCheckAlter->Enable(false);
        m_pEditReturn->Enable(false);
        m_pEditAltIP->Enable(false);
        return;
    }
    m_pEditIP->Enable(true);
    m_pCheckAlter->Enable(true);
    if (m_pCheckAlter->GetValue())
    {
        m_pEditReturn->Enable(true);
        m_pEditAltIP->Enable(true);
    }
}

void COneDirect::OnEnChangeDomain(wxCommandEvent&)
{
    SetEnable();
}

void COneDirect::OnBnClickedExistAlter(wxCommandEvent&)
{
    const bool on = m_pCheckAlter->GetValue();
    m_Kind = on ? 2 : 1;
    m_pEditReturn->Enable(on);
    m_pEditAltIP->Enable(on);
}

void COneDirect::Finish(int code)
{
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

bool COneDirect::TryClose()
{
    const wxString caption = wxString::FromUTF8(CTessarineCore::App);
    if (!Validate() || !TransferDataFromWindow())
    {
        if (TavrMessageBox(_W_(IDS_CONTINUE_DIALOG), caption, wxYES_NO | wxICON_QUESTION) == wxNO)
        {
            Finish(wxID_CANCEL);
            return true;
        }
        return false;
    }
    COneDirectData d;
    d.m_Ident = m_Ident;
    d.m_DataPort = m_DataPort;
    d.m_VoicePort = m_VoicePort;
    d.m_Kind = m_Kind;
    d.m_IP = m_IP;
    d.m_Return = m_Return;
    d.m_AltIP = m_AltIP;
    d.m_ExistAlter = m_ExistAlter;
    d.m_Domain = toDBString(m_Domain);
    int refusal = d.Check();
    if (refusal == 0)
        for (long r = 0; r < m_pList->GetItemCount() && refusal == 0; ++r)
        {
            long id = 0;
            if (m_pList->GetItemText(r, 0).ToLong(&id) && id == m_Ident && m_pList->RecordOfRow(r) != m_Index)
                refusal = IDS_IDENT_IN_OTHER_LINK;
        }
    if (refusal != 0)
    {
        TavrMessageBox(_W_(static_cast<unsigned short>(refusal)), caption, wxOK | wxICON_EXCLAMATION);
        return false;
    }
    d.Store(page::App().m_Image, m_Index);
    Finish(wxID_OK);
    return true;
}

void COneDirect::OnClose(wxCloseEvent& event)
{
    if (!event.CanVeto())
    {
        // A close that cannot be refused ends the dialog without writing.
        Finish(wxID_CANCEL);
        return;
    }
    TryClose();
    event.Veto();
}

void COneDirect::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_ESCAPE:
        Finish(wxID_CANCEL);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        TryClose();
        return;
    default:
        event.Skip();
    }
}
