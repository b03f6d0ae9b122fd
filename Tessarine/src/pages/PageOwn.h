// The Ethernet page: how the unit joins the network (DHCP, static address, PPPoE), its data
// and voice ports and static addresses, and its Ethernet state as the unit reports it.
#pragma once

#include "pages/PageData.h"

#include "ui/PropertySheetPanel.h"

#include <vector>

#include <cstdint>

class wxRadioButton;
class wxTextCtrl;

class COwn : public PropertySheetPanel
{
public:
    explicit COwn(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    void DataToPanel();
    // The state controls, refreshed by the unit's answers.
    std::vector<wxWindow*> m_StatusCtrls;
    void Clear();
    DBString DecodeStatusConnect() const { return COwnStatus::ConnectText(m_Status.m_StCode); }
    // A status answer's data bytes (the dispatcher's part of taking it in).
    void TakeStatus(const unsigned char* data, int n);
    void OnBnClickedDhcp(wxCommandEvent& event);
    void OnBnClickedStaticIp(wxCommandEvent& event);
    void OnBnClickedPppoe(wxCommandEvent& event);
    void OnEnChange(wxCommandEvent& event);
    void OnBnClickedOwnRefresh(wxCommandEvent& event);

    int m_Mode = 0, m_DataPort = 0, m_VoicePort = 0;
    std::uint32_t m_IP = 0, m_Mask = 0, m_Gateway = 0, m_DNS = 0;
    wxString m_Login, m_Password;
    COwnStatus m_Status;
    wxString m_StLink, m_StMAC, m_StType, m_StConnect;
    int m_StDataPort = 0, m_StVoicePort = 0;
    std::uint32_t m_StIP = 0, m_StMask = 0, m_StGateway = 0, m_StDHCP = 0, m_StDNS = 0;
    bool m_Change = false;
    bool m_StReceived = false;
    wxTextCtrl* m_EditAddr[4] = {};
    wxRadioButton* m_Mode3[3] = {};
    wxTextCtrl* m_EditDataPort = nullptr;
    wxTextCtrl* m_EditLogin = nullptr;
    wxTextCtrl* m_EditPassword = nullptr;

private:
    void SetMode(int mode);
    void StatusToFields();
};
