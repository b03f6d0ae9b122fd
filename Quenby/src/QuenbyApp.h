// The application object of the Modbus TCP adapter configurator: start-up, command line,
// logs, the links it owns, how a packet leaves on the link of the connection kind, the
// identification ("who") event the connection procedures wait for, and shut-down.
#pragma once

#include "AdapterImage.h"
#include "ConnectionDialog.h"
#include "QuenbyConfig.h"
#include "QuenbyFrame.h"
#include "QuenbyLink.h"

#include "base/PoolThread.h"
#include "link/ToolLogs.h"
#include "ui/ToolWindow.h"
#include "v7/IdentV7.h"

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/weakref.h>


class QuenbyApp : public wxApp
{
public:
    static constexpr const char* App = "Quenby";
    static constexpr const char* Version = "v1.2.1";

    QuenbyApp();
    ~QuenbyApp() override;

    bool OnInit() override;
    int OnExit() override;
    // The start-up with a command line (argument 0 the program), as OnInit runs it.
    bool Start(const std::vector<std::string>& args);

    // HOME/TAVR/logs/Quenby/
    static std::string PathLogs();

    // Sends a packet on the link of the connection kind.
    bool Put(CPackV7& packet);

    void SetEventWaitWho();
    void ResetEventWaitWho();
    // Waits up to `seconds` for the identification answer, keeping the windows alive.
    bool WaitEventWaitWho(int seconds);
    // Ends a running wait at once (its window is going).
    void CancelWaitWho();

    // A packet for the main frame (any thread): queued, and the frame told.
    void Deliver(const CPackV7& packet);
    // NO_LINK to the main frame (any thread).
    // The link ended or gave the unit up, for `cause` (a line of the error log).
    void PostNoLink(const wchar_t* cause);
    bool HasFrame() const { return m_HasFrame; }

    ConnectionDialog* Dialog() const { return m_Dialog.get(); }
    QuenbyFrame* Frame() const { return m_Frame.get(); }
    void ForgetDialog() { m_Dialog = nullptr; }
    void ForgetFrame();

    CBadLog& Bad() { return *m_Bad; }
    CProLog& PortLog() { return *m_PortLog; }
    ComPort& Port() { return *m_Port; }
    quenby::CSendNet& Sender() { return *m_Send; }
    quenby::CReceivNet& Receiver() { return *m_Recv; }
    BasePoolThread& Pool() { return *m_Pool; }

    // Connection state, read and written on the window thread unless atomic.
    std::atomic<int> m_Kind{0};
    std::atomic<bool> m_CloudAnswered{false};
    std::atomic<bool> m_LinkConfirmed{false};
    // Since the link started: a packet of the unit came in (its key is right and it is
    // there); the unit's address refused a probe (nothing listens at the port), set by the
    // probe's own thread (window thread: the pointer).
    std::atomic<bool> m_UnitHeard{false};
    std::shared_ptr<std::atomic<bool>> m_PortRefused = std::make_shared<std::atomic<bool>>(false);
    bool m_CmdLine = false;
    int m_CmdIdent = 0;
    int m_DevCode = -1;
    int m_CmdPort = 0;
    in6_addr m_CmdAddr{};
    DBString m_CmdKey;
    NVRAM m_Read, m_Edit;
    int m_ButtonsPort = 4998;
    int m_KeyPort = 4997;
    std::string m_CloudHost;
    CIdentV7 m_Own;
    unsigned char m_Guest[16] = {};
    // Why the guest key could not be made (the installation lacks its base); empty: made.
    std::string m_GuestError;
    InpQueuePackV7 m_Inp;

private:
    // The steps of a start: the installation's settings (the cloud host and the guest key;
    // what could not be taken is returned), the links, the frame and the connection dialog.
    std::vector<quenby::ConfigProblem> ReadConfig(const std::string& etc);
    void StartLinks();
    void OpenWindows();
    void Finish();

    class Workers : public BasePoolThread
    {
    public:
        explicit Workers(QuenbyApp& app) : BasePoolThread("Quenby"), m_App(app) {}
        ~Workers() override { Stop(); }
        void PutLog(const std::string& text) override;

    private:
        QuenbyApp& m_App;
    };

    std::mutex m_WhoMutex;
    std::condition_variable m_WhoCond;
    std::atomic<bool> m_Who{false};
    std::atomic<bool> m_WhoCancel{false};
    std::unique_ptr<Workers> m_Pool;
    std::unique_ptr<CProLog> m_PortLog;
    std::unique_ptr<CUnitToolBadLog> m_Bad;
    std::unique_ptr<ComPort> m_Port;
    // The unit link's reports: lines only, no box.
    std::unique_ptr<quenby::CUnitSink> m_LinkSink;
    std::unique_ptr<quenby::CSendNet> m_Send;
    std::unique_ptr<quenby::CReceivNet> m_Recv;
    wxWeakRef<ConnectionDialog> m_Dialog;
    wxWeakRef<QuenbyFrame> m_Frame;
    std::atomic<bool> m_HasFrame{false};
    bool m_Started = false;
};

wxDECLARE_APP(QuenbyApp);
