#pragma once
// The lift unit as the dispatcher monitor polls it over the local bus (through a relay, or
// carried in V7 packets), on top of the service tools' bus model:
//  - the status (58/10) and floor (58/5) replies, and the periodic pushes of both while
//    the monitor holds a subscription to them (service message 2 with a duration; a
//    duration of 0 ends it);
//  - the service key or the control station's message (58/6, one scripted reply per
//    request, the last one repeated), the unit value (58/9);
//  - output switching (58/7 on, 58/8 off, with their data characters recorded), answered
//    with the unit's state bytes;
//  - the device-state message (57) counted; the slot request (56) answered by the slot's
//    reply (type 24) saying whether the slot takes subscriptions;
//  - state messages (type 25) the unit sends on its own.
// Every request is counted by its code.

#include "UnitBusModel.h"

#include <chrono>
#include <map>

class CMonitorBusModel : public CUnitBusModel
{
public:
    struct Subscription
    {
        int ask = 0;
        int durationCode = 0;  // the message's duration field: 20-second steps, 0 ends it
        std::vector<unsigned char> data;
        bool operator==(const Subscription&) const = default;
    };
    struct Output
    {
        int ask = 0;  // 7 on, 8 off
        std::vector<unsigned char> data;
        bool operator==(const Output&) const = default;
    };

    explicit CMonitorBusModel(const CUnitBusOptions& options = {});

    void Answer(const CMes& request, std::vector<CMes>& out) override;
    void Tick(std::vector<CMes>& out) override;

    // The floor reply: cabin position and floor count in half floors; none: not answered.
    void SetFloor(int halfPos, int halfCount);
    // The replies to request 6, in turn (the last one repeats): their characters after
    // the request characters.
    void SetKeyReplies(const std::vector<std::vector<unsigned char>>& replies);
    void SetUnitValue(int value);
    // The unit's state bits (0 to 40; 41 and 42 in the information bytes), sent as a state
    // message at the next tick and used in the replies to 7 and 8.
    void PushState(const std::vector<int>& bits);

    int Asks(int code);
    int DevStates();
    int SlotRequests();
    std::vector<Subscription> Subscriptions();
    std::vector<Output> Outputs();

private:
    std::vector<unsigned char> StateChars() const;
    void FloorReply(const CMes& req, int dev, std::vector<CMes>& out) const;

    std::mutex m_Lock;
    int m_FloorPos = -1, m_FloorCount = 0;
    std::vector<std::vector<unsigned char>> m_KeyReplies;
    size_t m_KeyNext = 0;
    int m_UnitValue = 0;
    std::vector<int> m_Bits;
    bool m_StatePending = false;
    CMes m_LastRequest;
    bool m_HaveRequest = false;
    // Period of the subscription pushes.
    static constexpr std::chrono::milliseconds s_PushPeriod{200};
    std::chrono::steady_clock::time_point m_NextPush{};
    std::map<int, int> m_Asks;
    int m_DevStates = 0, m_SlotRequests = 0;
    std::vector<Subscription> m_Subscriptions;
    std::map<int, CMes> m_Active;  // by request code: the subscription message (for its addresses)
    std::vector<Output> m_Outputs;
};
