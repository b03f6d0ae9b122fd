// The application object of the server configurator: start-up, the server's connection
// fields and documents, the change marks, the pool, the logs, the TLS context, the V7 link
// and the driver channel; shut-down. Its one window is MerovaxDialog. It is the host of the
// layers under it (host/AppHost.h), which reach it only through that face.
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
#include "host/AppHost.h"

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

class MerovaxApp : public wxApp, public CAppHost, public CServerFields, public CChangeMarks
{
public:
    MerovaxApp();
    ~MerovaxApp() override;

    bool OnInit() override;
    int OnExit() override;

    // Enables or disables the main dialog's Save button; IsModified tells whether it is.
    void SetModified(bool modified) override;
    bool IsModified() const;

    // The V7 link to one unit for one dialog (always true unless its socket cannot be
    // bound, which is reported).
    bool StartV7(const CIdentV7& unit, const CKeySys& key, wxDialog* dialog) override;
    void StopV7() override;
    bool GetPackV7(CPackV7& pack) override;
    bool SendSocketV7(CPackV7& pack) override;
    // Registers (or with null clears) the node dialog of management packets and starts
    // (stops) the driver channel; false, with text 10116, when no driver port is set. The
    // channel stops once what was sent has been acknowledged (at most s_FlushMs).
    static constexpr int s_FlushMs = 3000;
    bool SetMngPack(wxDialog* dialog) override;
    // From the driver channel's thread: TAVR_ID_MNG_PACK to the registered dialog.
    void MngPack(CPult* subnet) override;
    // The dialog the V7 link reports to, null when closed (any thread).
    wxDialog* DialogV7() override;
    // From the V7 link's thread: while a dialog is linked, the packet joins the queue and
    // MNG_PACK goes to the dialog; otherwise the packet is dropped.
    void QueueV7(const CPackV7& pack) override;
    void LogV7(bool sent, const in6_addr& addr, int port, const unsigned char* bytes, int length) override;
    void LogDrv(bool sent, const in6_addr& addr, int port, const unsigned char* bytes, int length) override;

    // What a configuration-interface request uses.
    CCfgTarget CfgTarget() override;
    // The interface's bounds for every request: one wait cycle and the whole request (tests
    // shorten them).
    static int s_CfgWaitMs;
    static int s_CfgTotalMs;

    MerovaxDialog* Dialog() const { return m_pDialog.get(); }
    CMainHost* Main() override;
    SSL_CTX* TlsContext() const { return m_TLS.Get(); }
    CBadLog* BadLog() override { return m_BadLog.get(); }
    PoolThread* Pool() override { return m_Pool.get(); }
    CConfigDomain* Domain() override { return m_Domain.get(); }
    CCloud* Cloud() override { return m_Cloud.get(); }
    void TakeCloud(std::unique_ptr<CCloud> cloud) override { m_Cloud = std::move(cloud); }
    Unit7Array* Units7() override { return m_Units7.get(); }
    UnitZevrArray* UnitsZevr() override { return m_UnitsZevr.get(); }
    CServerDocs* ServerDocs() override { return m_ServerDocs.get(); }
    CDispCfg* DispCfg() override { return m_DispCfg.get(); }
    CServerFields& Server() override { return *this; }
    CChangeMarks& Marks() override { return *this; }
    bool EditLinks() const override { return m_EditLinks; }
    CSendNet* SendV7() override { return m_SendV7.get(); }
    CReceivNet* ReceivV7() override { return m_ReceivV7.get(); }
    CSendDrv* SendDrv() override { return m_SendDrv.get(); }
    CReceivDrv* ReceivDrv() override { return m_ReceivDrv.get(); }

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
