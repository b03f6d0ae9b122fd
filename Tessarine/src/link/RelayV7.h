// The configurator's local V7 relay: the service tools of the extended line started from
// the configurator speak V7 to a local port, and the configurator carries their packets to
// the unit over whatever link it has, and the unit's packets back.
//
// The relay listens on the IPv6 loopback address only, so no other host can reach its port,
// and looks only at datagrams from loopback senders; every tool is given ::1.
#pragma once

#include "base/RelayTable.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <atomic>
#include <ctime>

class CTessarineCore;

class CReceivUtilV7 : public CReceivV7
{
public:
    explicit CReceivUtilV7(CTessarineCore& core);
    ~CReceivUtilV7() override;

    // Takes the unit link's key, draws a new own identifier and starts. A failure is logged,
    // shown and thrown (ErrorXML).
    void Start();

    bool AcceptSender(const in6_addr& from, int port) override;
    CSendV7* NewSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key,
                       const CReceivV7* self) override;
    bool UnknownSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key) override;
    void HandlingData(const CPackV7& pack, const CSendV7* link) override;
    CSendV7* GetSend(const CIdentV7& node) override;
    // The relay stands for the unit: a tool's packets to the unit are the relay's to take,
    // and their acknowledgements prove the tool.
    bool ForProgram(const CIdentV7& dst) const override;

private:
    CTessarineCore& m_Core;
    // Where the relay and its tools' links (CSendUtilV7) report: lines of the error log, a
    // failure of the system shown once until a tool's good packet came in between or the
    // failure changed (the relay's notice decides); a datagram's bytes, which any program on
    // this machine may have sent, reach the log only; a fault of a tool's packets that the
    // relay finds news is shown as well. The packets go to the packet log.
    CErrorLogSink m_Sink;
};

class CSendUtilV7 : public CSendV7
{
public:
    explicit CSendUtilV7(CTessarineCore& core);
    ~CSendUtilV7() override;

    bool Retransmission(CReceivV7* receiver, CPackV7& pack, const in6_addr& from, int port) override;
    void IsNoLink() override;
    CReceivV7* GetReceiv() override;
    CIdentV7 ChallengeSource(const CReceivV7& receiver) override;

    // The relay ends the tool's link: the tool is told with a close from the unit's identifier
    // (RelayUnitForTools) that names the relay's own, whatever the unit's link.
    void Stop();

    // When the tool's last packet was carried (V7 clock), or the link made.
    time_t LastHeard() const { return m_LastHeard; }
    // Whether the tool holds one of the relay's places (it proved itself and there was room).
    bool Placed() const { return m_Placed; }
    void SetPlaced() { m_Placed = true; }

private:
    // Acknowledges a tool's packet at once and clears its ident.
    void AckTool(CPackV7& pack);

    CTessarineCore& m_Core;
    std::atomic<time_t> m_LastHeard{0};
    std::atomic<bool> m_Placed{false};
};

// Who the unit is to the tools behind the relay: the serial line's unit is node 1.
CIdentV7 RelayUnitForTools(int kindConnect, const CIdentV7& unit);
// The notice that tells a tool its link is refused because every place is taken: a link
// packet of type 5, payload 1, the tool's identifier and the unit's.
CPackV7 RelayBusyNotice(const CIdentV7& unit, const CIdentV7& tool);

class CListSendUtilV7 : public CRelayTable<CSendUtilV7>
{
public:
    ~CListSendUtilV7() override;
    // The link of a tool by its node number.
    CSendUtilV7* Find(const CIdentV7& ident) { return CRelayTable::Find(ident.GetNode()); }
    // A packet of the unit to every tool (serial line and cloud by buttons).
    void MngPack(CPackV7 packet, int kindConnect, const CIdentV7& unit);

    // A tool's link takes one of s_MaxLinks places only once the tool acknowledged from
    // its port what the relay sent there (copies of an earlier tool's packets cannot), so
    // copies never hold a place. Links still to be proven run threads of their own as well:
    // at most s_MaxProving at once, and one unproven for a challenge's life gives way.
    static constexpr int s_MaxLinks = 8;
    static constexpr int s_MaxProving = 8;
    // A placed link silent this long gives its place to a new tool (a tool still there gets
    // a new link with its next packet).
    static constexpr int s_Idle = 60;
    // Whether a link to be proven may run now (`stopped`: one was stopped for it; the window
    // thread is to remove it). The receive procedure calls this for every new tool.
    bool MakeRoom(time_t now, bool& stopped);
    // The placed link that gave its place to a new tool.
    struct GaveUp
    {
        int node = 0;  // 0: none did
        int port = 0;
        time_t silent = 0;
    };
    // Gives the proven link a place: there is room, or the placed link silent longest has
    // been silent s_Idle seconds and is stopped for it; that tool is told at once with the
    // relay's busy notice from `unit` (its next packet would be refused as well), so it
    // does not wait on a link the relay dropped. False: every place is taken.
    bool TakePlace(CSendUtilV7& link, time_t now, bool& stopped, const CIdentV7& unit, GaveUp& gaveUp);
    int Running();
    // Running links that hold a place.
    int Placed();
    // The unit gave a packet under this ident (to the configurator or to a tool): the
    // relay's challenges to the tools, which come from the unit, draw idents the unit
    // will not give soon, a new tool's link too.
    void UnitGave(int ident);
    int UnitIdent() const { return m_UnitIdent; }

protected:
    bool IsLinkRunning(CSendUtilV7& link) override { return link.IsRunning(); }
    void StopLink(CSendUtilV7& link) override { link.Stop(); }

private:
    std::atomic<int> m_UnitIdent{0};
};
