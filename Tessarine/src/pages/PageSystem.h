// The System page: the unit's identifier and MAC address (editable only when the settings
// allow it), the ping switch, the unit's key (typed twice, never shown), the NTP server and
// the time zone, and the unit's time service as it reports it.
#pragma once

#include "pages/PageData.h"

#include "ui/PropertySheetPanel.h"

#include <vector>

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxTextCtrl;

class CSystem : public PropertySheetPanel
{
public:
    explicit CSystem(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void DataToPanel();
    // The state controls, refreshed by the unit's answers.
    std::vector<wxWindow*> m_StatusCtrls;
    // After the dispatcher has stored a time-status answer.
    void DecodeStatus();
    void OnEnChange(wxCommandEvent& event);
    void OnEnChangeKey(wxCommandEvent& event);
    void OnBnClickedRenewNtp(wxCommandEvent& event);

    int m_Node = 0;
    wxString m_Mac;
    wxString m_Key;
    wxString m_RepeatKey;
    bool m_PingOff = false;
    bool m_Change = false;
    bool m_ChangeKey = false;
    int m_TimeZone = 0;
    wxString m_NtpServer;
    CTimeStatus m_St;
    wxString m_StZoneText, m_StTimeText, m_StSourceText;

    wxTextCtrl* m_EditIdent = nullptr;
    wxTextCtrl* m_EditMac = nullptr;
    wxTextCtrl* m_EditKey = nullptr;
    wxTextCtrl* m_EditRepeat = nullptr;
    wxTextCtrl* m_EditTime = nullptr;
    wxTextCtrl* m_EditNtp = nullptr;
    wxComboBox* m_Zone = nullptr;
    wxButton* m_BtnRefresh = nullptr;

private:
    void Ask();
    bool ReadChgMacAddr() const;
};
