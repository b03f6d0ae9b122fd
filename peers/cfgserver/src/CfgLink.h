#pragma once
// What the stand-in's Disp ports share (the driver port and the SIP test port): the server
// end, on ::1 and 127.0.0.1, of a link without login (both ends key their cipher with the
// installation's link mask alone, link kind 1), one session per peer address and port, a
// peer that closed its link and speaks again getting a new session, and messages to the
// last peer that spoke.

#include "base/PoolThread.h"
#include "disp/MesDisp.h"
#include "disp/ReceivDisp.h"
#include "disp/ReceivDispTwin.h"
#include "disp/SendDisp.h"

#include <netinet/in.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCfgLinkPeer;

// The reports of a port and of its sessions: lines of the port's log.
class CCfgLinkLines final : public ILinkSink
{
public:
    explicit CCfgLinkLines(CCfgLinkPeer& peer) : m_Peer(peer) {}
    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int error) override;
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override;
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override {}

private:
    CCfgLinkPeer& m_Peer;
};

// One peer's session; the port's own kind says what its messages mean (HandlingData).
class CCfgLinkSession : public CSendDisp
{
public:
    CCfgLinkSession(CCfgLinkPeer* owner, BasePoolThread* pool, const in6_addr& addr, int port);
    ~CCfgLinkSession() override;

    void LogSend(const in6_addr& addr, int port, const CPackDisp& pack) override;
    void LogReceive(const in6_addr& addr, int port, const CPackDisp& pack) override;
    int Send(const u8* data, int length, const in6_addr& addr, int port) override;
    void Disconnect(const in6_addr& addr, int port) override;

protected:
    CCfgLinkPeer* m_Owner;
};

class CCfgLinkPeer : public CReceivDisp
{
public:
    explicit CCfgLinkPeer(BasePoolThread* pool);
    ~CCfgLinkPeer() override;

    // Binds ::1 and 127.0.0.1 on one port (chosen by the system unless m_Port is set) and
    // starts receiving; throws ErrorXML.
    void Start();
    // Ends every session and the socket.
    void Stop();
    int Port() const { return BoundPort(); }
    // One datagram to a peer through the socket of its address family.
    int SendTo(const unsigned char* data, int length, const in6_addr& addr, int port);
    // One datagram holding the messages in order, to the last peer; false when none has
    // spoken yet.
    bool SendMessages(const std::vector<CMesDisp>& messages);
    bool SendClose();

    void Log(const std::string& line);
    std::function<void(const std::string&)> m_LogSink;
    // Every packet of the sessions goes to the log sink too.
    bool m_LogPackets = false;

    // CReceivDisp
    CSendDisp* GetSendRemote(const in6_addr& addr, int port) override;
    CSendDisp* Connect(const in6_addr& addr, int port, const unsigned char* data, int length) override;

protected:
    // A session of the port's kind, not yet started.
    virtual std::unique_ptr<CCfgLinkSession> MakeSession(const in6_addr& addr, int port) = 0;

    BasePoolThread* m_Pool;
    std::mutex m_Lock;  // the sessions and whatever the port records
    std::condition_variable m_Cond;
    CCfgLinkSession* m_Last = nullptr;

private:
    CCfgLinkLines m_Lines{*this};
    std::map<std::string, std::unique_ptr<CCfgLinkSession>> m_Sessions;
    CReceivDispTwin m_Twin;
};
