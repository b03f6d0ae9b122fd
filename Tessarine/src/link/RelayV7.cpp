#include "link/RelayV7.h"

#include "link/TessarineCore.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "disp/UtilRelay.h"
#include "v7/ClockV7.h"

// ================================================================== CReceivUtilV7

CReceivUtilV7::CReceivUtilV7(CTessarineCore& core)
    : CReceivV7(&core.m_Pool), m_Core(core),
      m_Sink(core.m_BadLog, &core.m_PortLog, {.err = true, .mes = false, .notices = true, .notice = &Notice()})
{
    SetSink(&m_Sink);
}

CReceivUtilV7::~CReceivUtilV7()
{
    Stop();
    // The sink goes before the base class, which reports nothing more of a stopped receiver.
    SetSink(nullptr);
}

void CReceivUtilV7::Start()
{
    m_Key.Set(m_Core.m_Receiv.m_Key.Data());
    m_Ident.SetUnique();
    m_Ident.SetDev(0);
    m_BindAddr = LocalHostIPv6();
    m_Port = 0;
    try
    {
        CReceivV7::Start();
    }
    catch (const ErrorXML& e)
    {
        m_Core.m_BadLog.PutErr(e.m_Text.c_str(), e.m_Code, true);
        throw;
    }
}

bool CReceivUtilV7::AcceptSender(const in6_addr& from, int)
{
    // The receiver counts and logs what is refused here, through its repeat filter.
    return IsLoopbackIPv6(from);
}

CSendV7* CReceivUtilV7::NewSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key,
                                  const CReceivV7*)
{
    bool stopped = false;
    if (!m_Core.m_RelayV7Links.MakeRoom(CV7Clock::Get().Time(), stopped))
        return nullptr;  // reported as a sender without a link, through the repeat filter
    if (stopped)
        m_Core.PostFrame(CTessarineCore::evClrUtil);  // the window thread removes it
    auto link = std::make_unique<CSendUtilV7>(m_Core);
    CSendUtilV7* p = link.get();
    p->m_AddrLU = from;
    p->m_PortLU = port;
    p->m_Ident = src;
    p->m_Key = key;
    // The challenge it is given below speaks for the unit, in the unit's run of idents.
    p->Challenge().SourceGave(m_Core.m_RelayV7Links.UnitIdent());
    m_Core.m_BadLog.Put(DBString().Format(L"UtilV7 connect Port=%d, Ident=%d", port, src.GetNode()), false);
    p->Start();
    // Anyone on this machine can send a copy of an earlier tool's packet: the link counts
    // as given up until the tool acknowledges from its port what the relay sends there.
    p->SetLost(true);
    if (!m_Core.m_RelayV7Links.InsertReceive(src.GetNode(), link))
    {
        p->StopOnly();
        return nullptr;
    }
    return p;
}

bool CReceivUtilV7::UnknownSender(const CIdentV7&, const in6_addr&, int, const CKeySys&)
{
    return true;
}

void CReceivUtilV7::HandlingData(const CPackV7&, const CSendV7*) {}

CSendV7* CReceivUtilV7::GetSend(const CIdentV7& node)
{
    return m_Core.m_RelayV7Links.FindReceive(node.GetNode());
}

bool CReceivUtilV7::ForProgram(const CIdentV7& dst) const
{
    // Over the serial line the tools may name the unit by node 1 or by the link's node.
    const CIdentV7 unit = m_Core.m_Net.m_Ident;
    return dst == m_Ident || dst == unit || dst == RelayUnitForTools(m_Core.m_KindConnect, unit);
}

CIdentV7 RelayUnitForTools(int kindConnect, const CIdentV7& unit)
{
    return kindConnect == 0 ? CIdentV7(1, 0) : unit;
}

CPackV7 RelayBusyNotice(const CIdentV7& unit, const CIdentV7& tool)
{
    unsigned char body[9] = {1};
    tool.GetValue(body + 1);
    unit.GetValue(body + 5);
    CPackV7 notice(unit, tool);
    notice.SetLink(CPackV7::typLink5, body, 9);
    return notice;
}

// ================================================================== CSendUtilV7

CSendUtilV7::CSendUtilV7(CTessarineCore& core)
    : CSendV7(&core.m_Pool), m_Core(core), m_LastHeard(CV7Clock::Get().Time())
{
    // A tool's link reports where the relay does.
    SetSink(&core.m_RelayV7.Sink());
}

CSendUtilV7::~CSendUtilV7()
{
    StopOnly();
}

void CSendUtilV7::AckTool(CPackV7& pack)
{
    if (pack.Ident() == 0)
        return;
    CPackV7 ack(pack.Dst(), pack.Src());
    ack.AddRepl(static_cast<unsigned char>(pack.Ident()));
    SendSocket(ack);
    pack.DelIdent();
}

bool CSendUtilV7::Retransmission(CReceivV7*, CPackV7& pack, const in6_addr& from, int port)
{
    const time_t now = CV7Clock::Get().Time();
    if (!IsRunning())
        return true;  // refused a place a moment ago, or left
    if (pack.IsCloseLink())
    {
        // The tool leaves: its place is free at once for the next tool. Over IP and the cloud
        // the unit knows the tool by the tool's own identifier and is told that it left; over
        // the serial line and a bus link the unit knows only the configurator, whose link
        // stays. A tool without a place never reached the unit.
        const int kind = m_Core.m_KindConnect;
        if (m_Placed && (kind == 1 || kind == 3) && pack.Dst().GetNode() == m_Core.m_Net.m_Ident.GetNode())
            m_Core.m_Net.SendCarried(pack);
        StopOnly();
        m_Core.PostFrame(CTessarineCore::evClrUtil);
        return true;
    }
    // Only a proven link gets here: it is given a place, or told that none is free.
    if (!m_Placed)
    {
        bool stopped = false;
        CListSendUtilV7::GaveUp gaveUp;
        const CIdentV7 unitForTools = RelayUnitForTools(m_Core.m_KindConnect, m_Core.m_Net.m_Ident);
        const bool placed = m_Core.m_RelayV7Links.TakePlace(*this, now, stopped, unitForTools, gaveUp);
        if (stopped || !placed)
            m_Core.PostFrame(CTessarineCore::evClrUtil);  // the window thread removes it
        if (gaveUp.node != 0)
            m_Core.m_BadLog.Put(DBString().Format(L"UtilV7 place given up Port=%d, Ident=%d: silent %d s, all %d "
                                                  L"places of the relay at %ls|%d taken; the place went to Ident=%d",
                                                  gaveUp.port, gaveUp.node, static_cast<int>(gaveUp.silent),
                                                  CListSendUtilV7::s_MaxLinks,
                                                  IPv6ToStrW(LocalHostIPv6()).c_str(), m_Core.m_RelayV7.BoundPort(),
                                                  m_Ident.GetNode()),
                                false);
        if (!placed)
        {
            SetAddrLU(from, port);
            CPackV7 busy = RelayBusyNotice(RelayUnitForTools(m_Core.m_KindConnect, m_Core.m_Net.m_Ident), m_Ident);
            SendSocket(busy);
            // The tool's own texts for a busy notice speak of the unit: the log says it was the relay.
            m_Core.m_BadLog.Put(DBString().Format(L"UtilV7 refused Port=%d, Ident=%d: all %d places of the relay at "
                                                  L"%ls|%d are taken",
                                                  port, m_Ident.GetNode(), CListSendUtilV7::s_MaxLinks,
                                                  IPv6ToStrW(LocalHostIPv6()).c_str(), m_Core.m_RelayV7.BoundPort()),
                                false);
            StopOnly();
            return true;
        }
    }
    // The tool's acknowledgements of what the relay asked it to prove itself carry nothing
    // for the unit; its acknowledgements of the unit's packets are the unit's.
    if (pack.Class() == CPackV7::classData && pack.Type() == 0 && pack.PayloadLen() == 0 && pack.Ident() == 0 &&
        Challenge().Asked(from, port, pack.Repl(), now))
        return true;
    m_LastHeard = now;
    // The window thread sends to the tool meanwhile (the unit's packets, the close at the
    // end): the tool's address changes under the link's send lock only.
    SetAddrLU(from, port);
    const int kind = m_Core.m_KindConnect;
    const CIdentV7 unit = m_Core.m_Net.m_Ident;
    if (kind == 0)
    {
        AckTool(pack);
        pack.SetID(m_Core.m_Receiv.m_Ident, unit);
        m_Core.m_Serial.Put(pack);
        return true;
    }
    if (pack.Dst().GetNode() != unit.GetNode())
        return false;
    if (kind == 1 || kind == 3)
    {
        // Outside the unit link's window: the link watches that the unit answers.
        m_Core.m_Net.SendCarried(pack);
        return true;
    }
    AckTool(pack);
    pack.SetID(m_Core.m_Receiv.m_Ident, unit);
    m_Core.m_Net.Put(pack);
    return true;
}

void CSendUtilV7::IsNoLink()
{
    m_Core.PostFrame(CTessarineCore::evNoLink);
}

CReceivV7* CSendUtilV7::GetReceiv()
{
    return &m_Core.m_RelayV7;
}

CIdentV7 CSendUtilV7::ChallengeSource(const CReceivV7&)
{
    return RelayUnitForTools(m_Core.m_KindConnect, m_Core.m_Net.m_Ident);
}

void CSendUtilV7::Stop()
{
    if (IsRunning())
    {
        // One close, from the unit as the tools know it (they take packets from nobody else),
        // naming the relay's own identifier: a unit's close names the unit, so the tool tells
        // the relay's end from the unit's.
        unsigned char who[4];
        m_Core.m_RelayV7.m_Ident.GetValue(who);
        CPackV7 close;
        close.SetLink(CPackV7::typCloseLink, who, 4);
        close.SetID(RelayUnitForTools(m_Core.m_KindConnect, m_Core.m_Net.m_Ident), m_Ident);
        SendSocket(close);
    }
    StopOnly();
}

// ================================================================== CListSendUtilV7

CListSendUtilV7::~CListSendUtilV7()
{
    Clear();
}

void CListSendUtilV7::MngPack(CPackV7 packet, int kindConnect, const CIdentV7& unit)
{
    std::lock_guard lk(Mutex());
    packet.DelIdent();
    const CIdentV7 src = RelayUnitForTools(kindConnect, unit);
    ForEach([&](int, CSendUtilV7& link) {
        // The unit's packets are for proven tools only, never for whoever copied a tool's.
        if (!link.Placed())
            return;
        packet.SetID(src, link.m_Ident);
        link.SendSocket(packet);
    });
}

bool CListSendUtilV7::MakeRoom(time_t now, bool& stopped)
{
    stopped = false;
    std::lock_guard lk(Mutex());
    int proving = 0;
    CSendUtilV7* oldest = nullptr;
    ForEach([&](int, CSendUtilV7& link) {
        if (!link.IsRunning() || link.Placed())
            return;
        ++proving;
        if (!oldest || link.LastHeard() < oldest->LastHeard())
            oldest = &link;
    });
    if (proving < s_MaxProving)
        return true;
    // An unproven link's time is when it was made: its challenge has failed by now.
    if (!oldest || now - oldest->LastHeard() < CChallengeV7::s_Life)
        return false;
    oldest->StopOnly();
    stopped = true;
    return true;
}

bool CListSendUtilV7::TakePlace(CSendUtilV7& link, time_t now, bool& stopped, const CIdentV7& unit, GaveUp& gaveUp)
{
    stopped = false;
    gaveUp = GaveUp{};
    std::lock_guard lk(Mutex());
    int placed = 0;
    CSendUtilV7* quietest = nullptr;
    ForEach([&](int, CSendUtilV7& other) {
        if (!other.IsRunning() || !other.Placed())
            return;
        ++placed;
        if (!quietest || other.LastHeard() < quietest->LastHeard())
            quietest = &other;
    });
    if (placed >= s_MaxLinks)
    {
        if (!quietest || now - quietest->LastHeard() < s_Idle)
            return false;
        // Told before its link stops, under the table's lock: the window thread may remove it
        // once it has stopped.
        CPackV7 notice = RelayBusyNotice(unit, quietest->m_Ident);
        quietest->SendSocket(notice);
        in6_addr addr{};
        quietest->GetAddrLU(addr, gaveUp.port);
        gaveUp.node = quietest->m_Ident.GetNode();
        gaveUp.silent = now - quietest->LastHeard();
        quietest->StopOnly();
        stopped = true;
    }
    link.SetPlaced();
    return true;
}

void CListSendUtilV7::UnitGave(int ident)
{
    if (ident == 0)
        return;
    m_UnitIdent = ident;
    ForEach([&](int, CSendUtilV7& link) { link.Challenge().SourceGave(ident); });
}

int CListSendUtilV7::Running()
{
    int running = 0;
    ForEach([&](int, CSendUtilV7& link) { running += link.IsRunning(); });
    return running;
}

int CListSendUtilV7::Placed()
{
    int placed = 0;
    ForEach([&](int, CSendUtilV7& link) { placed += link.IsRunning() && link.Placed(); });
    return placed;
}
