// The application object of the server configurator: start-up, the server's connection
// fields and documents, the change marks, the pool, the logs, the TLS context, the V7 link
// and the driver channel; shut-down. Its one window is MerovaxDialog.
#pragma once

#include "server/CfgPort.h"
#include "documents/Cloud.h"
#include "documents/ConfigDomain.h"
#include "network/DispCfg.h"
#include "network/DriverChannel.h"
#include "v7link/LinkV7.h"
#include "shell/MerovaxLogs.h"
#include "server/SaveCheck.h"
#include "documents/Units.h"

#include "base/PoolProc.h"
#include "http/HttpTls.h"
#include "v7/PackV7.h"

#include <netinet/in.h>

#include <memory>
#include <mutex>
#include <string>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/weakref.h>

class MerovaxDialog;
class CPult;

// The program's libxml2 message handler: each call becomes one error-log line.
void foo(void* context, const char* format, ...);

class MerovaxApp : public wxApp
{
public:
    static constexpr const char* App = "Merovax";
    static constexpr const char* Version = "v1.0.9";
    // The maker's support forum, opened by the connect page.
    static constexpr const char* SupportUrl = "https://forum.tavr.example/";

    MerovaxApp();
    ~MerovaxApp() override;

    bool OnInit() override;
    int OnExit() override;

    // HOME/TAVR/etc/Merovax/ and HOME/TAVR/logs/Merovax/
    static std::string PathEtc();
    static std::string PathLogs();

    // Enables or disables the main dialog's Save button; IsModified tells whether it is.
    void SetModified(bool modified);
    bool IsModified() const;

    // The V7 link to one unit for one dialog (always true unless its socket cannot be
    // bound, which is reported).
    bool StartV7(const CIdentV7& unit, const CKeySys& key, wxDialog* dialog);
    void StopV7();
    bool GetPackV7(CPackV7& pack);
    bool SendSocketV7(CPackV7& pack);
    // Registers (or with null clears) the node dialog of management packets and starts
    // (stops) the driver channel; false, with text 10116, when no driver port is set. The
    // channel stops once what was sent has been acknowledged (at most s_FlushMs).
    static constexpr int s_FlushMs = 3000;
    bool SetMngPack(wxDialog* dialog);
    // From the driver channel's thread: TAVR_ID_MNG_PACK to the registered dialog.
    void MngPack(CPult* subnet);
    // The dialog the V7 link reports to, null when closed (any thread).
    wxDialog* DialogV7();
    // From the V7 link's thread: while a dialog is linked, the packet joins the queue and
    // MNG_PACK goes to the dialog; otherwise the packet is dropped.
    void QueueV7(const CPackV7& pack);

    // What a configuration-interface request uses.
    CCfgTarget CfgTarget();
    // The interface's bounds for every request: one wait cycle and the whole request (tests
    // shorten them).
    static int s_CfgWaitMs;
    static int s_CfgTotalMs;

    // Text helpers of the pages.
    static bool isIPv4(const in6_addr& addr);
    static std::string ToStr(const in6_addr& addr);
    static wxString ToStr(int ip, int port);
    static wxString ToStr(int n, int ip, int port);
    static int LanguageToListIndx(int language);
    static int ListIndxToLanguage(int index);
    static std::string ListIndxToName(int index);

    MerovaxDialog* Dialog() const { return m_pDialog.get(); }
    SSL_CTX* TlsContext() const { return m_TLS.Get(); }
    CBadLog* BadLog() { return m_BadLog.get(); }

    // The command line and connection fields.
    std::string m_IPServer = "localhost";
    std::string m_StrAddrServer;
    std::string m_PortServer = "40080";
    bool m_UseSSL = false;
    // Options -u and -p were given: they fill the connect page.
    bool m_HostGiven = false;
    bool m_PortGiven = false;
    in6_addr m_AddrServer{};
    // Change marks of the pages.
    bool m_ModifyDomain = false;
    bool m_ModifyLog = false;
    bool m_ModifyKeys = false;
    // Option -e: the link-editing entries of the unit lists.
    bool m_EditLinks = false;

    // Made by start-up, released by shut-down (each run of OnInit makes them afresh).
    InpQueuePackV7 m_InpV7;
    std::unique_ptr<CBadLog> m_BadLog;
    std::unique_ptr<PoolThread> m_Pool;
    std::unique_ptr<CPortLog> m_PortLog;
    std::unique_ptr<CDispLog> m_DispLog;
    std::unique_ptr<CConfigDomain> m_Domain;
    std::unique_ptr<CCloud> m_Cloud;
    std::unique_ptr<Unit7Array> m_Units7;
    // What the server holds of each document read or changed in this run.
    std::unique_ptr<CServerDocs> m_ServerDocs;
    std::unique_ptr<UnitZevrArray> m_UnitsZevr;
    std::unique_ptr<CSendNet> m_SendV7;
    std::unique_ptr<CReceivNet> m_ReceivV7;
    std::unique_ptr<CSendDrv> m_SendDrv;
    std::unique_ptr<CDispCfg> m_DispCfg;
    std::unique_ptr<CReceivDrv> m_ReceivDrv;

private:
    void MakeMembers();
    void ReleaseMembers();

    wxWeakRef<MerovaxDialog> m_pDialog;
    CHttpTlsContext m_TLS;
    std::mutex m_MutexV7;   // guards m_pDialogV7
    wxDialog* m_pDialogV7 = nullptr;
    std::mutex m_MutexMng;  // guards m_pDialogMng and the start and stop of the channel
    wxDialog* m_pDialogMng = nullptr;
};

wxDECLARE_APP(MerovaxApp);
