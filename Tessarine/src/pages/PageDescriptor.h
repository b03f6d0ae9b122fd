// The descriptor page: the unit's factory (32 bytes) and user (64 bytes) descriptor texts.
#pragma once

#include "pages/PageData.h"

#include "ui/PropertySheetPanel.h"

class wxTextCtrl;

class CDescriptor : public PropertySheetPanel
{
public:
    explicit CDescriptor(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void DataToPanel();
    void OnEnChange(wxCommandEvent& event);

    wxString m_Factory;
    wxString m_User;
    bool m_Change = false;
    wxTextCtrl* m_EditFactory = nullptr;
    wxTextCtrl* m_EditUser = nullptr;
};
