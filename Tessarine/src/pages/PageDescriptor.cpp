#include "pages/PageDescriptor.h"

#include "pages/PageUtil.h"
#include "strings/TessarineRes.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/config.h>
#include <wx/sizer.h>

CDescriptor::CDescriptor(wxWindow* parent) : PropertySheetPanel(parent) {}

void CDescriptor::Init()
{
    long user = 0;
    wxConfigBase::Get()->Read(wxS("/Param/UserDescriptor"), &user, 0L);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_EditFactory = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(160, 32),
                                   user != 0 ? 0 : wxTE_READONLY);
    m_EditFactory->SetMaxLength(CDescriptorData::s_FactoryLen);
    m_EditFactory->SetValidator(StringValidator(&m_Factory, wxEmptyString, 0));
    page::Row(top, page::Label(this, IDS_FACTORY, wxSize(160, 32)), m_EditFactory);
    m_EditUser = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(256, 32));
    m_EditUser->SetMaxLength(CDescriptorData::s_UserLen);
    m_EditUser->SetValidator(StringValidator(&m_User, wxEmptyString, 0));
    page::Row(top, page::Label(this, IDS_USER, wxSize(160, 32)), m_EditUser);
    m_EditFactory->Bind(wxEVT_TEXT, &CDescriptor::OnEnChange, this);
    m_EditUser->Bind(wxEVT_TEXT, &CDescriptor::OnEnChange, this);
    SetSizer(top);
}

void CDescriptor::SetActive()
{
    CTessarineCore& app = page::App();
    CDescriptorData d;
    d.Load(app.m_Image, app.IsCM3OrV7());
    m_Factory = toWxString(d.m_Factory);
    m_User = toWxString(d.m_User);
    DataToPanel();
}

bool CDescriptor::KillActive()
{
    if (!m_Change)
        return true;
    if (!Validate() || !TransferDataFromWindow())
        return false;
    CTessarineCore& app = page::App();
    CDescriptorData d;
    d.m_Factory = toDBString(m_Factory);
    d.m_User = toDBString(m_User);
    d.Store(app.m_Image, app.IsCM3OrV7());
    return true;
}

void CDescriptor::DataToPanel()
{
    TransferDataToWindow();
}

void CDescriptor::OnEnChange(wxCommandEvent&)
{
    m_Change = true;
    page::EnableSave();
}
