#include "LiftLink.h"

#include "base/ErrorXML.h"
#include "base/InstallKeys.h"
#include "base/Utils.h"
#include "bus/Dev.h"
#include "bus/Slot.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

CLiftLink::CLiftLink(CBadLog& bad, const std::string& pathLogs, const KordaleParams& p, std::function<void(News)> post)
    : m_Post(std::move(post)), m_Link(std::make_unique<CToolLink>("CLift", *this, bad, pathLogs)), m_Params(p)
{
    CToolOptions& o = m_Link->m_Opt;
    o.m_SubNet = p.SubNet;
    o.m_UM = p.UM;
    o.m_Slot = p.Slot;
    o.m_Addr = p.Addr;
    o.m_CodLift = p.CodLift;
    o.m_PortUtil = p.PortDisp;
    o.m_AddrUtil = p.AddrDisp;
    o.m_Ident = p.Ident;
    o.m_IpAddr = p.AddrV7;
    o.m_IpPort = p.PortV7;
    o.m_KeyText = p.Key;
    // The unit's intercom points and terminals answer from their own devices.
    m_Link->m_UnitAnyDevice = true;
    // The console's relay forwards by lift code: the bus address is then the fixed one.
    if (!o.IsV7() && p.CodLift > 0 && !o.HasRelayPeer()) {
        o.m_SubNet = 0;
        o.m_UM = 0;
        o.m_Slot = 7;
        o.m_Addr = 1;
    }
    m_Pult = std::make_unique<CPellmarPult>(*m_Link);
}

CLiftLink::~CLiftLink() { Disconnect(); }

bool CLiftLink::Connect()
{
    try {
        if (IsV7()) {
            m_Link->PrepareV7(CToolOptions::KeyHexOrPhrase(m_Link->m_Opt.m_KeyText));
            if (m_Params.Cloud)
                PrepareCloud(m_Params);
        } else
            m_Link->PrepareRelay();
        if (!m_Pult->Connect())
            return false;
        m_Connected = true;
        m_Poll.Wake();
        return true;
    } catch (ErrorXML& e) {
        m_Link->Stop();
        if (!e.m_Text.empty())
            m_Link->Bad().PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
}

void CLiftLink::CheckKeys(const KordaleParams& p)
{
    unsigned char key[16];
    // Every link makes the relay key, also one that never uses the relay.
    CInstallKeys::Get(CInstallKeys::s_DispMask, key, sizeof key);
    if (p.Ident > 0) {
        CInstallKeys::Get(CInstallKeys::s_V7Table, 256);
        CInstallKeys::Get(CInstallKeys::s_V7Init, 1);
        // A key that is no 32 hexadecimal digits is a phrase made into the key.
        CToolOptions::KeyHexOrPhrase(p.Key);
        if (p.Cloud) {
            CInstallKeys::Get(CInstallKeys::s_V7Chain, 16);
            CInstallKeys::Get(CInstallKeys::s_CloudKey, key, sizeof key);
            CInstallKeys::Get(CInstallKeys::s_KeyPro, key, sizeof key);
        }
    }
    std::memset(key, 0, sizeof key);
}

in6_addr CLiftLink::ResolveCloud(const std::string& host, int port, const std::function<void(const DBString&)>& log)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0)
        throw ErrorXML((host + " - " + gai_strerror(rc)).c_str());
    in6_addr addr{};
    if (!found) {
        log(DBString(host) + L" address not read");
    } else if (found->ai_family == AF_INET6) {
        addr = reinterpret_cast<const sockaddr_in6*>(found->ai_addr)->sin6_addr;
    } else if (found->ai_family == AF_INET) {
        const in_addr v4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        addr.s6_addr[10] = addr.s6_addr[11] = 0xFF;
        std::memcpy(addr.s6_addr + 12, &v4, 4);
    } else {
        DBString text;
        text.Format(L" AF_???? %d", found->ai_family);
        log(DBString(host) + text);
    }
    if (found)
        freeaddrinfo(found);
    return addr;
}

void CLiftLink::PrepareCloud(const KordaleParams& p)
{
    const std::string host = p.CloudHost.empty() ? std::string(g_DefaultCloudHost) : p.CloudHost;
    CBadLog& bad = m_Link->Bad();
    const in6_addr addr = ResolveCloud(host, p.CloudPort, [&bad](const DBString& line) { bad.Put(line, false); });
    CSendNet& send = m_Link->m_SendNet;
    send.m_AddrCloud = addr;
    send.m_PortCloud = p.CloudPort;
    // The unit's packets come back from the service: that is the unit's address too.
    send.m_AddrLU = addr;
    send.m_PortLU = p.CloudPort;
    send.m_Cloud = true;
}

void CLiftLink::Stop(const CLiftState& state) { Stop(state, CLiftPoll::Clock::now() + std::chrono::seconds(1)); }

void CLiftLink::Stop(const CLiftState& state, CLiftPoll::Clock::time_point flushUntil)
{
    Pause(state);
    // What is queued (the cancelled subscriptions) leaves before the link closes, while the
    // time all the lifts have together lasts.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(flushUntil - CLiftPoll::Clock::now());
    if (m_Connected && left.count() > 0)
        m_Link->Flush(static_cast<int>(left.count()));
    Disconnect();
}

void CLiftLink::Pause(const CLiftState& state)
{
    if (!m_Running)
        return;
    m_Running = false;
    WakePoll();
    if (m_Connected)
        Send(state.CancelPlan(IsV7() && state.SupportsSubscription()));
}

void CLiftLink::Start()
{
    m_Running = true;
    WakePoll();
}

CLiftState::Changes CMesHold::Take(CLiftState& state, Clock::time_point now)
{
    CLiftState::Changes all;
    while (Due(now)) {
        const CMes mes = m_Mes.front();
        m_Mes.pop_front();
        const CLiftState::Changes one = state.ApplyBus(mes);
        all.Merge(one);
        if (one.hold)
            m_Until = now + Wait;
    }
    return all;
}

CLiftLink::Taken CLiftLink::TakeHeld(CLiftState& state, CLiftPoll::Clock::time_point now)
{
    Taken t;
    if (!m_Running)
        return t;
    t.changes = m_Held.Take(state, now);
    for (const CLiftState::Ask& a : t.changes.asks)
        Ask(a.code, a.prior);
    return t;
}

void CLiftLink::Disconnect()
{
    if (m_Connected)
        m_Pult->Disconnect();
    m_Connected = false;
}

CPackV7 CLiftLink::SubscriptionPacket(const CIdentV7& own)
{
    static const CMsgV7::typMsgv7 types[] = {CMsgV7::tmStatusLU, CMsgV7::tmStatusLift, CMsgV7::tmStatusClassic,
                                             CMsgV7::tmPointClassic, CMsgV7::tmCallCommand};
    return CPackV7(own, 6, 3, 5, types);
}

CPackV7 CLiftLink::DeviceInfoPacket()
{
    CPackV7 pack;
    pack.SetAsk(3, 0, 1, nullptr, 0);
    return pack;
}

CPackV7 CLiftLink::MoveToFloorPacket(int floor)
{
    CPackV7 pack;
    const unsigned char data[2] = {1, static_cast<unsigned char>(floor)};
    pack.SetAsk(10, 2, 1, data, 2);
    return pack;
}

void CLiftLink::Poll(CLiftState& state, CLiftPoll::Clock::time_point now)
{
    if (!m_Connected || !m_Running)
        return;
    const bool subscription = IsV7() && state.SupportsSubscription();
    // A packet the unit did not take through all its sends: the subscription goes again at
    // once instead of a minute later, so that the send window, which wants two such
    // packets before it calls the unit lost, tells a unit that stopped answering within
    // the cycle and its resends. A lost unit is asked once a cycle.
    const int failures = IsV7() ? m_Link->m_SendNet.Wind().Failures() : 0;
    const bool retry = subscription && !state.LinkLost && failures > m_FailuresSeen;
    m_FailuresSeen = failures;
    if (!retry && !m_Poll.Due(now))
        return;
    if (subscription) {
        CPackV7 sub = SubscriptionPacket(m_Link->OwnIdent());
        m_Link->PutV7(sub);
        if (state.NeedPar)
            Send({{CPollItem::v7Info}});
    } else {
        Send(state.BusCycle(IsV7()));
    }
    m_Poll.Polled(now, state.CycleTime(subscription));
}

bool CLiftLink::Send(const std::vector<CPollItem>& plan)
{
    CDev* dev = m_Connected ? m_Pult->Dev() : nullptr;
    if (!dev)
        return false;
    bool bus = false;
    for (const CPollItem& item : plan) {
        const unsigned char data[4] = {static_cast<unsigned char>(item.arg), 0, 0, 0};
        const unsigned char* d = item.arg >= 0 ? data : nullptr;
        const int n = item.arg >= 0 ? 4 : 0;
        switch (item.kind) {
        case CPollItem::request:
            bus |= dev->AddMes(32, CMes::mesDevAsk, static_cast<CMes::askFromMain>(item.code), d, n, -1);
            break;
        case CPollItem::subscribe:
            bus |= dev->AddMes(32, CMes::serv2, item.seconds, static_cast<CMes::askFromMain>(item.code), d, n);
            break;
        case CPollItem::devState:
            bus |= dev->AddMes(32, CMes::mesDevState, static_cast<CMes::askFromMain>(item.code), nullptr, 0, -1);
            break;
        case CPollItem::slotRequest:
            if (CSlot* slot = m_Pult->Slot())
                bus |= slot->AddMes(32, CMes::mesStatePoll, nullptr, 0);
            break;
        case CPollItem::v7Info:
            if (IsV7()) {
                CPackV7 info = DeviceInfoPacket();
                m_Link->PutV7(info);
            }
            break;
        }
    }
    if (bus)
        dev->Put();
    return bus;
}

CLiftLink::Taken CLiftLink::TakeBus(CLiftState& state, CLiftPoll::Clock::time_point now)
{
    NewsTaken(newsBus);
    m_Link->DrainBus(
        [&](const CMes& mes) {
            if (mes.IsGood())
                m_Held.Put(mes);
            return true;
        },
        true);
    return TakeHeld(state, now);
}

CLiftLink::Taken CLiftLink::TakeV7(CLiftState& state, const std::function<void(const unsigned char*, int)>& voice,
                                   CLiftPoll::Clock::time_point now)
{
    NewsTaken(newsV7);
    Taken t;
    m_Link->DrainV7([&](CToolLink::typV7 kind, const CPackV7& pack, const CMes& mes) {
        // Whatever the unit sends, it answers again: a lost unit is back, and what it
        // offers is asked for anew at once.
        if (state.LinkLost) {
            state.Heard(t.changes);
            m_Poll.Wake();
        }
        switch (kind) {
        case CToolLink::v7Close:
            t.gone = true;
            return false;
        case CToolLink::v7Busy:
        case CToolLink::v7RelayFull:
            t.busy = true;
            return false;
        case CToolLink::v7Mes:
            // The unit's own messages (types up to 31); a slot reply is not looked at here.
            if ((mes.m_Typ & 63) <= 31 && (mes.m_Typ & 63) != CMes::mesStateCLB)
                m_Held.Put(mes);
            return true;
        case CToolLink::v7Other:
            break;
        }
        if (pack.Class() == CPackV7::classVoice) {
            if (voice && pack.Len() > 13)
                voice(pack.Data() + 13, pack.Len() - 13);
            return true;
        }
        if (pack.Class() != CPackV7::classData || pack.Ask() != 0 || pack.Dir() != 0)
            return true;
        if (pack.Type() == CPackV7::typState) {
            t.changes.Merge(state.ApplyReport(pack, t.bad));
        } else if (pack.Type() == CPackV7::typAskCmd && pack.Src().GetDev() == 0) {
            const bool before = state.SupportsSubscription();
            state.ApplyDeviceInfo(pack);
            // A unit that offers reports is subscribed to at once, not after a bus cycle.
            if (state.SupportsSubscription() && !before)
                m_Poll.Wake();
        }
        return true;
    });
    if (t.gone || t.busy)
        return t;
    for (const CLiftState::Ask& a : t.changes.asks)
        Ask(a.code, a.prior);
    // The carried bus messages after the reports, each when its wait allows (their
    // requests are sent there).
    t.changes.Merge(TakeHeld(state, now).changes);
    return t;
}

bool CLiftLink::MoveToFloor(int floor)
{
    if (!m_Connected || !IsV7())
        return false;
    CPackV7 pack = MoveToFloorPacket(floor);
    return m_Link->PutV7(pack);
}

bool CLiftLink::MngOutput(bool on, int count, const unsigned char* bytes)
{
    return MngAsk(on ? 7 : 8, count, bytes, 8);
}

bool CLiftLink::MngAsk(int ask, int count, const unsigned char* bytes, int prior)
{
    CDev* dev = m_Connected ? m_Pult->Dev() : nullptr;
    if (!dev)
        return false;
    if (!dev->AddMes(prior, CMes::mesDevAsk, static_cast<CMes::askFromMain>(ask), count > 0 ? bytes : nullptr, count,
                     -1))
        return false;
    dev->Put();
    return true;
}

CPackV7 CLiftLink::GgsPacket(const CIdentV7& own, int node, int point, bool on)
{
    CPackV7 pack(own, CIdentV7(node, point));
    if (on) {
        const unsigned char c = point < 0 ? 8 : 4;
        const unsigned char data[3] = {1, c, c};
        pack.SetAsk(CPackV7::typAskCmd, CPackV7::askGgsOn, 1, data, 3);
    } else {
        pack.SetAsk(CPackV7::typAskCmd, CPackV7::askGgsOff, 1, nullptr, 0);
    }
    return pack;
}

int CLiftLink::OnGgs(int point, bool supportsOpen)
{
    if (point == 1 && supportsOpen)
        point = 254;
    if (m_Connected && IsV7() && supportsOpen) {
        CPackV7 pack = GgsPacket(m_Link->OwnIdent(), m_Link->m_Opt.m_Ident, point, true);
        m_Link->PutV7(pack);
    }
    return point;
}

void CLiftLink::OffGgs(int point, bool supportsOpen)
{
    if (m_Connected && IsV7() && supportsOpen) {
        CPackV7 pack = GgsPacket(m_Link->OwnIdent(), m_Link->m_Opt.m_Ident, point, false);
        m_Link->PutV7(pack);
    }
}

