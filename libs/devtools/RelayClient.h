// The tool end of a starter's utility relay (the console, the server configurator, the node
// tool, the lift-unit configurator, or the dispatch server itself): a Disp link keyed from
// three empty texts and the installation's link mask. Each bus packet of the tool goes out
// as a SendMsg of kind 8 to the lift code or the subnet; each Msg of the peer comes back as
// a bus packet; CloseLink from the peer, or a peer that stops answering, ends the tool.
//
// Only datagrams from the peer the tool was given (address and port) are taken: the key
// is the same for every installation's tools, so anyone who reaches the port could
// otherwise inject device answers or a CloseLink.
#pragma once

#include "base/InputDrops.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"

#include <atomic>
#include <memory>

class CPackMes;

// What the relay end needs of its program. Called on the link's pool threads.
class CRelayToolHost
{
public:
    virtual ~CRelayToolHost() = default;
    // An error line; with `box` also shown (on the window thread).
    virtual void RelayLog(const DBString& text, bool box) = 0;
    // A packet of the link for the packet log (rec 1 received, 2 sent); may write nothing.
    virtual void RelayLogPack(int rec, const in6_addr& address, int port, const CPackDisp& pack) = 0;
    // An accepted bus packet (tagged with its subnet): queue it and wake the window.
    virtual void RelayPacket(const CPackMes& packet) = 0;
    // The peer closed the link or stopped answering: close the window on its thread.
    virtual void RelayClosed() = 0;
};

class CRelayLink;

// The reports of the relay link's socket and sender: lines of the tool's log through its
// host; a failure asks for a box once per kind until the relay's next packet (the link's
// notice decides). A report with bytes shows at most 30 of them.
class CRelayLinkSink final : public ILinkSink
{
public:
    explicit CRelayLinkSink(CRelayLink& link) : m_Link(link) {}
    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int error) override;
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override;
    // The line with the function and the number; the box, when the notice finds it news, in
    // the person's words (SendRefusedShown), which the log then holds as well.
    void BadPutSend(const wchar_t* text, int error, const in6_addr& to, int port) override;
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override {}

private:
    CRelayLink& m_Link;
};

class CRelayRecv : public CReceivDisp
{
public:
    explicit CRelayRecv(CRelayLink& link);
    ~CRelayRecv() override;
    CSendDisp* GetSendRemote(const in6_addr& address, int port) override;

private:
    CRelayLink& m_Link;
};

class CRelaySend : public CSendDisp
{
public:
    CRelaySend(CRelayLink& link, const in6_addr& address, int port);
    ~CRelaySend() override;
    void LogSend(const in6_addr& address, int port, const CPackDisp& pack) override;
    void LogReceive(const in6_addr& address, int port, const CPackDisp& pack) override;
    int Send(const u8* data, int length, const in6_addr& address, int port) override;
    void Disconnect(const in6_addr& address, int port) override;
    void HandlingData(CPackDisp& pack) override;
    // The relay's own signs: a packet it never acknowledged, any valid packet from it.
    void GivenUp(const CPackDispWind& pack) override;
    void Alive() override;

private:
    CRelayLink& m_Link;
};

class CRelayLink
{
public:
    // liftCode: -i (0 none); subnet: -n; peer: -q (all zero: none given, ::1 is used).
    CRelayLink(BasePoolThread& pool, CRelayToolHost& host, int liftCode, int subnet, const in6_addr& peer, int port);
    ~CRelayLink();

    // Starts receiver and sender; throws ErrorXML when a start fails (both are stopped).
    void Start();
    // Stops the sender (which sends CloseLink) and the receiver.
    void Stop();
    // One bus packet to the device, as a SendMsg of kind 8 to the lift code (no relay
    // address given) or the subnet.
    bool Put(const CPackMes& packet);

    // Whether a Msg from `source` is taken, and the subnet tag its packet gets.
    bool Accept(int source, int& tag) const;

    CRelayToolHost& Host() { return m_Host; }
    // The link's failures that ask for a box: one per kind until the relay's next packet
    // (a relay that keeps failing is one box, not one per datagram).
    CFaultNotice& Notice() { return m_Notice; }
    BasePoolThread& Pool() { return m_Pool; }
    CRelayRecv& Receiver() { return m_Recv; }
    CRelaySend& Sender() { return m_Send; }
    const in6_addr& Peer() const { return m_Peer; }
    int PeerPort() const { return m_PeerPort; }
    // The relay has let a packet go unacknowledged since it last sent anything: what is
    // silent is the relay itself, not (only) the unit behind it.
    bool RelaySilent() const { return m_RelayGaveUp; }

private:
    BasePoolThread& m_Pool;
    CRelayToolHost& m_Host;
    CFaultNotice m_Notice;
    int m_LiftCode;
    int m_Subnet;
    bool m_HasAddr;
    in6_addr m_Peer;
    int m_PeerPort;
    CRelayLinkSink m_Sink{*this};
    CRelayRecv m_Recv;
    CRelaySend m_Send;
    std::atomic<bool> m_RelayGaveUp{false};

    friend class CRelaySend;
};
