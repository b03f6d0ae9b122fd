// The configurator's main window: the adapter's settings on four pages (Modbus TCP, IPv4,
// IPv6, statistics), filled from the read image and written into the edit image; the
// adapter's current network state and traffic counters; the save with its confirmation
// and restart; the link keep-alive of cloud connections; and the program's one dispatcher
// of the packets that arrive.
#pragma once

#include "AdapterImage.h"

#include "UnitWatch.h"
#include "ui/RefusalOnce.h"

#include <array>
#include <chrono>
#include <cstdint>

#include <wx/frame.h>
#include <wx/timer.h>

class CPackV7;
class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxNotebook;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

class QuenbyFrame : public wxFrame
{
public:
    enum TypeConnection
    {
        tcDHCP = 0,
        tcStatic = 1,
    };

    static constexpr int s_IdLink = 7101;
    static constexpr int s_IdConfirm = 7102;
    static constexpr int s_IdWatch = 7103;
    static constexpr int s_LinkMs = 20000;
    // How long a save waits for the adapter to confirm its writes (tests shorten it).
    static int s_ConfirmMs;

    QuenbyFrame();
    ~QuenbyFrame() override;

    // Fills the frame from the read image.
    void UpdateValues();
    // Writes the frame's values into the edit image (after TransferDataFromWindow).
    void ChangeNVRAM();
    void SwitchTypeConnection(TypeConnection type);
    void UpdateIPv6Controls();
    void UpdateDNSControls();
    // The keep-alive of cloud connections.
    void StartLink();
    void StopLink();
    bool LinkRunning() const { return m_link.IsRunning(); }

    void OnReceivePacket(wxCommandEvent& event);
    void OnLink(wxTimerEvent& event);
    // One keep-alive, as a tick of the link timer sends it.
    void SendKeepAlive();
    void OnSaveBtnClicked();
    void OnAllowIPv6();
    void OnIPv6Manual();
    void OnDNSManual();
    // The address-mode toggles.
    void SelectMode(TypeConnection type);
    // The watch of the adapter's silence once its memory is read, on every tick of the watch
    // timer (the tests' own hand): an adapter silent past the link's give-up asks for its
    // state, and past the horizon it is shown lost, and logged once, until it answers again.
    void WatchSilence(std::chrono::steady_clock::time_point now);
    bool ShowsLost() const;
    wxString LostText() const;
    wxTimer& WatchTimer() { return m_watchTimer; }

    // For the tests: the controls a user works with.
    wxNotebook* Book() const { return m_book; }
    wxButton* SaveButton() const { return m_save; }
    wxToggleButton* DhcpToggle() const { return m_dhcp; }
    wxToggleButton* StaticToggle() const { return m_static; }
    wxCheckBox* ModbusBox() const { return m_modbusBox; }
    wxCheckBox* IPv6Box() const { return m_ipv6Box; }
    wxCheckBox* IPv6ManualBox() const { return m_ipv6Manual; }
    wxCheckBox* DnsManualBox() const { return m_dnsManual; }
    wxSpinCtrl* PortSpin() const { return m_port; }
    const std::array<wxTextCtrl*, 4>& IPv4Fields() const { return m_v4; }
    // Address, prefix, gateway, DNS server 1 and 2.
    const std::array<wxTextCtrl*, 5>& IPv6Fields() const { return m_v6; }
    wxButton* RefreshButton(int page) const { return m_refresh[page]; }
    wxButton* ClearButton() const { return m_clear; }
    bool SavePending() const { return m_saveTracker.Active(); }

    // The bound values.
    adapter::Settings m_Set;
    std::uint32_t m_Accepted = 0, m_Transferred = 0;
    // Current IPv4 address, mask, gateway, DHCP address and DNS server.
    std::array<adapter::IPv4, 5> m_StateV4{};
    // Current IPv6 local, global, gateway, DNS server 1 and 2.
    std::array<in6_addr, 5> m_StateV6{};
    wxString m_Host, m_Mac, m_ModeText, m_RestartCodes;

private:
    // The frame's pages and its events.
    wxWindow* BuildModbusPage();
    wxWindow* BuildV4Page();
    wxWindow* BuildV6Page();
    wxWindow* BuildStatisticsPage();
    void BindEvents(wxBitmapButton* close);
    // One packet of the queue; false when the frame is going.
    bool Dispatch(const CPackV7& pack);
    void OnBlock(const CPackV7& pack);
    void OnStatus(const CPackV7& pack);
    void OnStatistics(const CPackV7& pack);
    // The adapter closed the link: the links stop, the user is told, the windows go. Once:
    // a notice that arrives while the box is open does nothing.
    void Refused(unsigned short text);
    void QueueToggle(wxToggleButton* button);
    void SendAsk(CPackV7 pack);
    void SendStatus();
    void SendStatistics(int operation);
    void StartSave();
    void FinishSave();
    void OnConfirmTimeout();
    // Whatever came from the adapter: it is there.
    void Heard();
    // Who fell silent and where, in the words every tool uses: the unit at the address the
    // datagrams go to (its own, or the cloud's it is reached through), or the serial port.
    wxString SilentPeer() const;

    wxNotebook* m_book = nullptr;
    wxButton* m_save = nullptr;
    wxToggleButton* m_dhcp = nullptr;
    wxToggleButton* m_static = nullptr;
    wxCheckBox* m_modbusBox = nullptr;
    wxCheckBox* m_ipv6Box = nullptr;
    wxCheckBox* m_ipv6Manual = nullptr;
    wxCheckBox* m_dnsManual = nullptr;
    wxSpinCtrl* m_port = nullptr;
    std::array<wxTextCtrl*, 4> m_v4{};
    std::array<wxTextCtrl*, 5> m_v6{};
    std::array<wxButton*, 3> m_refresh{};
    wxButton* m_clear = nullptr;
    wxTimer m_link;
    wxTimer m_confirm;
    CUnitWatch m_watch;
    wxTimer m_watchTimer;
    wxStaticText* m_lost = nullptr;
    adapter::CSaveTracker m_saveTracker;
    CRefusalOnce m_refusal;
};
