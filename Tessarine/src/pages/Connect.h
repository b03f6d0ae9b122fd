// The connection page: how to reach the unit (USB serial line, IP, the cloud by the unit's
// buttons, the cloud by the unit's key), the parameters of that way, and one button that
// connects or, when connected, disconnects. Started with a server address on its command
// line, the configurator connects by itself.
#pragma once

#include "ui/PropertySheetPanel.h"

#include <netinet/in.h>

#include <wx/timer.h>

class wxButton;
class wxChoice;
class wxDialog;
class wxGauge;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;
class COnOffPassWD;

class CConnect : public PropertySheetPanel
{
public:
    static constexpr int s_TimerId = 6000;
    static constexpr int s_TimeoutTicks = 23;  // 11.5 s of 500 ms ticks
    // The tick interval (tests stop the real ticks and give them by hand).
    static int s_TickMs;

    explicit CConnect(wxWindow* parent);
    ~CConnect() override;

    void Init();
    void SetActive() override {}
    bool KillActive() override { return true; }

    void SetEnable();
    void EnableInput();
    void DisableInput();
    void EnableButton();
    void ShowErr(const wxString& text);
    void ClrErr();
    // Clears the line when it shows `text`.
    void ClrErr(const wxString& text);
    wxString ErrText() const;
    void OnBnClickedRead();

    void OnBnClickedConnect(wxCommandEvent& event);
    void OnTimerConnect(wxTimerEvent& event);
    // One 500 ms tick of a connection being made.
    void Tick();
    void OnCbnDropdownComPort(wxCommandEvent& event);
    void OnBnClickedSelPort(wxCommandEvent& event);
    void OnBnClickedSelIp(wxCommandEvent& event);
    void OnBnClickedSelCloud(wxCommandEvent& event);
    void OnBnClickedSelCloudKey(wxCommandEvent& event);

    // Controls (tests work them as a person would).
    wxChoice* m_ComboPort = nullptr;
    wxTextCtrl* m_EditAddr = nullptr;
    wxTextCtrl* m_EditPort = nullptr;
    wxTextCtrl* m_EditKey = nullptr;
    COnOffPassWD* m_KeySwitch = nullptr;
    wxButton* m_BtnConnect = nullptr;
    wxRadioButton* m_Radio[4] = {};
    wxTextCtrl* m_EditNode = nullptr;
    wxStaticText* m_Status = nullptr;
    bool IsConnecting() const { return m_Timer.IsRunning(); }
    int Ticks() const { return m_Ticks; }

private:
    void Disconnect();
    // The common part of connecting: validate and transfer; false stops the press.
    bool TakeFields();
    void StartProgress();
    void StopProgress();
    void SetInputs(bool on);
    void CommonEnd();
    void ConnectSerial();
    void ConnectIP();
    void ConnectCloudButtons();
    bool ConnectCloudKey();
    // The key of the command line is used (no key has been typed into the field).
    bool CommandLineKey() const;
    // The unit key of kinds 1 and 3 into the receiver.
    void TakeKey();
    in6_addr Resolve(int port);
    void SendBlockAsks();
    void WriteSettings();

    wxTimer m_Timer;
    wxString m_PortName;
    in6_addr m_Addr{};
    int m_Port = 46000;
    wxString m_KeyText;
    int m_Node = 2;
    int m_Ticks = 0;
    wxDialog* m_Progress = nullptr;
    wxGauge* m_Gauge = nullptr;
    bool m_Waiting = false;
    // Why the attempt in hand has failed so far (the cloud's answer); the time-out tells it,
    // or what was not answered.
    wxString m_Reason;
    void Fail(const wxString& reason);
    wxString TimeOutText() const;
};
