#include "CfgLink.h"

#include "base/BaseLog.h"
#include "base/ErrorXML.h"
#include "base/Idea.h"
#include "base/Utils.h"

#include <cstring>

CCfgLinkSession::CCfgLinkSession(CCfgLinkPeer* owner, BasePoolThread* pool, const in6_addr& addr, int port)
    : CSendDisp(pool, addr, port, 1, nullptr), m_Owner(owner)
{
    SetSink(&owner->Sink());
    CIdeaKey key;
    key.Set2(L"", L"", L"", Mask());
    KeyContext(key.m_Key);
    std::memset(key.m_Key, 0, sizeof(key.m_Key));
}

CCfgLinkSession::~CCfgLinkSession()
{
    Stop();
    // A session whose sending side alone stopped still runs its send window.
    Window().Stop();
}

void CCfgLinkSession::LogSend(const in6_addr&, int, const CPackDisp& pack)
{
    if (m_Owner->m_LogPackets)
        m_Owner->Log(pack.ToString(L"> ").ToStr());
}

void CCfgLinkSession::LogReceive(const in6_addr&, int, const CPackDisp& pack)
{
    if (m_Owner->m_LogPackets)
        m_Owner->Log(pack.ToString(L"< ").ToStr());
}

int CCfgLinkSession::Send(const u8* data, int length, const in6_addr& addr, int port)
{
    return m_Owner->SendTo(data, length, addr, port);
}

void CCfgLinkSession::Disconnect(const in6_addr&, int)
{
    StopSendOnly();
}

CCfgLinkPeer::CCfgLinkPeer(BasePoolThread* pool) : CReceivDisp(pool, false), m_Pool(pool), m_Twin(pool, *this)
{
    m_BindAddr = in6addr_loopback;
    SetSink(&m_Lines);
}

CCfgLinkPeer::~CCfgLinkPeer()
{
    Stop();
}

void CCfgLinkPeer::Start()
{
    m_Twin.StartBoth(m_Port);
}

int CCfgLinkPeer::SendTo(const unsigned char* data, int length, const in6_addr& addr, int port)
{
    return m_Twin.SendFor(data, length, addr, port);
}

void CCfgLinkPeer::Stop()
{
    std::map<std::string, std::unique_ptr<CCfgLinkSession>> sessions;
    {
        std::lock_guard lk(m_Lock);
        sessions.swap(m_Sessions);
        m_Last = nullptr;
    }
    // The sessions close their links while the receivers still run, and go only once the
    // receivers have stopped: a receiver's thread may be inside a session it found before.
    for (auto& [peer, session] : sessions)
        session->Stop();
    m_Twin.StopBoth();
    sessions.clear();
}

void CCfgLinkLines::BadPut(const wchar_t* text)
{
    m_Peer.Log(DBString(text).ToStr());
}

void CCfgLinkLines::BadPutErr(const wchar_t* text, int error)
{
    m_Peer.Log(DBString(text).ToStr() + " " + std::to_string(error));
}

void CCfgLinkLines::BadPutMes(const wchar_t* text, const unsigned char* data, int length)
{
    m_Peer.Log(CBaseLog::CnvMes(text, data, length).ToStr());
}

void CCfgLinkPeer::Log(const std::string& line)
{
    if (m_LogSink)
        m_LogSink(line);
}

CSendDisp* CCfgLinkPeer::GetSendRemote(const in6_addr& addr, int port)
{
    std::lock_guard lk(m_Lock);
    auto it = m_Sessions.find(IPv6PortToStr(addr, port));
    // A peer that closed its link and speaks again gets a new session (Connect).
    if (it == m_Sessions.end() || !it->second->IsStarted())
        return nullptr;
    m_Last = it->second.get();
    return m_Last;
}

CSendDisp* CCfgLinkPeer::Connect(const in6_addr& addr, int port, const unsigned char*, int)
{
    // A session that cannot be made (no link mask installed, say) drops the datagram; it
    // never ends the stand-in, whose receiving procedure this is.
    std::unique_ptr<CCfgLinkSession> s;
    try
    {
        s = MakeSession(addr, port);
        s->Start();
    }
    catch (const ErrorXML& e)
    {
        Log("no link for " + IPv6PortToStr(addr, port) + ": " + e.m_Text.ToStr());
        return nullptr;
    }
    std::unique_ptr<CCfgLinkSession> old;
    CSendDisp* session = nullptr;
    {
        std::lock_guard lk(m_Lock);
        auto& slot = m_Sessions[IPv6PortToStr(addr, port)];
        old = std::move(slot);
        slot = std::move(s);
        m_Last = slot.get();
        session = m_Last;
    }
    // A closed session of the same peer goes outside the lock (its stop waits for its
    // procedures).
    old.reset();
    return session;
}

bool CCfgLinkPeer::SendMessages(const std::vector<CMesDisp>& messages)
{
    std::lock_guard lk(m_Lock);
    if (m_Last == nullptr || !m_Last->IsStarted())
        return false;
    CPackDisp pack;
    for (const CMesDisp& m : messages)
        if (!pack.AddMes(m))
            return false;
    m_Last->Put(pack);
    return true;
}

bool CCfgLinkPeer::SendClose()
{
    CMesDisp m;
    m.Create_CloseLink();
    return SendMessages({m});
}
