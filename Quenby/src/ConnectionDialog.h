// The first window of the adapter configurator: how the adapter is reached (a page per
// way: serial line, IP network, the cloud by the unit's buttons, the cloud by the unit's
// key), the values remembered between runs, the connect button and its procedures, the
// command-line connection and the connection timeout.
#pragma once

#include <netinet/in.h>

#include "text/DBString.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/timer.h>

class wxFileConfig;

class ConnectionDialog : public wxDialog
{
public:
    static constexpr int s_IdTimer = 7001;
    static constexpr int s_TimeoutTicks = 20;  // ticks without a reply
    // The tick of the connection timer (tests shorten it).
    static int s_TickMs;

    ConnectionDialog();
    ~ConnectionDialog() override;

    // The dialog's initialisation: the command-line connection, or the remembered values.
    void Prepare();
    // The connect button.
    void OnBtnConnectClicked();
    // The command-line connection; true when it handled the request.
    bool StartCmdConnection();
    void OnConnectionTimer();
    // What a connection that timed out tells: over IP (`direct`), the port refused the
    // datagrams, or the unit was heard (its key is right: the adapter's number has no
    // device), or neither (the unit cannot read them: the key); else the adapter's silence.
    static wxString SilenceText(bool direct, bool refused, bool heard, int node, const in6_addr& address, int port);
    // The text (its string id) of a request through the cloud left unanswered: the cloud was
    // not heard, or the unit did not confirm the link, or on the buttons page the buttons
    // were not pressed and on the key page (`keyPage`) the key is wrong.
    static int WhoUnanswered(bool keyPage, bool cloudHeard, bool linkConfirmed);
    // A reply of the adapter keeps the connection alive.
    void NotifyConnectionActivity();
    // The whole memory was read: the dialog goes (at once, or after a wait that runs).
    void Finished();
    // Refills the serial-port list from the serial device folder.
    void UpdateCOMPorts();
    // The close button: the main frame and the dialog go.
    void CloseAll();

    wxNotebook* Book() const { return m_notebook; }
    wxComboBox* Ports() const { return m_ports; }
    bool IsWaiting() const { return m_waiting; }
    int TimeoutCount() const { return m_timeoutCount; }
    bool DeviceCodeAsked() const { return m_deviceCodeAsked; }

    // The remembered values and the fields' values (bound by validators).
    int m_serialCode = 32, m_ipCode = 32, m_buttonsCode = 32, m_keyCode = 32, m_cmdCode = 32;
    int m_ipPort = 2875;
    unsigned int m_ipIdent = 0, m_buttonsIdent = 0, m_keyIdent = 0;
    in6_addr m_ipAddress{};
    DBString m_ipKey, m_cloudKey;
    wxString m_portName;

private:
    void ShowErr(const wxString& text);
    void ArmTimer();
    void NewOwnIdent();
    void StartLink();
    void Disconnect(bool stopLink);
    void SendWhoRequest();
    void SendPackReadNVRAM();
    void SendReads(bool viaSender);
    // The pages: the command line's device code; the serial port, the unit's address, the
    // cloud with the buttons, the cloud with the key.
    wxWindow* BuildCmdPage();
    wxWindow* BuildSerialPage();
    wxWindow* BuildDirectPage();
    wxWindow* BuildButtonsPage();
    wxWindow* BuildKeyPage();
    // The connect of each page: the serial port, the unit's address, through the cloud with
    // the buttons pressed on the unit, through the cloud with the unit's key.
    void ConnectSerial();
    void ConnectDirect();
    void ConnectByButtons(bool& gone);
    void ConnectByKey(bool& gone);
    // The cloud host's address for a service port; throws ErrorXML on a lookup error.
    in6_addr ResolveCloud(int port);
    void Save();
    void Load();
    void GiveUp();
    // Runs WaitEventWaitWho with the dialog guarded against being closed meanwhile; false
    // also when the dialog is to go.
    bool WaitWho(bool& gone);
    bool TransferPage(bool validate);
    wxString ConfigPath() const;

    wxNotebook* m_notebook = nullptr;
    wxComboBox* m_ports = nullptr;
    wxButton* m_connect = nullptr;
    wxTimer m_timer;
    int m_timeoutCount = 0;
    bool m_deviceCodeAsked = false;
    bool m_waiting = false;
    bool m_inWho = false;
    bool m_closeRequested = false;
    bool m_finishRequested = false;
    bool m_prepared = false;
};
