// The link of one monitored lift to its unit: V7 straight to the unit (the lift's Ident
// above 0) or through the starter's Disp relay. The service tools' unit link carries it,
// with its peer checks; news from its threads reach the window thread through `post`.
#pragma once

#include "LaunchParams.h"
#include "LiftState.h"

#include "link/PellmarPult.h"
#include "link/ToolLink.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

// When the lift's next poll is due (the cycle time comes from the lift's state).
class CLiftPoll
{
public:
    using Clock = std::chrono::steady_clock;

    bool Due(Clock::time_point now) const { return now >= m_Next; }
    // A poll was made at `now`; the next one follows after `cycle`.
    void Polled(Clock::time_point now, std::chrono::seconds cycle) { m_Next = now + cycle; }
    // The next poll at once (the unit's capabilities became known).
    void Wake() { m_Next = {}; }

private:
    Clock::time_point m_Next{};
};

// The unit's bus messages waiting to be handled. After a status handled while the lift is
// not subscribed, the next message waits up to two seconds, so that an unsubscribed unit's
// burst of replies is taken at the poll's pace; a wake (the lift paused, its poll woken)
// ends the wait at once. Nothing blocks meanwhile: the messages stay here.
class CMesHold
{
public:
    using Clock = CLiftPoll::Clock;
    static constexpr std::chrono::seconds Wait{2};

    void Put(const CMes& mes) { m_Mes.push_back(mes); }
    // Handles the waiting messages in order until one calls for the wait; what they changed.
    CLiftState::Changes Take(CLiftState& state, Clock::time_point now);
    // A message may be handled at `now`.
    bool Due(Clock::time_point now) const { return !m_Mes.empty() && now >= m_Until; }
    void Wake() { m_Until = {}; }
    size_t Size() const { return m_Mes.size(); }

private:
    std::deque<CMes> m_Mes;
    Clock::time_point m_Until{};
};

class CLiftLink : public CToolLinkHost
{
public:
    enum News
    {
        newsBus,
        newsV7,
        newsNoLink,
        newsClose,
    };

    CLiftLink(CBadLog& bad, const std::string& pathLogs, const KordaleParams& params, std::function<void(News)> post);
    ~CLiftLink() override;

    // Opens the link; false with the reason logged (and shown) when it cannot. A V7 lift
    // reached through the cloud service has its host resolved first.
    bool Connect();
    void Disconnect();
    // Pauses the lift (its subscriptions cancelled), then closes the link; what is queued
    // gets until `flushUntil` to leave, one second by default.
    void Stop(const CLiftState& state);
    void Stop(const CLiftState& state, CLiftPoll::Clock::time_point flushUntil);
    // Pause and resume (the lift table does both around every change of its lifts). A
    // paused lift neither polls nor handles the unit's bus messages (they wait); pausing
    // cancels its bus subscriptions with the same duration-0 messages as its end, and the
    // first poll after resuming, made at once, places them again.
    void Pause(const CLiftState& state);
    void Start();
    bool Running() const { return m_Running; }
    CToolLink& Link() { return *m_Link; }
    bool IsV7() const { return m_Link->m_Opt.IsV7(); }

    // The poll due now. A V7 unit that offers reports gets the subscription to them
    // (sub-messages 0 to 4, and the device-information request while its parameters are
    // wanted); any other unit the bus messages of the state's plan, over V7 or through the
    // relay. The subscription goes again at once when the unit did not take a packet
    // through all its sends (once per such packet, while the unit is not lost).
    void Poll(CLiftState& state, CLiftPoll::Clock::time_point now);
    // Sends the poll messages of a plan; false when the bus messages could not be queued.
    bool Send(const std::vector<CPollItem>& plan);

    // What the link's news brought (window thread).
    struct Taken
    {
        CLiftState::Changes changes;
        bool gone = false;  // the unit or the server closed the link
        bool busy = false;  // the unit refused the link: all its links are busy
        std::vector<DBString> bad;  // unreadable sub-messages, each with its bytes
    };
    // Takes the unit's bus messages from the relay (state, replies, the slot's reply)
    // into the state and sends the requests they call for.
    Taken TakeBus(CLiftState& state, CLiftPoll::Clock::time_point now = CLiftPoll::Clock::now());
    // Takes the unit's V7 packets: reports, device information, carried bus messages,
    // voice (to `voice`), the end or refusal of the link; sends the requests they call for.
    Taken TakeV7(CLiftState& state, const std::function<void(const unsigned char*, int)>& voice,
                 CLiftPoll::Clock::time_point now = CLiftPoll::Clock::now());
    // The bus messages whose wait is over (the poll timer looks every 200 ms).
    bool HeldDue(CLiftPoll::Clock::time_point now) const { return m_Running && m_Held.Due(now); }
    Taken TakeHeld(CLiftState& state, CLiftPoll::Clock::time_point now);
    size_t Held() const { return m_Held.Size(); }
    // Ends the waits: the next poll is made at once and waiting messages are handled.
    void WakePoll()
    {
        m_Poll.Wake();
        m_Held.Wake();
    }
    // Asks a V7 unit to open intercom point `point` (1, the cabin, becomes 254; 0 the
    // machine room, 253 the pit, others a terminal) and returns the point used; a relay
    // lift opens the point with its voice.
    int OnGgs(int point, bool supportsOpen);
    void OffGgs(int point, bool supportsOpen);
    static CPackV7 GgsPacket(const CIdentV7& own, int node, int point, bool on);
    // Sends bus request `ask` to the unit (no data); false when it cannot.
    bool Ask(int ask, int prior = 8) { return MngAsk(ask, 0, nullptr, prior); }
    // Switches outputs of the unit: bus request 7 (on) or 8 (off) with `count` data bytes;
    // false when it cannot be sent.
    bool MngOutput(bool on, int count, const unsigned char* bytes);
    // Sends the cabin to `floor` (V7 units only).
    bool MoveToFloor(int floor);

    // Reads every installation key the link of `params` needs (the relay key's mask; for a
    // unit reached over V7 the coder's table and initial byte, the phrase key when the key
    // is a phrase, the cloud's keys and chain through the cloud service). Throws ErrorXML
    // naming the file and the value when one is missing or broken.
    static void CheckKeys(const KordaleParams& params);

    // The address of the cloud service's host for `port` (IPv4 mapped into IPv6); throws
    // ErrorXML "host - reason" when it cannot be resolved. `log` gets a line when the
    // host has no usable address (the null address is returned then).
    static in6_addr ResolveCloud(const std::string& host, int port, const std::function<void(const DBString&)>& log);

    // The V7 packets the lift sends.
    static CPackV7 SubscriptionPacket(const CIdentV7& own);
    static CPackV7 DeviceInfoPacket();
    static CPackV7 MoveToFloorPacket(int floor);

    // The link's threads post each kind of news once until the window thread takes it:
    // however fast the unit's packets come, the window thread is called once for all
    // that wait in the link's queues.
    void PostExistsPack() override { Post(newsBus); }
    void PostMngPack() override { Post(newsV7); }
    void PostNoLink() override { Post(newsNoLink); }
    void PostCloseFrame() override { Post(newsClose); }
    bool FrameExists() override { return true; }
    // The window thread takes the news: the next one of its kind is posted again.
    // TakeBus and TakeV7 do it for theirs.
    void NewsTaken(News news) { m_Waiting.fetch_and(~(1u << news)); }

private:
    void Post(News news)
    {
        if ((m_Waiting.fetch_or(1u << news) & (1u << news)) == 0)
            m_Post(news);
    }

    bool MngAsk(int ask, int count, const unsigned char* bytes, int prior);
    // The cloud service's address for the V7 sender; throws ErrorXML when the host
    // cannot be resolved.
    void PrepareCloud(const KordaleParams& p);

    std::function<void(News)> m_Post;
    std::atomic<unsigned> m_Waiting{0};
    std::unique_ptr<CToolLink> m_Link;
    std::unique_ptr<CPellmarPult> m_Pult;  // the lift's bus tree; its packets leave over the link
    CLiftPoll m_Poll;
    CMesHold m_Held;
    KordaleParams m_Params;
    bool m_Connected = false;
    bool m_Running = false;
    int m_FailuresSeen = 0;  // the send window's failures at the last poll
};
