/*
 * Carries management packets between the node dialogs and the server's driver over one socket.
 * CSendDrv is the link itself: HandlingData sorts incoming messages into the subnets' inboxes and
 * announces them, while its sends go out through the CReceivDrv socket. CReceivDrv in turn hands a
 * datagram to CSendDrv only when address and port are those of the link.
 */
#include "network/DriverChannel.h"

#include "network/DispCfg.h"
#include "host/AppHost.h"

#include "base/Idea.h"
#include "base/Utils.h"
#include "bus/PackMes.h"

#include <wx/thread.h>

#include <chrono>
#include <cstring>
#include <thread>

// ---- CSendDrv -------------------------------------------------------------------------------

CErrLog* CDrvSink::Log()
{
    return m_App.BadLog();
}

bool CDrvSink::ErrBox()
{
    return wxThread::IsMain();
}

CSendDrv::CSendDrv(CAppHost& app, BasePoolThread* pool) : CSendDisp(pool, NulIPv6(), 0, 1, nullptr), m_App(app)
{
    SetSink(&m_Sink);
}

CSendDrv::~CSendDrv()
{
    // Closed in this body because m_Sink and the overrides of this class are gone once the base
    // destructor runs.
    Close();
}

void CSendDrv::Close()
{
    Stop();
    Window().Stop();
}

bool CSendDrv::WaitSent(int ms)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds(ms);
    // A packet moves from the queue into the window without the link's lock: empty twice in
    // a row means empty.
    int quiet = 0;
    while (quiet < 2)
    {
        // A stopped link sends nothing more, so the answer depends only on whether packets are
        // left in the queue.
        if (!IsStarted() || !Window().IsRunning())
            return QueueSize() == 0;
        // One non-empty reading sets the count back to 0, so the two empty ones must follow each
        // other, 20 ms apart. The deadline is tested between them.
        quiet = QueueSize() == 0 && Window().InFlight() == 0 ? quiet + 1 : 0;
        if (quiet < 2)
        {
            if (steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(milliseconds(20));
        }
    }
    return true;
}

void CSendDrv::Key()
{
    // No login on this link: the key is the installation's link mask with three empty texts.
    CIdeaKey key;
    key.Set2(L"", L"", L"", Mask());
    KeyContext(key.m_Key);
    std::memset(key.m_Key, 0, sizeof(key.m_Key));
}

void CSendDrv::LogSend(const in6_addr& addr, int port, const CPackDisp& pack)
{
    const std::vector<std::uint8_t> bytes = DrvLogBytes(pack);
    m_App.LogDrv(true, addr, port, bytes.data(), static_cast<int>(bytes.size()));
}

void CSendDrv::LogReceive(const in6_addr& addr, int port, const CPackDisp& pack)
{
    m_App.LogDrv(false, addr, port, pack.Data(), pack.Len() + 2);
}

int CSendDrv::Send(const u8* data, int length, const in6_addr& addr, int port)
{
    // The qualified name calls the base version directly, past any override in the socket class.
    return m_App.ReceivDrv()->CReceivDisp::Send(data, length, addr, port);
}

void CSendDrv::Disconnect(const in6_addr&, int)
{
    StopSendOnly();
}

void CSendDrv::HandlingData(CPackDisp& pack)
{
    CMesDisp m;
    pack.BegGet();
    while (pack.GetMes(m))
    {
        if (m.TypMes() == CMesDisp::mesCloseLink)
        {
            // The server closes the link; the messages after it are still taken.
            Stop();
            continue;
        }
        if (m.TypMes() != CMesDisp::mesMsg)
            continue;
        int subnet = 0;
        int count = 0;
        u8 bytes[255];
        if (!m.Parse_Msg(subnet, count, bytes, sizeof(bytes)))
            continue;
        CPult* pult = m_App.DispCfg()->FindPult(subnet);
        InpMesQueue* inbox = pult ? CDispCfg::Inbox(pult) : nullptr;
        if (inbox == nullptr)
            continue;
        // The packet is stored before the announcement, so that whoever is told finds it in the
        // inbox. Packets for a subnet the structure does not have are dropped above.
        inbox->Put(CPackMes(count, bytes, 255));
        m_App.MngPack(pult);
    }
}

// ---- CReceivDrv ------------------------------------------------------------------------------

CReceivDrv::CReceivDrv(CAppHost& app, BasePoolThread* pool) : CReceivDisp(pool, false), m_App(app)
{
    SetSink(&m_Sink);
}

CReceivDrv::~CReceivDrv()
{
    if (IsRunning())
        Stop();
}

CSendDisp* CReceivDrv::GetSendRemote(const in6_addr& addr, int port)
{
    CSendDrv* channel = m_App.SendDrv();
    if (!isEqIPv6(addr, channel->m_Addr) || port != channel->m_Port)
        return nullptr;
    return channel;
}
