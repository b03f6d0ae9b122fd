#pragma once
// The application's V7 link: a dialog of the configurator talks to one lift unit in the
// unit protocol through the dispatch server, whose port for lift units forwards the
// packets. Open between CAppHost::StartV7 and StopV7, one unit and one dialog at a time.

#include "host/ErrLog.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

class CAppHost;

// The link's reports: lines of the application's error log, an error shown as well, the
// packets to its unit packet log (while the logs are open).
class CAppLinkSink : public CBadLogSink
{
public:
    explicit CAppLinkSink(CAppHost& app) : m_App(app) {}
    void LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length) override;

private:
    CErrLog* Log() override;

    CAppHost& m_App;
};

// The sender: queue, send window, resends; its peer is the server's unit port.
class CSendNet : public CSendV7
{
public:
    CSendNet(CAppHost& app, BasePoolThread* pool);
    ~CSendNet() override;

    // The unit stopped answering: NO_LINK to the linked dialog.
    void IsNoLink() override;
    CReceivV7* GetReceiv() override;

private:
    CAppHost& m_App;
    CAppLinkSink m_Sink{m_App};
};

// The socket: receive, decoding, hand-over to the linked dialog.
class CReceivNet : public CReceivV7
{
public:
    CReceivNet(CAppHost& app, BasePoolThread* pool);
    ~CReceivNet() override;

    // Only a packet from the linked unit to this program, while a dialog is linked: queued,
    // and MNG_PACK to the dialog.
    void HandlingData(const CPackV7& pack, const CSendV7* link) override;
    // The sender for the linked unit's node, and for node 0 device 0 (the server).
    CSendV7* GetSend(const CIdentV7& node) override;

private:
    CAppHost& m_App;
    CAppLinkSink m_Sink{m_App};
};
