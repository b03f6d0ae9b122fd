/*
 * Carries bus messages between the local tools and the server session. A tool's packet enters
 * through HandlingData, passes the lift and rights checks of OnSendMsg and goes out through the
 * host; the server's packets come back through MngPack. The first accepted message binds a link to
 * its lift and subscribes the console to it. Links and subscriptions are guarded by the table's
 * recursive mutex. A stopped link stays in the table until DeleteClose releases and removes it.
 */
#include "relay/SendUtil.h"

#include "bus/EventA.h"
#include "bus/PackMes.h"
#include "relay/ReceivUtil.h"
#include "relay/RelayHost.h"
#include "relay/SocketFaults.h"

#include <cstring>

using TAVRCloud::RootA;

const int CSendUtil::s_ToolRights[5] = {RootA::AccessDovrinR, RootA::AccessToolR, RootA::AccessTstBattR,
                                        RootA::AccessProgR, RootA::AccessNVRAMR};

// ================================================================== CSendUtil

CSendUtil::CSendUtil(CReceivUtil& relay, const in6_addr& address, int port, const unsigned char key[16])
    : CSendDisp(relay.Pool(), address, port, s_Kind, nullptr), m_Relay(relay), m_Sink(relay.Host())
{
    // Set in the body, because the member m_Sink does not exist yet while the base constructor
    // runs.
    SetSink(&m_Sink);
    KeyContext(key);
}

CSendUtil::~CSendUtil() = default;

void CSendUtil::LogSend(const in6_addr& address, int port, const CPackDisp& pack)
{
    m_Relay.Host().LogPack(2, address, port, pack);
}

void CSendUtil::LogReceive(const in6_addr& address, int port, const CPackDisp& pack)
{
    m_Relay.Host().LogPack(1, address, port, pack);
}

int CSendUtil::Send(const u8* data, int length, const in6_addr& address, int port)
{
    // Uses the receiver's socket, so the tool gets its answers from the same port it writes to.
    return m_Relay.CReceivDisp::Send(data, length, address, port);
}

void CSendUtil::Disconnect(const in6_addr&, int)
{
    // This runs on the send window's own procedure: Stop() would wait for it.
    StopSendOnly();
    // The sender stays in the table, still subscribed; DeleteClose finds it by IsStarted being
    // false and does the rest.
    m_Relay.Host().PostClrUtil(this);
}

void CSendUtil::HandlingData(CPackDisp& pack)
{
    CMesDisp mes;
    pack.BegGet();
    while (pack.GetMes(mes)) {
        // A tool that closed or was given up sends nothing more to the server.
        if (!IsStarted())
            return;
        switch (mes.TypMes()) {
        case CMesDisp::mesSendMsg:
            OnSendMsg(mes);
            break;
        // Messages that follow the close in the same packet are not read.
        case CMesDisp::mesCloseLink:
            OnCloseLink();
            return;
        default:
            break;
        }
    }
}

void CSendUtil::OnSendMsg(CMesDisp& mes)
{
    int code = 0;
    u8 kind = 0;
    int length = 0;
    u8 data[255];
    if (!mes.Parse_SendMsg(code, kind, length, data, static_cast<int>(sizeof(data)))) {
        Sink().BadPutMes(DBString().Format(L"Util bad SendMsg Port=%d", m_Port).c_str(), mes.Data(), mes.Len());
        return;
    }
    CRelayHost& host = m_Relay.Host();
    CListSendUtil& table = m_Relay.Table();
    // LiftCode is written only here, on the receive procedure.
    const int bound = LiftCode;
    // A tool bound to lift 17 that sends for lift 18 has that message refused and logged, but its
    // link stays up.
    if (bound != 0 && code != bound) {
        Sink().BadPut(DBString().Format(L"Util refused Port=%d LU=%d: the tool works with LU=%d", m_Port, code, bound)
                   .c_str());
        return;
    }
    // Asked for every message (the rights may change with the user), and outside the
    // table's mutex: the answer may need the model's lock.
    bool allowed = false;
    // Code 0 is refused because LiftCode uses 0 for "no lift named yet". One right out of the list
    // is enough.
    if (code != 0 && host.IsToolLift(code))
        for (int right : s_ToolRights)
            if (host.EnableAccess(code, right)) {
                allowed = true;
                break;
            }
    if (!allowed) {
        Sink().BadPut(DBString().Format(L"Util refused Port=%d LU=%d: no rights", m_Port, code).c_str());
        return;
    }
    {
        std::lock_guard lk(table.m_Mutex);
        // The link may have stopped while the rights were asked, and DeleteClose may already have
        // released it. Subscribing now would leave a subscription that nothing ends.
        if (!IsStarted())
            return;
        // Code and flag change under one lock, since Release and MngPack read them together.
        if (bound == 0) {
            LiftCode = code;
            m_Subscribed = true;
            host.SubscMsg(code, true);
        }
    }
    // Sent after the subscription is made, so that the server's answer can find this tool in
    // MngPack.
    host.SendMsg(code, kind, length, data);
}

void CSendUtil::OnCloseLink()
{
    CListSendUtil& table = m_Relay.Table();
    const int code = LiftCode;
    {
        std::lock_guard lk(table.m_Mutex);
        // Clears m_Subscribed, so the later Release in DeleteClose does nothing for this sender.
        table.Release(this);
    }
    Sink().BadPut(DBString().Format(L"Util disconnect Port=%d LU=%d", m_Port, code).c_str());
    {
        // Under the table's mutex, so that MngPack never sends through a sender being
        // stopped.
        std::lock_guard lk(table.m_Mutex);
        Stop();
    }
    // The receive procedure is still inside this object. It is the sender in hand, so DeleteClose
    // only parks it in m_Closed for now.
    m_Relay.Host().PostClrUtil(this);
}

// ================================================================== CListSendUtil

CListSendUtil::CListSendUtil(CRelayHost& host) : m_Host(host) {}

CListSendUtil::~CListSendUtil()
{
    Clear();
}

bool CListSendUtil::Insert(int port, std::unique_ptr<CSendUtil>& sender)
{
    std::lock_guard lk(m_Mutex);
    if (!sender || count(port) != 0)
        return false;
    emplace(port, std::move(sender));
    return true;
}

CSendUtil* CListSendUtil::Find(int port)
{
    std::lock_guard lk(m_Mutex);
    auto it = find(port);
    return it == end() ? nullptr : it->second.get();
}

int CListSendUtil::Count()
{
    std::lock_guard lk(m_Mutex);
    return static_cast<int>(size());
}

CSendUtil* CListSendUtil::FindReceive(const in6_addr& address, int port)
{
    std::lock_guard lk(m_Mutex);
    // Asking for the next datagram means the previous one is finished, so its sender may be
    // deleted even when this lookup finds nothing.
    m_InHand = nullptr;
    auto it = find(port);
    if (it == end() || std::memcmp(&it->second->m_Addr, &address, sizeof(address)) != 0)
        return nullptr;
    m_InHand = it->second.get();
    return m_InHand;
}

bool CListSendUtil::InsertReceive(int port, std::unique_ptr<CSendUtil>& sender)
{
    std::lock_guard lk(m_Mutex);
    // Taken first, because Insert empties the caller's pointer on success. Insert locks the mutex
    // again, which needs it to be recursive.
    CSendUtil* p = sender.get();
    if (!Insert(port, sender))
        return false;
    m_InHand = p;
    return true;
}

void CListSendUtil::Release(CSendUtil* sender)
{
    if (!sender->m_Subscribed)
        return;
    sender->m_Subscribed = false;
    const int code = sender->LiftCode;
    // With two tools on lift 7, the first to close finds the other here and the subscription
    // stays; the second finds none and ends it.
    for (auto& [port, other] : *this)
        if (other.get() != sender && other->m_Subscribed && other->LiftCode == code)
            return;
    m_Host.SubscMsg(code, false);
}

void CListSendUtil::Destroy(std::unique_ptr<CSendUtil>& sender)
{
    sender->Stop();
    // A window that gave up on its tool has ended its procedure but may not have been
    // stopped: stop it before its session goes.
    sender->Window().Stop();
    sender.reset();
}

void CListSendUtil::DeleteClose()
{
    std::lock_guard lk(m_Mutex);
    for (auto it = begin(); it != end();) {
        if (it->second->IsStarted()) {
            ++it;
            continue;
        }
        // Must come before the move: Release walks the table and dereferences every entry, and a
        // moved-out one would be null.
        Release(it->second.get());
        m_Closed.push_back(std::move(it->second));
        it = erase(it);
    }
    for (auto it = m_Closed.begin(); it != m_Closed.end();) {
        // A sender kept here is deleted by a later call, once m_InHand has changed, or by Clear.
        if (it->get() == m_InHand) {
            ++it;
            continue;
        }
        Destroy(*it);
        it = m_Closed.erase(it);
    }
}

void CListSendUtil::ReNewSubscMsg()
{
    std::lock_guard lk(m_Mutex);
    for (auto& [port, sender] : *this)
        if (sender->IsStarted() && sender->m_Subscribed && sender->LiftCode != 0)
            m_Host.SubscMsg(sender->LiftCode, true);
}

void CListSendUtil::MngPack(int liftCode, const CPackMes& packet)
{
    if (liftCode == 0)
        return;
    CMesDisp mes;
    // Built once, outside the lock, then sent to each matching tool.
    if (!mes.Create_Msg(liftCode, packet.m_Len, packet.m_Buf))
        return;
    std::lock_guard lk(m_Mutex);
    for (auto& [port, sender] : *this)
        if (sender->IsStarted() && sender->m_Subscribed && sender->LiftCode == liftCode)
            sender->SendMes(mes);
}

void CListSendUtil::Clear()
{
    std::lock_guard lk(m_Mutex);
    // Destroy leaves null pointers in the map until clear() below, so Release must not be called
    // in this loop.
    for (auto& [port, sender] : *this)
        Destroy(sender);
    clear();
    for (auto& sender : m_Closed)
        Destroy(sender);
    m_Closed.clear();
    m_InHand = nullptr;
}
