// The link timing page ("Parameters"): nine timing bytes of the unit's links.
#pragma once

#include "pages/PageData.h"

#include "ui/PropertySheetPanel.h"

class wxTextCtrl;

class CLink : public PropertySheetPanel
{
public:
    explicit CLink(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void DataToPanel();
    void OnEnChange(wxCommandEvent& event);
    void OnBnClickedDefault(wxCommandEvent& event);

    int m_Value[CLinkData::s_Rows] = {};
    bool m_Change = false;
    wxTextCtrl* m_Edit[CLinkData::s_Rows] = {};
};
