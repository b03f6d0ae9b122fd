// The Wi-Fi page: the external network the unit joins (name, key, static addresses), the
// unit's own network (key, channel), and the Wi-Fi module's state.
#pragma once

#include "pages/PageData.h"

#include "ui/PropertySheetPanel.h"

#include <vector>

#include <cstdint>

class wxCheckBox;
class wxStaticText;
class wxStaticBoxSizer;
class wxTextCtrl;

class CWiFi : public PropertySheetPanel
{
public:
    explicit CWiFi(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void DataToPanel();
    // The state controls, refreshed by the unit's answers.
    std::vector<wxWindow*> m_StatusCtrls;
    // After the dispatcher has stored a status answer.
    void DecodeStatus();
    void TakeStatus(const unsigned char* data, int n);
    void OnEnChange(wxCommandEvent& event);
    void OnBnClickedEnablExtr(wxCommandEvent& event);
    void OnBnClickedEnablStatic(wxCommandEvent& event);
    void OnBnClickedEnablIntr(wxCommandEvent& event);
    void OnBnClickedRenewInterWifi(wxCommandEvent& event);

    bool m_ExtEnable = false, m_ExtSpecified = false, m_ExtStatic = false;
    bool m_ChoicesKept = false;  // the unit keeps "Specified network" and "Static connection"
    std::uint32_t m_StaticIP = 0, m_StaticMask = 0, m_StaticGateway = 0, m_StaticDNS = 0;
    wxString m_ExtSSID, m_ExtKey;
    bool m_IntEnable = false;
    wxString m_IntSSID, m_IntKey;
    int m_Channel = 1;
    bool m_Change = false;
    CWiFiStatus m_St;
    wxString m_ModuleText, m_ModeText, m_ConnText, m_MACText, m_RSSIText;
    std::uint32_t m_StatusIP = 0, m_StatusMask = 0, m_StatusGateway = 0;

    wxCheckBox* m_CheckExt = nullptr;
    wxCheckBox* m_CheckSpecified = nullptr;
    wxCheckBox* m_CheckStatic = nullptr;
    wxCheckBox* m_CheckInt = nullptr;
    wxTextCtrl* m_EditExtSSID = nullptr;
    wxTextCtrl* m_EditExtKey = nullptr;
    wxTextCtrl* m_EditStatic[4] = {};
    wxTextCtrl* m_EditIntKey = nullptr;
    wxTextCtrl* m_EditChannel = nullptr;
    wxStaticBoxSizer* m_StatusBox = nullptr;
    // Says why the two choices cannot be made, when the unit does not keep them.
    wxStaticText* m_NoteChoices = nullptr;

private:
    // The page's boxes: the external network, its static parameters, the unit's own
    // network, the status (m_StatusBox).
    wxSizer* BuildExternalBox();
    wxSizer* BuildStaticBox();
    wxSizer* BuildInternalBox();
    void BuildStatusBox();
    void EnableRules();
    void Changed();
};
