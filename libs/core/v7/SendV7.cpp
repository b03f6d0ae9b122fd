#include "v7/SendV7.h"

#include "base/Utils.h"
#include "v7/ClockV7.h"
#include "v7/ReceivV7.h"

#include <algorithm>


// ---- acknowledgement bookkeeping ----

bool CSendV7::CReplyForSend::Add(int ident)
{
    std::lock_guard lk(m_Mutex);
    const time_t now = CV7Clock::Get().Time();
    bool repeat = false;
    for (auto it = m_List.begin(); it != m_List.end();)
    {
        if (now - it->arrival > s_Keep)
        {
            it = m_List.erase(it);
            continue;
        }
        if (it->ident == static_cast<unsigned char>(ident))
        {
            it->sent = false;
            it->arrival = now;
            repeat = true;
        }
        ++it;
    }
    if (repeat)
        return false;
    if (static_cast<int>(m_List.size()) >= s_Max)
        m_List.pop_front();
    m_List.push_back({static_cast<unsigned char>(ident), false, now});
    return true;
}

void CSendV7::CReplyForSend::AddReplyToPack(CPackV7& pack)
{
    std::lock_guard lk(m_Mutex);
    for (auto& e : m_List)
    {
        if (e.sent)
            continue;
        if (!pack.AddRepl(e.ident))
            break;
        e.sent = true;
    }
}

bool CSendV7::CReplyForSend::ExistNoSendReply()
{
    std::lock_guard lk(m_Mutex);
    for (auto& e : m_List)
        if (!e.sent)
            return true;
    return false;
}

void CSendV7::CReplyForSend::Clear()
{
    std::lock_guard lk(m_Mutex);
    m_List.clear();
}

int CSendV7::CReplyForSend::Count()
{
    std::lock_guard lk(m_Mutex);
    return static_cast<int>(m_List.size());
}

// ---- the link ----

CSendV7::CSendV7(BasePoolThread* pool) : m_Pool(pool), m_ProcArg(this), m_Wind(pool, this) {}

CSendV7::~CSendV7()
{
    // The owner stops the link first; this only makes sure no procedure outlives it.
    if (m_Running)
        StopOnly();
}

bool CSendV7::Retransmission(CReceivV7*, CPackV7&, const in6_addr&, int)
{
    return false;
}

bool CSendV7::Carries(const CIdentV7&)
{
    return false;
}

void CSendV7::LogSent(const in6_addr& to, int port, const CPackV7& pack)
{
    Sink().LogPutOf(ILinkSink::recSent, &m_Ident, to, port, pack.Data(), pack.Len() + 2);
}

void CSendV7::MngReply(int replyIdent)
{
    m_Wind.MngReply(static_cast<unsigned char>(replyIdent));
}

void CSendV7::SetAddrLU(const in6_addr& addr, int port)
{
    std::lock_guard lk(m_SendMutex);
    m_AddrLU = addr;
    m_PortLU = port;
}

void CSendV7::GetAddrLU(in6_addr& addr, int& port)
{
    std::lock_guard lk(m_SendMutex);
    addr = m_AddrLU;
    port = m_PortLU;
}

bool CSendV7::IsPeerAddress(const in6_addr& from, int port)
{
    if (m_Cloud)
        return port == m_PortCloud && isEqIPv6(from, m_AddrCloud);
    in6_addr addr{};
    int peerPort = 0;
    GetAddrLU(addr, peerPort);
    return port == peerPort && isEqIPv6(from, addr);
}

bool CSendV7::MayBePeer(const in6_addr& from, int port)
{
    if (m_Cloud)
        return IsPeerAddress(from, port);
    if (!m_FixIP)
        return true;
    in6_addr addr{};
    int peerPort = 0;
    GetAddrLU(addr, peerPort);
    return isEqIPv6(from, addr);
}

std::vector<CSendV7::Place> CSendV7::ProvenPlaces()
{
    std::lock_guard lk(m_SendMutex);
    std::vector<Place> out = m_Proven;
    const bool started = std::any_of(out.begin(), out.end(), [&](const Place& p) {
        return p.port == m_Started.port && isEqIPv6(p.addr, m_Started.addr);
    });
    if (!started && !isNulIPv6(m_Started.addr))
        out.push_back(m_Started);
    return out;
}

bool CSendV7::IsProvenPlace(const in6_addr& addr, int port)
{
    const std::vector<Place> places = ProvenPlaces();
    return std::any_of(places.begin(), places.end(),
                       [&](const Place& p) { return p.port == port && isEqIPv6(p.addr, addr); });
}

void CSendV7::Heard()
{
    // The unit heard again after a silence: the packets given up in it were the silence's
    // (whoever relied on them was told then); the loss is counted anew from here, or the
    // first send after the unit came back would end the link that just came back.
    if (IsSilent())
        m_Wind.ForgetFailures();
    m_Heard = CV7Clock::Get().Time();
    m_CarriedSince = 0;
}

bool CSendV7::SendCarried(CPackV7& pack)
{
    if (pack.Ident() != 0)
    {
        time_t none = 0;
        m_CarriedSince.compare_exchange_strong(none, CV7Clock::Get().Time());
    }
    return SendSocket(pack);
}

void CSendV7::WatchCarried()
{
    time_t since = m_CarriedSince.load();
    if (since == 0 || !m_Running)
        return;
    if (CV7Clock::Get().Time() - since <= m_SilentAfter.load())
        return;
    // Only one caller ends the watch; a datagram taken meanwhile ended it already.
    if (!m_CarriedSince.compare_exchange_strong(since, 0) || m_Lost)
        return;
    GiveUp();
    in6_addr addr{};
    int port = 0;
    GetAddrLU(addr, port);
    DBString t;
    t.Format(L"CSendV7: device %ls at %ls took up none of the packets carried to it for %d s: counted lost",
             m_Ident.GetString().c_str(), IPv6PortToStrW(addr, port).c_str(), static_cast<int>(m_SilentAfter.load()));
    Sink().BadPut(t.c_str());
}

void CSendV7::GiveUp()
{
    if (m_Lost.exchange(true))
        return;
    m_LossTold = false;
    m_LostAt = CV7Clock::Get().Time();
}

void CSendV7::SetLost(bool lost)
{
    if (lost)
    {
        GiveUp();
        return;
    }
    if (m_Lost.exchange(false) && m_LossTold.exchange(false))
        IsLinkBack();
}

bool CSendV7::TellLoss(bool lost, bool told, time_t lostAt, time_t now)
{
    return lost && !told && now - lostAt >= s_TellLossAfter;
}

void CSendV7::TellLossDue()
{
    if (!m_Running || !TellLoss(m_Lost, m_LossTold, m_LostAt, CV7Clock::Get().Time()))
        return;
    // Once per loss, and not for one taken back just now.
    if (m_LossTold.exchange(true) || !m_Lost)
        return;
    IsNoLink();
}

bool CSendV7::IsSilent()
{
    return CV7Clock::Get().Time() - m_Heard.load() > m_SilentAfter.load();
}

void CSendV7::NoteProven(const in6_addr& addr, int port)
{
    std::lock_guard lk(m_SendMutex);
    std::erase_if(m_Proven, [&](const Place& p) { return p.port == port && isEqIPv6(p.addr, addr); });
    m_Proven.insert(m_Proven.begin(), Place{addr, port});
    // The start's place is kept beside these: s_Proven in all.
    if (m_Proven.size() > static_cast<size_t>(s_Proven - 1))
        m_Proven.resize(s_Proven - 1);
}

void CSendV7::ProbeProven()
{
    if (!m_Running)
        return;
    const bool lost = m_Lost;
    // A cloud link's peer is the cloud server, which never moves.
    if ((!lost && !IsSilent()) || m_Cloud)
        return;
    const time_t now = CV7Clock::Get().Time();
    in6_addr here{};
    int herePort = 0;
    GetAddrLU(here, herePort);
    const std::vector<Place> places = ProvenPlaces();
    auto isHere = [&](const Place& p) { return p.port == herePort && isEqIPv6(p.addr, here); };
    // One caller at a time (the window's clock and the send procedure both call it); a
    // place counts as asked only once its challenge went (a kind begins one a second).
    std::lock_guard lk(m_ProbeMutex);
    if (!lost)
    {
        // Silent but not given up: a link that never moved asks nothing. One that moved
        // asks where it sends first: a unit that only pushes is proven there and may
        // simply have nothing to say, and the places it left are not its own any more.
        // They are asked only once it is silent there too, past the horizon in which the
        // window gives a packet up, though asked.
        if (std::all_of(places.begin(), places.end(), isHere))
            return;
        const time_t asked = m_HereAsked;
        if (asked <= m_Heard.load())
        {
            const auto it = std::find_if(places.begin(), places.end(), isHere);
            if (AskPlace(it != places.end() ? *it : Place{here, herePort}, now))
                m_HereAsked = now;
            return;
        }
        if (now - asked <= m_SilentAfter.load())
            return;
    }
    for (const Place& p : places)
        AskPlace(p, now);
}

void CSendV7::ProbePlacesNow()
{
    if (!m_Running || m_Cloud)
        return;
    const time_t now = CV7Clock::Get().Time();
    m_ProbedNowAt = now;
    const std::vector<Place> places = ProvenPlaces();
    std::lock_guard lk(m_ProbeMutex);
    for (const Place& p : places)
        AskPlace(p, now);
}

bool CSendV7::ProbesOut()
{
    const time_t now = CV7Clock::Get().Time();
    const time_t asked = m_ProbedNowAt;
    if (asked != 0 && now - asked < s_TellLossAfter)
        return true;
    return m_Lost && !m_LossTold;
}

bool CSendV7::AskPlace(const Place& p, time_t now)
{
    auto it = std::find_if(m_Probed.begin(), m_Probed.end(),
                           [&](const Probe& q) { return q.place.port == p.port && isEqIPv6(q.place.addr, p.addr); });
    if (it != m_Probed.end() && now - it->at < s_ProbeEvery)
        return false;
    CChallengeV7::Idents idents{};
    if (!m_Challenge.Begin(p.addr, p.port, CChallengeV7::kindProven, m_Wind.IdentsInFlight(), now, idents, nullptr,
                           nullptr, true))
        return false;
    if (it == m_Probed.end())
    {
        if (m_Probed.size() >= static_cast<size_t>(2 * s_Proven))
            m_Probed.erase(m_Probed.begin());
        m_Probed.push_back(Probe{p, now});
    }
    else
        it->at = now;
    SendChallenge(p.addr, p.port, idents);
    return true;
}

void CSendV7::SetKey(const CKeySys& key)
{
    std::lock_guard lk(m_SendMutex);
    m_Key = key;
}

CKeySys CSendV7::Key()
{
    std::lock_guard lk(m_SendMutex);
    return m_Key;
}

int CSendV7::QueueCount()
{
    std::lock_guard lk(m_QueueMutex);
    return static_cast<int>(size());
}

bool CSendV7::Put(CPackV7& pack)
{
    if (m_Disable || !m_Pool)
        return false;
    std::string name;
    if (!m_Pool->IsStartProc(m_Proc, m_ProcArg, name, false))
        return false;
    {
        std::lock_guard lk(m_QueueMutex);
        // The cap holds whatever stands at the head: the oldest packet that is not an
        // intercom on/off packet goes first, and only a queue of nothing but on/off packets
        // loses its oldest on/off packet.
        while (static_cast<int>(size()) >= s_MaxQueue)
        {
            auto victim = begin();
            for (auto it = begin(); it != end(); ++it)
                if (!it->IsOnOffGGS())
                {
                    victim = it;
                    break;
                }
            erase(victim);
        }
        // Intercom on/off packets go ahead of the others but keep their own order: an "off"
        // that overtook its "on" would leave the unit's point open.
        if (pack.IsOnOffGGS())
        {
            auto at = begin();
            while (at != end() && at->IsOnOffGGS())
                ++at;
            insert(at, pack);
        }
        else
            push_back(pack);
    }
    m_QueueCond.notify_one();
    return true;
}

bool CSendV7::Send()
{
    CPackV7 pack;
    {
        std::unique_lock lk(m_QueueMutex);
        m_QueueCond.wait(lk, [&] { return !empty() || !m_Running; });
        if (!m_Running)
            return false;
        pack = front();
        pop_front();
    }
    pack.UnPack();
    CReceivV7* recv = GetReceiv();
    CIdentV7 dst = m_Ident.GetNodeIdent();
    dst.SetDev(pack.Dst().GetDev() != 0 ? pack.Dst().GetDev() : m_Ident.GetDev());
    pack.SetID(recv ? recv->m_Ident : CIdentV7(), dst);
    const bool put = m_Wind.Put(pack);
    ProbeProven();
    return put;
}

bool CSendV7::PutProc(void* send)
{
    auto* self = static_cast<CSendV7*>(send);
    while (self->m_Running)
        self->Send();
    return true;
}

void CSendV7::Start()
{
    if (m_Disable)
        return;
    m_Running = true;
    m_Lost = false;
    m_LossTold = false;
    m_LastChangIP = 0;
    m_Heard = CV7Clock::Get().Time();
    m_CarriedSince = 0;
    // Read here, on the owner's thread: the sends and the resend interval are set before Start.
    m_SilentAfter = static_cast<time_t>(m_MaxSend) * m_TimeRepeat / 1000;
    m_Challenge.Reset();
    {
        std::lock_guard lk(m_SendMutex);
        m_Started = Place{m_AddrLU, m_PortLU};
        m_Proven.clear();
    }
    {
        std::lock_guard lk(m_ProbeMutex);
        m_Probed.clear();
        m_HereAsked = 0;
    }
    {
        std::lock_guard lk(m_QueueMutex);
        clear();
    }
    m_Reply.Clear();
    if (m_Pool)
        m_Handle = m_Pool->StartProc(m_ProcName, m_Proc, m_ProcArg, 0, 0);
    m_Wind.Start();
}

void CSendV7::StopOnly()
{
    {
        // Under the queue's lock: the sender tests the flag under it before it waits, so a
        // flag changed between that test and the wait would leave it waiting for good.
        std::lock_guard lk(m_QueueMutex);
        m_Running = false;
    }
    m_Wind.Clear();
    m_QueueCond.notify_all();
    if (m_Pool)
        m_Pool->StopProc(m_Handle, m_Proc, m_ProcArg);
    m_Wind.Stop();
    {
        std::lock_guard lk(m_QueueMutex);
        clear();
    }
    m_Reply.Clear();
}

void CSendV7::Stop()
{
    CReceivV7* recv = GetReceiv();
    if (recv && m_Running)
    {
        unsigned char who[4];
        recv->m_Ident.GetValue(who);
        CPackV7 close;
        close.SetLink(CPackV7::typCloseLink, who, 4);
        close.SetID(recv->m_Ident, m_Ident);
        SendSocket(close);
    }
    StopOnly();
}

bool CSendV7::SendMes(const CMes& mes)
{
    CPackV7 p(mes);
    return Put(p);
}

int CSendV7::NextIdent()
{
    return m_Challenge.NextIdent();
}

void CSendV7::SendReply(bool log)
{
    if (!m_Reply.ExistNoSendReply())
        return;
    CReceivV7* recv = GetReceiv();
    CPackV7 ack(recv ? recv->m_Ident : CIdentV7(), m_Ident);
    SendSocket(ack, log);
}

int CSendV7::Code(CPackV7& pack, const unsigned char* key16, unsigned char* out, const in6_addr*& to, int& port)
{
    int n;
    if (m_Cloud)
    {
        n = pack.ChanCloudProCod(out, s_DatagramSize, key16);
        to = &m_AddrCloud;
        port = m_PortCloud;
    }
    else
    {
        n = pack.ChanCod(out, s_DatagramSize, key16);
        // A packet too long for the datagram comes back cut, without its check byte:
        // the peer could never decode it, so it is not sent at all.
        if (n != pack.Len() + 3)
            n = 0;
        to = &m_AddrLU;
        port = m_PortLU;
    }
    if (n <= 0)
    {
        ++m_CodFail;
        DBString text;
        text.Format(L"CSendV7::SendSocket: packet of %d bytes cannot be coded for ", pack.Len());
        text += m_Ident.GetString();
        Sink().BadPut(text.c_str());
        return 0;
    }
    return n;
}

bool CSendV7::SendSocket(CPackV7& pack)
{
    return SendSocket(pack, true);
}

bool CSendV7::SendSocket(CPackV7& pack, bool log)
{
    if (m_Disable)
        return true;
    std::lock_guard lk(m_SendMutex);
    CReceivV7* recv = GetReceiv();
    if (!recv)
        return false;
    if (pack.Src() == recv->m_Ident)
        m_Reply.AddReplyToPack(pack);
    if (pack.Class() == CPackV7::classLink && pack.Dst().GetDev() != 0)
        pack.SetID(pack.Src(), pack.Dst().GetNodeIdent());
    if (pack.Class() == CPackV7::classData && pack.Ident() == 0 && pack.Repl() == 0 &&
        pack.Len() <= CPackV7::s_Header)
        return true;
    if (!m_Running)
        return true;
    const CKeySys& key = m_Key.IsEmpty() ? recv->m_Key : m_Key;
    unsigned char out[s_DatagramSize];
    const in6_addr* to = nullptr;
    int port = 0;
    int n = Code(pack, key.Data(), out, to, port);
    if (n == 0)
        return false;
    int r = recv->Send(out, n, *to, port);
    if (log)
        LogSent(*to, port, pack);
    if (m_Wind.IsNoLink())
        GiveUp();
    return r >= 0;
}

bool CSendV7::SendSocketTranzit(CPackV7& pack, const unsigned char* key16)
{
    if (m_Disable || !m_Running)
        return true;
    std::lock_guard lk(m_SendMutex);
    CReceivV7* recv = GetReceiv();
    if (!recv || !key16)
        return false;
    unsigned char out[s_DatagramSize];
    const in6_addr* to = nullptr;
    int port = 0;
    int n = Code(pack, key16, out, to, port);
    if (n == 0)
        return false;
    int r = recv->Send(out, n, *to, port);
    LogSent(*to, port, pack);
    return r >= 0;
}

CIdentV7 CSendV7::ChallengeSource(const CReceivV7& receiver)
{
    return receiver.m_Ident;
}

bool CSendV7::SendChallenge(const in6_addr& to, int port, const CChallengeV7::Idents& idents)
{
    if (m_Disable || !m_Running)
        return false;
    std::lock_guard lk(m_SendMutex);
    CReceivV7* recv = GetReceiv();
    if (!recv)
        return false;
    const CKeySys& key = m_Key.IsEmpty() ? recv->m_Key : m_Key;
    bool sent = false;
    for (int ident : idents)
    {
        // A state request for no sub-message, to the unit itself (device 0) whatever device
        // the link serves: a unit has nothing to do with it but to acknowledge it (with an
        // empty report).
        CPackV7 ask(0, static_cast<const CMsgV7::typMsgv7*>(nullptr));
        ask.SetID(ChallengeSource(*recv), m_Ident.GetNodeIdent());
        ask.SetIdent(ident);
        unsigned char out[s_DatagramSize];
        const in6_addr* linkTo = nullptr;
        int linkPort = 0;
        const int n = Code(ask, key.Data(), out, linkTo, linkPort);
        if (n == 0)
            return sent;
        const in6_addr& dest = m_Cloud ? *linkTo : to;
        const int destPort = m_Cloud ? linkPort : port;
        sent = recv->SendQuiet(out, n, dest, destPort) >= 0 || sent;
        LogSent(dest, destPort, ask);
    }
    return sent;
}
