#include "pages/PageLink.h"

#include "pages/PageUtil.h"
#include "strings/TessarineRes.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>

CLink::CLink(wxWindow* parent) : PropertySheetPanel(parent) {}

void CLink::Init()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const unsigned short units[CLinkData::s_Rows] = {0, IDS_SEC, IDS_MIN, IDS_SEC, IDS_MIN, IDS_MIN, IDS_MIN, IDS_SEC, IDS_MIN};
    for (int r = 0; r < CLinkData::s_Rows; ++r)
    {
        m_Edit[r] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, 32));
        m_Edit[r]->SetValidator(IntValidator(&m_Value[r], _W_(CLinkData::s_Label[r]), -1, -1));
        m_Edit[r]->Bind(wxEVT_TEXT, &CLink::OnEnChange, this);
        wxWindow* third = nullptr;
        if (r == 0)
        {
            auto* def = new wxButton(this, wxID_ANY, _W_(IDS_DEFAULT));
            def->Bind(wxEVT_BUTTON, &CLink::OnBnClickedDefault, this);
            third = def;
        }
        else
            third = page::Label(this, units[r], wxDefaultSize, true);
        page::Row(top, page::Label(this, CLinkData::s_Label[r], wxSize(320, 32)), m_Edit[r], third);
    }
    SetSizerAndFit(top);
}

void CLink::SetActive()
{
    CLinkData d;
    if (d.Load(page::App().m_Image))
        m_Change = true;
    std::copy(std::begin(d.m_Value), std::end(d.m_Value), m_Value);
    DataToPanel();
}

bool CLink::KillActive()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    CLinkData d;
    std::copy(std::begin(m_Value), std::end(m_Value), d.m_Value);
    const int bad = d.FirstOutOfRange();
    if (bad >= 0)
    {
        page::Refuse(toWxString(CLinkData::RangeText(bad)));
        return false;
    }
    d.Store(page::App().m_Image);
    page::HandOver(m_Change);
    return true;
}

void CLink::DataToPanel()
{
    TransferDataToWindow();
}

void CLink::OnEnChange(wxCommandEvent&)
{
    m_Change = true;
    page::EnableSave();
}

void CLink::OnBnClickedDefault(wxCommandEvent&)
{
    std::copy(std::begin(CLinkData::s_Default), std::end(CLinkData::s_Default), m_Value);
    DataToPanel();
    m_Change = true;
    page::EnableSave();
}
