// The link of a service tool to its lift unit, in either mode of CToolOptions:
//  - relay mode: CReceivUtil (the tool's UDP socket) and CSendUtil (a Disp link of the
//    relay kind, keyed with the relay key) to the starter's relay port; a local-bus packet
//    leaves as one SendMsg message, the unit's packets come back as Msg messages;
//  - V7 mode: CReceivNet (the tool's UDP socket) and CSendNet (the V7 link) to the unit;
//    every local-bus message leaves in its own V7 data packet.
//
// Received traffic never touches a window from the link's threads: it goes into a queue
// of the link, and the tool's host is told (CToolLinkHost), which hands the news to its
// window thread; the window thread drains the queues.
//
// Peers are checked: the relay socket is bound to the loopback address unless a remote
// relay peer was given, and only datagrams from the relay peer's address and port reach
// the relay link; V7 datagrams are read only from the unit's address and port (or the
// cloud server's), and packets taken only from the unit's identifier to the tool's own.
//
// No datagram opens a box: what the receivers refuse is counted and written through the
// repeat filter; the link's reports that ask for a box show one only for a fault of the
// peer, once until a good packet came or the fault changed, and the error log does not
// stack a box on one still open.
#pragma once

#include "link/BusyNotice.h"
#include "link/LocalReader.h"
#include "link/ToolLogs.h"
#include "link/ToolOptions.h"

#include "base/PoolThread.h"
#include "bus/BusQueue.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"
#include "v7/CloseLinks.h"
#include "v7/PackV7.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class CToolLink;

// What a tool's link needs from the program. Called from the link's pool threads (except
// FrameExists, which may be called from any thread); none may block or touch a window:
// each hands its news to the window thread.
class CToolLinkHost
{
public:
    virtual ~CToolLinkHost() = default;
    // Local-bus packets from the relay wait in the link's bus queue.
    virtual void PostExistsPack() = 0;
    // V7 packets from the unit wait in the link's V7 queue.
    virtual void PostMngPack() = 0;
    // The V7 link has counted lost packets: the unit does not answer.
    virtual void PostNoLink() = 0;
    // The relay closed the link, or the Disp window gave the relay up: the tool's main
    // window is to go, which ends the tool.
    virtual void PostCloseFrame() = 0;
    // The tool has a window that takes V7 packets.
    virtual bool FrameExists() = 0;
};

// The relay's voice messages (56), for a tool with an intercom. Called on the link's pool
// threads; it must not block or touch a window.
class CToolVoiceSink
{
public:
    virtual ~CToolVoiceSink() = default;
    // `code` 0 a voice payload of `count` bytes, 1 the end of the talk; other codes too.
    virtual void RelayVoice(int code, int count, const unsigned char* bytes) = 0;
};

class CSendUtil : public CSendDisp
{
public:
    explicit CSendUtil(CToolLink& link);
    ~CSendUtil() override;

    void LogSend(const in6_addr& address, int port, const CPackDisp& pack) override;
    void LogReceive(const in6_addr& address, int port, const CPackDisp& pack) override;
    // Through the relay receiver's socket, so the starter answers to that port.
    int Send(const u8* data, int length, const in6_addr& address, int port) override;
    void Disconnect(const in6_addr& address, int port) override;
    void HandlingData(CPackDisp& pack) override;
    // The relay's own signs: a packet it never acknowledged, any valid packet from it.
    void GivenUp(const CPackDispWind& pack) override;
    void Alive() override;

    // Whether a Msg from `source` is the tool's, and the subnet its packet belongs to.
    static bool Accept(const CToolOptions& opt, int source, int& subnet);

private:
    static constexpr int s_VoiceMax = 97;  // one intercom payload
    void HandlingVoice(CMesDisp& mes);

    CToolLink& m_Link;
};

class CReceivUtil : public CReceivDisp
{
public:
    explicit CReceivUtil(CToolLink& link);
    ~CReceivUtil() override;

    // The relay link, for datagrams from the relay peer's address and port only.
    CSendDisp* GetSendRemote(const in6_addr& address, int port) override;
    // A datagram from anyone else: logged (once per 5 minutes and address) and dropped.
    CSendDisp* Connect(const in6_addr& address, int port, const unsigned char* data, int length) override;

private:
    CToolLink& m_Link;
};

class CReceivNet;

class CSendNet : public CSendV7
{
public:
    explicit CSendNet(CToolLink& link);
    ~CSendNet() override;

    void IsNoLink() override;
    CReceivV7* GetReceiv() override;

    // Ends the link: a close-link packet from the tool to the unit carrying the tool's
    // identifier, one from the tool to the null identifier carrying the unit's, both sent
    // at once; then the sender stops.
    void StopLink();

private:
    CToolLink& m_Link;
};

class CReceivNet : public CReceivV7
{
public:
    explicit CReceivNet(CToolLink& link);
    ~CReceivNet() override;

    // Packets from the unit's identifier to the tool's own, while the tool has a window; the
    // starter's relay's close at any time.
    void HandlingData(const CPackV7& pack, const CSendV7* link) override;
    // The link for the unit's node and for the null identifier.
    CSendV7* GetSend(const CIdentV7& node) override;
    // Datagrams from any address and port (the cloud server's address and port on a cloud
    // link): the unit answering from another port or address, of either family, is followed
    // once it proves it is there.
    bool AcceptSender(const in6_addr& from, int port) override;
    // The unit's faults may be told when they come from where the link sends.
    bool IsPeer(const in6_addr& from, int port) override;
    // A link that goes through the cloud service also takes the service's coding, which
    // carries the key the packet is coded with.
    bool ChanDecod(const unsigned char* data, int length, CPackV7& pack, CKeySys& key, bool& viaCloud) override;

private:
    CToolLink& m_Link;
};

class CToolLink
{
public:
    // `pool`: the name of the tool's thread pool; `pathLogs`: its log directory with the
    // trailing "/" (the packet logs go to "disp" and `v7Sub` under it). With
    // `silenceTellsRefusals`, a send the system refuses is a line of the error log only: the
    // tool's job ends on the silence and its box says that nothing reached the peer and why
    // (devsilence::LinkSilent), so one refusal is one box.
    CToolLink(const char* pool, CToolLinkHost& host, CBadLog& bad, const std::string& pathLogs,
              const char* v7Sub = "pro", bool silenceTellsRefusals = false);
    CToolLink(const CToolLink&) = delete;
    CToolLink& operator=(const CToolLink&) = delete;
    ~CToolLink();

    CToolOptions m_Opt;
    // V7 mode: packets from any device of the unit's node are taken (else only from the
    // unit's identifier itself).
    bool m_UnitAnyDevice = false;

    // V7 mode: a fresh own identifier, the receiver's key, any local address; the
    // sender's peer (-e, -h) and the unit's identifier.
    void PrepareV7(const CKeySys& key);
    // Relay mode: the relay peer (::1, or -q) and port; the receiver binds the loopback
    // address, or any address when the relay peer is not a loopback address.
    void PrepareRelay();

    // Starts the link of the mode and opens its packet log. Throws ErrorXML (the reason
    // has been reported when the text is empty).
    void Start();
    // Stops the link of the mode (V7: the two close-link packets first) and closes its
    // packet log. Window thread; safe to call again.
    void Stop();
    bool IsStarted() const { return m_Started; }

    // Sends a local-bus packet: relay mode one SendMsg with the packet; V7 mode one data
    // packet per message. False when nothing could be queued.
    bool Put(CPackMes& packet);
    // Queues a V7 packet to the unit (V7 mode).
    bool PutV7(CPackV7& packet);
    // Waits (at most `ms`) until what was queued has gone out once, so a last message is not
    // lost when the link stops right after it.
    void Flush(int ms);

    // Drains the bus queue (window thread): valid packets of the tool's subnet; in them each
    // type-26 message of the unit (unit, slot and address of the options; any message with a
    // lift code) goes to `mes`; with `slotUnit`, every message from the options' unit and
    // slot. Stops when `mes` returns false.
    void DrainBus(const std::function<bool(const CMes&)>& mes, bool slotUnit = false);
    // What a drained V7 packet is to the tool.
    enum typV7
    {
        v7Mes,    // a data packet carrying a local-bus message (given as well)
        v7Close,  // the unit ends the link
        v7Busy,   // the unit's links are all busy (a notice that concerns this tool)
        v7RelayFull,  // the starter's relay (-e, -h) has no place left for this tool
        v7Other,  // anything else (busy notices for other tools are dropped)
    };
    // Drains the V7 queue (window thread), each packet to `handle` until it returns false.
    void DrainV7(const std::function<bool(typV7, const CPackV7&, const CMes&)>& handle);

    // Whether what is silent is the starter's relay itself, not (only) the unit behind it.
    // Relay mode: the relay has let a packet go unacknowledged since it last sent anything.
    // V7 mode: the tool was started on a starter's V7 relay (its -e, StarterRelayGiven),
    // and the relay, a program on this machine, leaves the tool's datagrams unread or has
    // no socket at all (see LocalReader); a relay that reads them has a silent unit behind
    // it. A unit reached directly is never told as a relay, on this machine or not. Asked
    // when a silence is to be told; a relay found silent stays so until the unit's next word
    // comes through it.
    bool RelaySilent();
    // V7 mode: where the link has its peer now (the unit where it last proved itself, or the
    // starter's relay); the command line's -e, -h until it moved.
    void V7Peer(in6_addr& addr, int& port);
    // Whether the link still counts its peer lost when its loss is handled: a V7 link that
    // has taken the unit back since it told the loss (it answered its probes) is not, and a
    // tool goes on with its job. A relay link's loss stands.
    bool LinkLost() const { return !m_Opt.IsV7() || m_SendNet.IsLost(); }
    // A V7 link has given its unit up and its probes of the unit's proven places are still
    // out: whatever else found the unit silent waits for them before it tells a loss.
    bool LossPending() { return m_Opt.IsV7() && m_SendNet.ProbesOut(); }
    // The tool found the unit silent by its own watch: a V7 link asks the unit's proven
    // places now (LossPending until they have had their time).
    void ProbePlaces()
    {
        if (m_Opt.IsV7())
            m_SendNet.ProbePlacesNow();
    }
    // Whether the system refused the link's last send to its peer (a send that went out since
    // clears it): then where it went and the system's number. Told in place of a silence,
    // which is none of the peer's when nothing reached it.
    bool SendsRefused(in6_addr& to, int& port, int& error);
    // Why the relay's end asked for the tool's window to go (relay mode; over V7 the starter's
    // relay's close, IsRelayClose). Read once: the
    // window that goes tells why, in a box and the error log, and then goes.
    enum class typRelayEnd
    {
        none,     // nothing of the relay's (the person closes the tool, say)
        dropped,  // the send window gave the silent relay up (more packets than it bears)
        closed,   // the relay closed the link
    };
    typRelayEnd TakeRelayEnd() { return m_RelayEnd.exchange(typRelayEnd::none); }

    const CIdentV7& OwnIdent() const { return m_RecvNet.m_Ident; }
    const CIdentV7& UnitIdent() const { return m_SendNet.m_Ident; }
    // The local port of the mode's socket (0 before Start).
    int LocalPort() const;

    CToolLinkHost& Host() { return m_Host; }
    CBadLog& Bad() { return m_Bad; }
    // The latch of the link's own failures that ask for a box (system errors of the
    // sockets, packets of the peer that cannot be handled): one box per kind of failure
    // until a good packet comes.
    CFaultNotice& Notice() { return m_Notice; }
    // Where the relay's voice messages go (none: they are ignored). Set it before Start and
    // keep it alive until Stop has returned.
    void SetVoiceSink(CToolVoiceSink* sink) { m_VoiceSink = sink; }

    // The pool's messages go to the error log.
    class Pool : public BasePoolThread
    {
    public:
        Pool(const char* name, CBadLog& bad) : BasePoolThread(name), m_Bad(bad) {}
        ~Pool() override { Stop(); }
        void PutLog(const std::string& text) override { m_Bad.PutUtf8(text); }

    private:
        CBadLog& m_Bad;
    };

private:
    friend class CSendUtil;
    friend class CReceivUtil;
    friend class CSendNet;
    friend class CReceivNet;

    CToolLinkHost& m_Host;
    CBadLog& m_Bad;
    std::atomic<CToolVoiceSink*> m_VoiceSink{nullptr};
    // The relay socket's sends and its end take turns: once Stop has sent the link's close,
    // the receiver may still be acknowledging the relay's last datagrams while the socket
    // is shut down. Those acknowledgements are left unsent; sent, they would fail and
    // report the tool's own end as a fault of the link, with a box that keeps it open.
    std::mutex m_RelayGate;
    bool m_RelayLeaving = false;  // under m_RelayGate
    std::atomic<bool> m_RelayGaveUp{false};
    // V7 mode: whether the relay leaves the tool's datagrams unread (RelaySilent).
    CLocalRelaySilence m_V7Relay;
    std::atomic<typRelayEnd> m_RelayEnd{typRelayEnd::none};
    CFaultNotice m_Notice;

public:
    Pool m_Pool;
    CDispLog m_DispLog;
    CProLog m_ProLog;

private:
    // Where the links report: every failure a line of the error log, an error and a report
    // with bytes shown once per run (m_Notice decides). The V7 links' packets go to the
    // packet log; the relay links log theirs whole, through LogSend and LogReceive.
    CErrorLogSink m_RelaySink;
    CErrorLogSink m_V7Sink;
    // The V7 receiver's: a box only for a fault of the unit the receiver found news (once
    // until it changes), with the text alone; a datagram's bytes reach the log only.
    CErrorLogSink m_V7RecvSink;

public:
    InpMesQueue m_InpMes;
    CReceivUtil m_RecvUtil;
    CSendUtil m_SendUtil;
    InpQueuePackV7 m_InpV7;
    CReceivNet m_RecvNet;
    CSendNet m_SendNet;

private:
    bool m_Started = false;
};
