// The link of one monitored lift to its unit: V7 straight to the unit (the lift's Ident
// above 0) or through the starter's Disp relay. The service tools' unit link carries it,
// with its peer checks; news from its threads reach the window thread through `post`.
#pragma once

#include "LaunchParams.h"
#include "LiftState.h"

#include "link/PellmarPult.h"
#include "link/ToolLink.h"

#include <chrono>
#include <functional>
#include <memory>

// When the lift's polls are due. Subscriptions last 240 s on the unit, renewed every 60 s;
// the device information is asked for with each renewal until it arrives.
class CLiftPoll
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds SubscribeEvery{60};
    static constexpr std::chrono::seconds AskEvery{15};

    // True when a poll is due at `now`; the next one is then planned.
    bool Due(Clock::time_point now, bool subscribed);
    // The next poll at once (the link came back, the unit's capabilities became known).
    void Wake() { m_Next = {}; }

private:
    Clock::time_point m_Next{};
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

    // Opens the link; false with the reason logged (and shown) when it cannot.
    bool Connect();
    void Disconnect();
    CToolLink& Link() { return *m_Link; }
    bool IsV7() const { return m_Link->m_Opt.IsV7(); }

    // The polls due now. A V7 unit that offers reports gets the subscription to them
    // (sub-messages 0 to 4); any other unit the bus requests of the state's plan (status,
    // floor, device parameters), over V7 or through the relay; a V7 unit whose
    // capabilities are unknown also the device-information request.
    void Poll(CLiftState& state, CLiftPoll::Clock::time_point now);
    void WakePoll() { m_Poll.Wake(); }
    // Asks a V7 unit to open intercom point `point` (1, the cabin, becomes 254; 0 the
    // machine room, 253 the pit, others a terminal) and returns the point used; a relay
    // lift opens the point with its voice.
    int OnGgs(int point, bool supportsOpen);
    void OffGgs(int point, bool supportsOpen);
    static CPackV7 GgsPacket(const CIdentV7& own, int node, int point, bool on);
    // Sends bus request `ask` to the unit (priority 8, no data); false when it cannot.
    bool Ask(int ask) { return MngAsk(ask, 0, nullptr); }
    // Switches outputs of the unit: bus request 7 (on) or 8 (off) with `count` data bytes;
    // false when it cannot be sent.
    bool MngOutput(bool on, int count, const unsigned char* bytes);
    // Sends the cabin to `floor` (V7 units only).
    bool MoveToFloor(int floor);

    // The V7 packets the lift sends.
    static CPackV7 SubscriptionPacket(const CIdentV7& own);
    static CPackV7 DeviceInfoPacket();
    static CPackV7 MoveToFloorPacket(int floor);

    void PostExistsPack() override { m_Post(newsBus); }
    void PostMngPack() override { m_Post(newsV7); }
    void PostNoLink() override { m_Post(newsNoLink); }
    void PostCloseFrame() override { m_Post(newsClose); }
    bool FrameExists() override { return true; }

private:
    bool MngAsk(int ask, int count, const unsigned char* bytes);

    std::function<void(News)> m_Post;
    std::unique_ptr<CToolLink> m_Link;
    std::unique_ptr<CPellmarPult> m_Pult;  // the lift's bus tree; its packets leave over the link
    CLiftPoll m_Poll;
    bool m_Connected = false;
};
