#include "v7/ReceivV7.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "text/StringTable.h"
#include "v7/ClockV7.h"
#include "v7/SendV7.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

CReceivV7::CReceivV7(BasePoolThread* pool)
    : CUdpEndpoint(pool, "CReceivV7", "CReceivV7::WinSockProc", &CReceivV7::WinSockProc, this)
{
}

CReceivV7::~CReceivV7() = default;

CSendV7* CReceivV7::NewSender(const CIdentV7&, const in6_addr&, int, const CKeySys&, const CReceivV7*)
{
    return nullptr;
}

bool CReceivV7::UnknownSender(const CIdentV7&, const in6_addr&, int, const CKeySys&)
{
    return true;
}

void CReceivV7::LogPut(const CSendV7*, const in6_addr&, int, const unsigned char*, int) {}

void CReceivV7::IsChangIP(const CSendV7*) {}

bool CReceivV7::ConnReset(const wchar_t* text, int error)
{
    DBString t = DBString(text) + _S_(41094);
    BadPutErr(t.c_str(), error);
    return true;
}

bool CReceivV7::ChanDecod(const unsigned char*, int, CPackV7&, CKeySys&, bool&)
{
    return false;
}

DBString CReceivV7::NameApp()
{
    return DBString(L"CReceivV7");
}

bool CReceivV7::AcceptSender(const in6_addr&, int)
{
    return true;
}

bool CReceivV7::IsPeer(const in6_addr& from, int port)
{
    std::lock_guard lk(m_GoodMutex);
    for (int i = 0; i < m_GoodCount; ++i)
        if (m_Good[i].port == port && isEqIPv6(m_Good[i].addr, from))
            return true;
    return false;
}

void CReceivV7::GoodSender(const in6_addr& from, int port)
{
    m_Notice.Good();
    std::lock_guard lk(m_GoodMutex);
    for (int i = 0; i < m_GoodCount; ++i)
        if (m_Good[i].port == port && isEqIPv6(m_Good[i].addr, from))
            return;
    m_Good[m_GoodNext] = Sender{from, port};
    m_GoodNext = (m_GoodNext + 1) % s_GoodSenders;
    if (m_GoodCount < s_GoodSenders)
        ++m_GoodCount;
}

void CReceivV7::Drop(CInputDrops::typDrop kind, const in6_addr& from, int port, const DBString& text, int reason)
{
    (void)port;  // one line per host: a sender gets no new line by changing its port
    const std::wstring line = m_Drops.DropLine(kind, IPv6ToStr(from), text, reason);
    if (!line.empty())
        BadPut(line.c_str(), false);
}

void CReceivV7::Fault(int reason, CInputDrops::typDrop kind, const in6_addr& from, int port, const DBString& text,
                      const unsigned char* data, int length)
{
    if (IsPeer(from, port) && m_Notice.Fault(reason))
    {
        // The notice is the text; the bytes, which anyone may have sent, go to the log.
        if (data)
            BadPutMes(text.c_str(), data, length, false);
        BadPut(text.c_str(), true);
        return;
    }
    Log(reason, kind, from, text, data, length);
}

void CReceivV7::Log(int reason, CInputDrops::typDrop kind, const in6_addr& from, const DBString& text,
                    const unsigned char* data, int length)
{
    const std::wstring line = m_Drops.DropLine(kind, IPv6ToStr(from), text, reason);
    if (line.empty())
        return;
    if (data)
        BadPutMes(line.c_str(), data, length, false);
    else
        BadPut(line.c_str(), false);
}

int CReceivV7::Bind(DBString&)
{
    return BindSocket();
}

void CReceivV7::Start()
{
    StartEndpoint("CReceivV7::Bind()");
}

void CReceivV7::Stop()
{
    StopEndpoint();
}

int CReceivV7::Send(const unsigned char* data, int n, const in6_addr& to, int port)
{
    if (isNulIPv6(to))
        return n;
    return SendDatagram(data, n, to, port);
}

void CReceivV7::ReportSendError(int error, int, const in6_addr&, int)
{
    BadPutErr(L"CReceivV7::Send sendto()", error);
}

bool CReceivV7::ReceiveOne(unsigned char* buf)
{
    int n = 0;
    in6_addr addr{};
    int port = 0;
    bool truncated = false;
    int err = 0;
    switch (ReceiveDatagram(buf, s_BufSize, n, addr, port, truncated, err))
    {
    case typRecvEnd:
        return false;
    case typRecvAgain:
    case typRecvNone:
        return true;
    case typRecvReset:
    {
        DBString t = IPv6PortToStrW(addr, port) + L"- ";
        return ConnReset(t.c_str(), 104);
    }
    case typRecvError:
        BadPutErr(L"CReceivV7::WinSockProc recvfrom()", err);
        return Reopen();
    case typRecvData:
        break;
    }
    // Sender first, then size, then content: nobody outside can make the program report
    // (let alone show) anything per datagram.
    if (!AcceptSender(addr, port))
    {
        Drop(CInputDrops::dropForeign, addr, port,
             L"CReceivV7::WinSockProc: datagram from a sender not listened to, dropped:" + IPv6PortToStrW(addr, port));
        return true;
    }
    if (truncated)
    {
        DBString t;
        t.Format(L"CReceivV7::WinSockProc: datagram of %d bytes from", n);
        t += IPv6PortToStrW(addr, port) + L"longer than 1024 bytes, dropped";
        Drop(CInputDrops::dropLong, addr, port, t);
        return true;
    }
    if (n == 0)
    {
        Drop(CInputDrops::dropEmpty, addr, port,
             L"CReceivV7::WinSockProc: empty datagram dropped:" + IPv6PortToStrW(addr, port));
        return true;
    }
    Handle(buf, n, addr, port);
    return true;
}

bool CReceivV7::WinSockProc(void* receiver)
{
    auto* self = static_cast<CReceivV7*>(receiver);
    unsigned char buf[s_BufSize];
    while (self->m_Running)
    {
        if (!self->ReceiveOne(buf))
            break;
    }
    self->m_Running = false;
    return true;
}

void CReceivV7::ReportUnknown(const CPackV7& pack, const CIdentV7& src, const in6_addr& from, int port,
                              const CKeySys& key)
{
    if (CSendV7* own = GetSend(m_Ident))
        LogRefused(own, pack, from, port, 41095);
    if (src.GetNode() == s_CloudNode)
    {
        m_LastCloud = CV7Clock::Get().Time();
        return;
    }
    if (!UnknownSender(src, from, port, key))
        return;
    DBString t;
    t.Format(_S_(41095).c_str(), src.GetString().c_str(), IPv6ToStrW(from).c_str());
    for (int i = 0; i < pack.Len(); ++i)
        t.AppendFormat(L" %02X", pack.Data()[i]);
    Drop(CInputDrops::dropRefused, from, port, t, 41095);
}

bool CReceivV7::LogRefused(const CSendV7* link, const CPackV7& pack, const in6_addr& from, int port, int reason,
                           const wchar_t* what)
{
    std::uint64_t since = 0;
    if (!m_Logged.Drop(CInputDrops::dropRefused, IPv6ToStr(from), since, reason))
        return false;
    LogPut(link, from, port, pack.Data(), pack.Len() + 2);
    if (what != nullptr && since > 1)
    {
        DBString t;
        t.Format(L"CReceivV7: %llu %ls", static_cast<unsigned long long>(since - 1), what);
        t += IPv6PortToStrW(from, port) + L"not written to the packet log";
        BadPut(t.c_str(), false);
    }
    return true;
}

void CReceivV7::WaitHandling()
{
    std::lock_guard lk(m_HandleMutex);
}

void CReceivV7::Handle(const unsigned char* data, int n, const in6_addr& from, int port)
{
    if (!AcceptSender(from, port))
    {
        Drop(CInputDrops::dropForeign, from, port,
             L"CReceivV7: datagram from a sender not listened to, dropped:" + IPv6PortToStrW(from, port));
        return;
    }
    if (n < 15)
    {
        std::uint64_t since = 0;
        m_Drops.Drop(CInputDrops::dropShort, IPv6ToStr(from), since);
        return;
    }
    std::lock_guard handling(m_HandleMutex);
    const DBString peer = IPv6PortToStrW(from, port);
    const DBString ip = IPv6ToStrW(from);
    CPackV7 pack;
    CKeySys key = m_Key;
    bool viaCloud = false;
    if (!pack.ChanDecod(data, n, m_Key.Data()))
    {
        CPackV7 other;
        key = m_Key;
        viaCloud = false;
        if (!ChanDecod(data, n, other, key, viaCloud))
        {
            DBString t;
            t.Format(_S_(43308).c_str(), peer.c_str());
            Fault(43308, CInputDrops::dropUndecodable, from, port, t, data, n);
            return;
        }
        pack = other;
    }
    const CIdentV7 src = pack.Src();
    const CIdentV7 dst = pack.Dst();
    CSendV7* link = GetSend(src);
    if (!link)
    {
        const int node = src.GetNode();
        if (!pack.IsCloseLink())
        {
            if (node >= CIdentV7::s_ProgBase)
                link = NewSender(src, from, port, key, this);
            else if (node <= CIdentV7::s_MaxLU && !viaCloud && src.GetDev() == 0 && dst == m_Ident &&
                     !(pack.Class() == CPackV7::classLink && pack.Type() == CPackV7::typLink5))
                link = NewSender(src, from, port, key, this);
        }
        if (!link)
        {
            ReportUnknown(pack, src, from, port, key);
            return;
        }
    }
    if (src.GetNode() > 9999999)
        link->SetKey(key);
    if (link->m_Disable)
    {
        DBString t = L"Pack from disable link Ident " + src.GetString() + L" -" + peer;
        Drop(CInputDrops::dropRefused, from, port, CBaseLog::CnvMes(t.c_str(), pack.Data(), pack.Len()), 1);
        return;
    }
    // A packet the link takes is logged as it comes; one it refuses only as the repeat
    // filter lets it.
    if (link->m_Ident == m_Ident)
    {
        LogRefused(link, pack, from, port, 43307);
        DBString t;
        t.Format(_S_(43307).c_str(), (src.GetString() + L"->" + dst.GetString()).c_str(), peer.c_str());
        Fault(43307, CInputDrops::dropRefused, from, port, t, pack.Data(), pack.Len());
        return;
    }
    DBString t;
    if (link->m_Cloud)
    {
        if (!viaCloud)
        {
            LogRefused(link, pack, from, port, 43300);
            t.Format(_S_(43300).c_str(), src.GetString().c_str(), peer.c_str());
            Fault(43300, CInputDrops::dropRefused, from, port, t);
            return;
        }
    }
    else
    {
        if (viaCloud)
        {
            LogRefused(link, pack, from, port, 43301);
            t.Format(_S_(43301).c_str(), src.GetString().c_str(), peer.c_str());
            Fault(43301, CInputDrops::dropRefused, from, port, t);
            return;
        }
        if (link->m_Ident.IsLU())
        {
            const CKeySys own = link->Key();
            if (own.IsEmpty() ? key != m_Key : key != own)
            {
                const int id = own.IsEmpty() ? 43471 : 43472;
                LogRefused(link, pack, from, port, id);
                t.Format(_S_(id).c_str(), src.GetString().c_str());
                Fault(id, CInputDrops::dropRefused, from, port, t);
                return;
            }
        }
    }
    in6_addr addrLU{};
    int portLU = 0;
    link->GetAddrLU(addrLU, portLU);
    // Whether the packet is news to the link; a copy of one it has taken, however old and
    // from wherever, neither moves the link nor brings a lost link back.
    const bool isNew = link->IsNewPack(pack);
    const bool otherIP = !isEqIPv6(from, addrLU);
    if (link->m_FixIP && otherIP)
    {
        LogRefused(link, pack, from, port, 43302);
        t.Format(_S_(43302).c_str(), src.GetString().c_str(), ip.c_str());
        t += IPv6ToStrW(addrLU);
        Fault(43302, CInputDrops::dropRefused, from, port, t);
        return;
    }
    if (otherIP || port != portLU)
    {
        const DBString oldIP = IPv6ToStrW(addrLU);
        const unsigned oldPort = static_cast<unsigned>(portLU);
        if (!isNew)
        {
            // Anyone who caught a datagram of the peer can send it again from anywhere: only
            // a packet the peer has not sent before tells where it is now.
            LogRefused(link, pack, from, port, s_CopyReason, L"copies of packets from another address of");
            t.Format(L"CReceivV7: packet of device %ls from %ls repeats one already taken, the device stays at %ls|%u; "
                     L"dropped",
                     src.GetString().c_str(), peer.c_str(), oldIP.c_str(), oldPort);
            Drop(CInputDrops::dropRefused, from, port, t, s_CopyReason);
            return;
        }
        const time_t last = link->m_LastChangIP;
        if (dst == m_Ident || GetSend(dst) || last == 0)
        {
            const time_t now = CV7Clock::Get().Time();
            if (now - last > s_ChangIPDamping)
            {
                link->m_LastChangIP = now;
                t.Format(_S_(43304).c_str(), src.GetString().c_str(), peer.c_str(), oldIP.c_str(), oldPort);
                Fault(43304, CInputDrops::reportAddress, from, port, t);
                link->SetAddrLU(from, port);
                IsChangIP(link);
            }
            else
            {
                t.Format(_S_(43303).c_str(), src.GetString().c_str(), peer.c_str(), oldIP.c_str(), oldPort);
                Fault(43303, CInputDrops::reportAddress, from, port, t);
            }
        }
        else
        {
            t.Format(_S_(43305).c_str(), src.GetString().c_str(), peer.c_str(), oldIP.c_str(), oldPort,
                     dst.GetString().c_str());
            Fault(43305, CInputDrops::reportAddress, from, port, t);
        }
    }
    if (dst == m_Ident)
    {
        // A packet that is no news comes from where the link sends (from elsewhere it was
        // dropped above): for a given-up peer it counts only when it acknowledges what the
        // link has in flight.
        const bool alive = isNew || (link->IsLost() && link->AcknowledgesInFlight(pack));
        if (link->IsLost() && !alive)
        {
            // The peer was given up: a copy of an earlier packet does not make it linked
            // again (nor count as its acknowledgement); it is only acknowledged again when
            // it is a repeat still owed one.
            const bool logged = LogRefused(link, pack, from, port, s_RepeatReason, L"repeated packets of");
            if (pack.Ident() != 0 && link->IsOwedReply(pack.Ident()))
            {
                link->MngIdentInp(static_cast<unsigned char>(pack.Ident()));
                link->SendReply(logged);
            }
            return;
        }
        if (alive)
            link->SetLost(false);
        link->SeenPack(pack);
        GoodSender(from, port);
        link->MngReply(pack.Repl());
        // A packet handled before is acknowledged again, not handled again.
        if (pack.Ident() == 0 || link->MngIdentInp(static_cast<unsigned char>(pack.Ident())))
        {
            LogPut(link, from, port, pack.Data(), pack.Len() + 2);
            HandlingData(pack, link);
            link->SendReply();
        }
        else
        {
            // The acknowledgement of a repeat reaches the packet log as the repeat does.
            const bool logged = LogRefused(link, pack, from, port, s_RepeatReason, L"repeated packets of");
            link->SendReply(logged);
        }
        return;
    }
    link->SeenPack(pack);
    // A packet for another node: logged as it came once the link has taken it on (which may
    // rewrite it) or refused it.
    const CPackV7 received = pack;
    if (link->Retransmission(this, pack, from, port))
        LogPut(link, from, port, received.Data(), received.Len() + 2);
    else
    {
        LogRefused(link, received, from, port, 43306);
        t.Format(_S_(43306).c_str(), src.GetString().c_str(), dst.GetString().c_str(), ip.c_str());
        Fault(43306, CInputDrops::dropRefused, from, port, t, received.Data(), received.Len());
    }
}
