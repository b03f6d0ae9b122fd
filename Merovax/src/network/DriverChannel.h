#pragma once
// The driver channel: the configurator's Disp link to the server's driver of the bus
// network "Zevr", over which management packets of bus nodes travel between the node
// dialogs and a subnet. Link kind 1, no login: both ends key their cipher with the
// installation's link mask alone. It runs only while a node dialog is registered
// (CAppHost::SetMngPack).

#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"
#include "host/ErrLog.h"

#include <cstdint>
#include <vector>

class CAppHost;

// The bytes of a driver-channel packet as the packet log shows them: the data of memory-job
// writes to a node's network key (684..687) and PPPoE login and password (845..908) are
// zeros, so that no secret reaches the log.
std::vector<std::uint8_t> DrvLogBytes(const CPackDisp& pack);

// The channel's reports: lines of the application's error log. Its own threads (receive,
// send window) only write the line: a failure per datagram must not become a box per
// datagram. The window thread still shows it.
class CDrvSink : public CBadLogSink
{
public:
    explicit CDrvSink(CAppHost& app) : m_App(app) {}

private:
    CErrLog* Log() override;
    bool ErrBox() override;
    CAppHost& m_App;
};

// The client end: numbers, ciphers, sends, acknowledges and resends.
class CSendDrv : public CSendDisp
{
public:
    CSendDrv(CAppHost& app, BasePoolThread* pool);
    ~CSendDrv() override;

    // Keys the link; ErrorXML when the installation's link mask cannot be read.
    void Key();
    // Stops the link whole: a link whose sending side alone was stopped (the server stopped
    // acknowledging) still has its send window running, which Stop leaves alone.
    void Close();
    // Waits (at most ms) until every packet handed to the link has gone out and been
    // acknowledged; false when some are still waiting. Stopping the link drops them.
    bool WaitSent(int ms);

    void LogSend(const in6_addr& addr, int port, const CPackDisp& pack) override;
    void LogReceive(const in6_addr& addr, int port, const CPackDisp& pack) override;
    // Through the socket of the socket end: the channel has one socket.
    int Send(const u8* data, int length, const in6_addr& addr, int port) override;
    // The server stopped acknowledging: the sending side stops.
    void Disconnect(const in6_addr& addr, int port) override;
    // 27 stops the link; 46 puts the management packet into its subnet's inbox and
    // announces it; other messages are ignored.
    void HandlingData(CPackDisp& pack) override;

private:
    CAppHost& m_App;
    CDrvSink m_Sink{m_App};
};

// The UDP socket end.
class CReceivDrv : public CReceivDisp
{
public:
    CReceivDrv(CAppHost& app, BasePoolThread* pool);
    ~CReceivDrv() override;

    // The client end, for datagrams from the server's driver port only: with one fixed
    // key and no login, a datagram from anywhere else is not the server's.
    CSendDisp* GetSendRemote(const in6_addr& addr, int port) override;

private:
    CAppHost& m_App;
    CDrvSink m_Sink{m_App};
};
