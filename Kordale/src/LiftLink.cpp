#include "LiftLink.h"

#include "base/ErrorXML.h"
#include "bus/Dev.h"

bool CLiftPoll::Due(Clock::time_point now, bool subscribed)
{
    if (now < m_Next)
        return false;
    m_Next = now + (subscribed ? SubscribeEvery : AskEvery);
    return true;
}

CLiftLink::CLiftLink(CBadLog& bad, const std::string& pathLogs, const KordaleParams& p, std::function<void(News)> post)
    : m_Post(std::move(post)), m_Link(std::make_unique<CToolLink>("CLift", *this, bad, pathLogs))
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
        if (IsV7())
            m_Link->PrepareV7(CToolOptions::KeyHexOrPhrase(m_Link->m_Opt.m_KeyText));
        else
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
    if (!m_Connected)
        return;
    const bool subscribing = IsV7() && state.SupportsSubscription();
    if (!m_Poll.Due(now, subscribing))
        return;
    if (subscribing) {
        CPackV7 sub = SubscriptionPacket(m_Link->OwnIdent());
        m_Link->PutV7(sub);
    } else if (IsV7() && state.NeedPar && state.AskCount < 2) {
        // Its capabilities first: a unit that offers reports is not polled over the bus;
        // one that does not answer is, from the third poll on.
        ++state.AskCount;
    } else if (CDev* dev = m_Pult->Dev()) {
        for (const auto& [ask, arg] : state.BusRequests()) {
            const unsigned char data[4] = {static_cast<unsigned char>(arg), 0, 0, 0};
            dev->AddMes(32, CMes::mesDevAsk, static_cast<CMes::askFromMain>(ask), arg >= 0 ? data : nullptr,
                        arg >= 0 ? 4 : 0, -1);
        }
        dev->Put();
        ++state.AskCount;
    }
    if (IsV7() && state.NeedPar) {
        CPackV7 info = DeviceInfoPacket();
        m_Link->PutV7(info);
    }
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
    return MngAsk(on ? 7 : 8, count, bytes);
}

bool CLiftLink::MngAsk(int ask, int count, const unsigned char* bytes)
{
    CDev* dev = m_Connected ? m_Pult->Dev() : nullptr;
    if (!dev)
        return false;
    if (!dev->AddMes(8, CMes::mesDevAsk, static_cast<CMes::askFromMain>(ask), count > 0 ? bytes : nullptr, count,
                     -1))
        return false;
    dev->Put();
    return true;
}

CPackV7 CLiftLink::GgsPacket(const CIdentV7& own, int node, int point, bool on)
{
    CPackV7 pack(own, CIdentV7(node, point));
    if (on) {
        const unsigned char c = point < 0 || point > 127 ? 8 : 4;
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

