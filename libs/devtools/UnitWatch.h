// Whether a linked device is still there (a keypad's unit, the adapter configurator's
// adapter, a node tool's node). Such a device speaks only when asked or when something
// changes, so silence alone proves nothing until an ask went unanswered: after `probeMs`
// without a word the watch asks (a keypad its subscription, which the unit answers with its
// display), and after `lostMs` the device is lost. A lost device is asked again every
// `lostMs` (the ask stands in for the regular renewal meanwhile, so a silent peer is not
// piled up with requests it never takes); its first word again brings it back.
#pragma once

#include <chrono>

class CUnitWatch
{
public:
    using Clock = std::chrono::steady_clock;

    enum typStep
    {
        stepNone,
        stepProbe,  // send a subscription: the device answers it with its display
        stepLost,   // the device has just been lost (ask it again as well)
    };

    CUnitWatch(int probeMs, int lostMs) : m_Probe(probeMs), m_Lost(lostMs) {}

    // The device was heard (the start answer included). True when it was lost until now.
    bool Heard(Clock::time_point now);
    // One look at the clock while the keypad is linked.
    typStep Tick(Clock::time_point now);
    // The link itself reports the device lost (a V7 link that gave its packets up). True
    // when it was not lost yet.
    bool Lose(Clock::time_point now);

    bool IsLost() const { return m_IsLost; }

private:
    std::chrono::milliseconds m_Probe, m_Lost;
    Clock::time_point m_Heard{};
    Clock::time_point m_Asked{};  // the last ask of the watch's own
    bool m_Started = false;
    bool m_IsLost = false;
};
