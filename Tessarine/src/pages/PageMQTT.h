// The MQTT page: the unit's MQTT client settings and its state as the unit reports it.
#pragma once

#include "pages/PageData.h"

#include "ui/PropertySheetPanel.h"

#include <vector>

#include <cstdint>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CMQTT : public PropertySheetPanel
{
public:
    explicit CMQTT(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void DataToPanel();
    // The state controls, refreshed by the unit's answers.
    std::vector<wxWindow*> m_StatusCtrls;
    bool TakeState(const unsigned char* data, int n);
    void OnEnChange(wxCommandEvent& event);
    void OnBnClickedReconnectMqtt(wxCommandEvent& event);
    void OnBnClickedRefreshMqtt(wxCommandEvent& event);

    bool m_Change = false;
    bool m_Enable = false, m_Retained = false, m_SSL = false;
    int m_QoSPublish = 0, m_QoSSubscribe = 0;
    wxString m_BrokerName;
    int m_BrokerPort = 0;
    wxString m_Login, m_Password, m_Descriptor;
    // The state (never written into the image).
    wxString m_Status;
    std::uint32_t m_BrokerIP = 0;
    int m_CurBrokerPort = 0, m_ClientPort = 0;
    wxString m_SocketState, m_ConnectState;
    int m_Reconnects = 0, m_QueueSize = 0, m_Received = 0, m_Sended = 0;

    wxCheckBox* m_CheckEnable = nullptr;
    wxTextCtrl* m_EditPort = nullptr;
    wxTextCtrl* m_EditBroker = nullptr;

private:
    // The settings' grid and the status box, with their events.
    wxSizer* BuildSettings();
    wxSizer* BuildStatus();
    void Ask(unsigned char what);
};
