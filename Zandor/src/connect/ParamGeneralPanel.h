// The general page of the connect sheet: the reasons an operator can give for turning on
// the voice link of a lift, the reasons for contacting the lift maintenance service, and
// the map service that shows where a lift is. It edits the connection list in memory;
// the file is written by the connect page when it connects.
#pragma once

#include "ui/PropertySheetPanel.h"

#include <wx/arrstr.h>

class CConnectEnv;
class wxEditableListBox;
class wxRadioButton;

class ParamGeneralPanel : public PropertySheetPanel
{
public:
    ParamGeneralPanel(wxWindow* parent, CConnectEnv& env);

    void Init();
    void SetActive() override;
    // Stores the page; refuses only a reason that the list's file could not keep.
    bool KillActive() override;
    bool getContr();

    void OnBnClickedSelGoogleMaps(wxCommandEvent& event);
    void OnBnClickedSelYandexMaps(wxCommandEvent& event);

    wxEditableListBox* VoiceReasons() const { return m_VoiceList; }
    wxEditableListBox* ServiceReasons() const { return m_ServiceList; }
    wxRadioButton* GoogleButton() const { return m_Google; }
    wxRadioButton* YandexButton() const { return m_Yandex; }

private:
    CConnectEnv& m_Env;
    wxArrayString m_VoiceReasons;
    wxArrayString m_ServiceReasons;
    wxEditableListBox* m_VoiceList = nullptr;
    wxEditableListBox* m_ServiceList = nullptr;
    wxRadioButton* m_Google = nullptr;
    wxRadioButton* m_Yandex = nullptr;

    wxDECLARE_CLASS(ParamGeneralPanel);
};
