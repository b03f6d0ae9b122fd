/*
 * Plays the called phone in a SIP test call. Each session turns the messages of its link into
 * calls on the shared CCfgSipPeer, which records them and switches the voice stream on or off. One
 * streamer thread, started by Start and joined by Stop, sends the voice to m_Last. The records and
 * stream flags are guarded by m_Lock, and changes are announced through m_Cond, which wakes both
 * the streamer and WaitFor.
 */
#include "CfgSip.h"

#include "audio/VoicePayload.h"

#include <chrono>
#include <cstring>

namespace {

// Notification kinds of the test call.
constexpr int kTypCall = 14;
constexpr int kTypHangup = 16;
constexpr int kCodJoin = 1;


}  // namespace

// One peer of the SIP test port.
class CCfgSipSession : public CCfgLinkSession
{
public:
    CCfgSipSession(CCfgSipPeer* owner, BasePoolThread* pool, const in6_addr& addr, int port)
        : CCfgLinkSession(owner, pool, addr, port), m_Sip(owner)
    {
    }
    // Stops here rather than in a base destructor, while m_Sip and this class's HandlingData still
    // exist.
    ~CCfgSipSession() override
    {
        Stop();
        Window().Stop();
    }

    void HandlingData(CPackDisp& pack) override
    {
        CMesDisp m;
        pack.BegGet();
        // A message that does not parse leaves only the switch, so the rest of the packet is still
        // handled.
        while (pack.GetMes(m))
        {
            switch (m.TypMes())
            {
            case CMesDisp::mesNotif: {
                CCfgSipPeer::Notif n;
                int count = 0;
                u8 data[512];
                if (!m.Parse_Notif(n.typ, n.cod, count, data, sizeof(data)))
                {
                    m_Owner->Log("a notification that does not parse");
                    break;
                }
                n.data.assign(data, data + count);
                m_Sip->Took(n);
                // Every parsed notification is recorded first; a join then takes effect only with
                // exactly one data byte, the channel.
                if (n.typ == kTypCall && n.cod == kCodJoin && count == 1)
                    m_Sip->Joined(data[0]);
                else if (n.typ == kTypHangup)
                    m_Sip->Hangup();
                break;
            }
            case CMesDisp::mesVoice: {
                int canal = 0, kind = 0, count = 0, status = 0;
                u8 data[CVoicePayload::s_Len + 8];
                DBGUID guid;
                if (!m.Parse_VoiceExt(canal, kind, count, data, sizeof(data), status, guid))
                {
                    m_Owner->Log("a voice message that does not parse");
                    break;
                }
                // Voice of another length is passed over without a log line and is not counted.
                if (count == CVoicePayload::s_Len)
                    m_Sip->TookVoice(guid, data[CVoicePayload::s_Direct]);
                break;
            }
            case CMesDisp::mesCloseLink:
                m_Sip->TookClose();
                break;
            default:
                m_Owner->Log("an unexpected message " + std::to_string(m.TypMes()));
                break;
            }
        }
    }

private:
    // The same object as the base's owner, kept under its own type to reach the call handlers; not
    // owned.
    CCfgSipPeer* m_Sip;
};

DBGUID CCfgSipPeer::Conversation()
{
    DBGUID g;
    g = "5A1B2C3D00014000800000000000C0DE";
    return g;
}

CCfgSipPeer::CCfgSipPeer(BasePoolThread* pool) : CCfgLinkPeer(pool) {}

std::unique_ptr<CCfgLinkSession> CCfgSipPeer::MakeSession(const in6_addr& addr, int port)
{
    return std::make_unique<CCfgSipSession>(this, m_Pool, addr, port);
}

CCfgSipPeer::~CCfgSipPeer()
{
    Stop();
}

void CCfgSipPeer::Start()
{
    CCfgLinkPeer::Start();
    std::lock_guard lk(m_Lock);
    m_Stopping = false;
    if (!m_Streamer.joinable())
        m_Streamer = std::thread([this] { Stream(); });
}

// The flags change under the lock so the streamer cannot miss the wake-up, and the lock is
// released before the join because the streamer needs it to finish. The link stops last, since the
// streamer sends through it. A repeated call finds no thread to join.
void CCfgSipPeer::Stop()
{
    {
        std::lock_guard lk(m_Lock);
        m_Stopping = true;
        m_Streaming = false;
    }
    m_Cond.notify_all();
    if (m_Streamer.joinable())
        m_Streamer.join();
    CCfgLinkPeer::Stop();
}

void CCfgSipPeer::Took(const Notif& n)
{
    Log("notification " + std::to_string(n.typ) + "/" + std::to_string(n.cod));
    {
        std::lock_guard lk(m_Lock);
        m_Notifs.push_back(n);
    }
    m_Cond.notify_all();
}

void CCfgSipPeer::TookVoice(const DBGUID& guid, int direct)
{
    {
        std::lock_guard lk(m_Lock);
        m_VoiceGuids.push_back(guid);
        m_LastDirect = direct;
    }
    m_Cond.notify_all();
}

void CCfgSipPeer::TookClose()
{
    Log("the configurator closed the link");
    {
        std::lock_guard lk(m_Lock);
        m_Closed = true;
        m_Streaming = false;
    }
    m_Cond.notify_all();
}

void CCfgSipPeer::Joined(int canal)
{
    {
        std::lock_guard lk(m_Lock);
        m_Canal = canal;
    }
    // The phone rings, then answers; its voice follows.
    SendNotif(kTypCall, 2, canal);
    SendNotif(kTypCall, 3, canal);
    {
        // Set after both notifications, so a stream started here sends no voice before the
        // answered one.
        std::lock_guard lk(m_Lock);
        m_Streaming = true;
        m_Frame = 0;  // every call hears the chime from its start
    }
    m_Cond.notify_all();
}

void CCfgSipPeer::Hangup()
{
    {
        std::lock_guard lk(m_Lock);
        m_Streaming = false;
    }
    m_Cond.notify_all();
}

void CCfgSipPeer::Stream()
{
    std::unique_lock lk(m_Lock);
    while (!m_Stopping)
    {
        m_Cond.wait(lk, [&] { return m_Stopping || m_Streaming; });
        while (m_Streaming && !m_Stopping)
        {
            const int max = m_MaxVoices;
            if (max > 0 && m_VoicesSent >= max)
            {
                m_Streaming = false;
                break;
            }
            unsigned char payload[CVoicePayload::s_Len] = {};
            for (int i = 0; i < CVoicePayload::s_Slots; ++i)
            {
                // The frame number runs on across messages: with four slots the first message
                // takes 0 to 3 and the second 4 to 7, wrapping at s_VizovFrames.
                const int f = (m_Frame++) % CVoicePayload::s_VizovFrames;
                std::memcpy(payload + i * CVoicePayload::s_SlotBytes,
                            CVoicePayload::s_Vizov + f * CVoicePayload::s_SlotBytes, CVoicePayload::s_SlotBytes);
            }
            // The index is CVoicePayload's s_Direct, 96, just past four 24-byte frames; the value
            // is this class's s_Direct, 80.
            payload[CVoicePayload::s_Direct] = s_Direct;
            CMesDisp voice;
            // The lock is held from the check of m_Streaming through the send, so no voice goes
            // out once Hangup has returned, until another join.
            if (voice.Create_VoiceExt(m_Canal, 0, CVoicePayload::s_Len, payload, 0, Conversation()) &&
                m_Last != nullptr && m_Last->IsStarted())
            {
                m_Last->SendMes(voice);
                ++m_VoicesSent;
            }
            m_Cond.notify_all();
            // Four frames of 30 ms make 120 ms. Other notifications on m_Cond do not shorten the
            // pause; a hang-up or stop does.
            m_Cond.wait_for(lk, std::chrono::milliseconds(120), [&] { return m_Stopping || !m_Streaming; });
        }
    }
}

// The channel travels as one byte, so 259 would arrive as 3.
bool CCfgSipPeer::SendNotif(int typ, int cod, int canal)
{
    CMesDisp m;
    const unsigned char data = static_cast<unsigned char>(canal);
    if (!m.Create_Notif(typ, cod, 1, &data))
        return false;
    return SendMessages({m});
}

bool CCfgSipPeer::SendClose()
{
    // Ends the stream first, so that no voice follows the close.
    Hangup();
    return CCfgLinkPeer::SendClose();
}

std::vector<CCfgSipPeer::Notif> CCfgSipPeer::Notifs()
{
    std::lock_guard lk(m_Lock);
    return m_Notifs;
}

int CCfgSipPeer::VoicesReceived()
{
    std::lock_guard lk(m_Lock);
    return static_cast<int>(m_VoiceGuids.size());
}

std::vector<DBGUID> CCfgSipPeer::VoiceGuids()
{
    std::lock_guard lk(m_Lock);
    return m_VoiceGuids;
}

int CCfgSipPeer::LastDirect()
{
    std::lock_guard lk(m_Lock);
    return m_LastDirect;
}

bool CCfgSipPeer::Closed()
{
    std::lock_guard lk(m_Lock);
    return m_Closed;
}

bool CCfgSipPeer::WaitFor(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        // Runs without m_Lock held, so the condition may call the accessors that take it. A change
        // notified before the wait begins is noticed within about 20 ms, and the last check below
        // means even a zero time-out tests once.
        if (done())
            return true;
        std::unique_lock lk(m_Lock);
        m_Cond.wait_for(lk, std::chrono::milliseconds(20));
    }
    return done();
}
