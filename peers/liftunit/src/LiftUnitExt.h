#pragma once
// Further behaviour of the stand-in lift unit, plugged into CLiftUnit::SetExt: a packet
// addressed to the unit's node is offered to the extension before the unit's own rules;
// what the extension answers leaves as the unit's own packets (numbered, repeated until
// acknowledged), from the device of the unit that each answer's source names.

#include "UnitBusModel.h"

#include "v7/PackV7.h"

#include <memory>
#include <mutex>
#include <vector>

class CLiftUnitExt
{
public:
    virtual ~CLiftUnitExt() = default;
    // True when the packet was taken; its answers go into `out`.
    virtual bool Handle(const CPackV7& in, std::vector<CPackV7>& out) = 0;
    // About every 50 ms: packets the unit sends on its own.
    virtual void Tick(std::vector<CPackV7>& out) = 0;
};

// The unit's local-bus model over V7: bus messages carried one per data packet (type 1),
// the device information ask (type 3, ask 0) and the battery test ask (type 3, ask 23).
class CUnitBusExt : public CLiftUnitExt
{
public:
    struct Info
    {
        int type = 14;
        int version = 5;
        int firmware[3] = {2, 4, 17};
        bool battery = true;        // capability bit 5
        bool subscriptions = false; // capability bit 6
    };

    // Capability bits of byte 15 of the device information.
    static constexpr int s_CapBattery = 0x20;
    static constexpr int s_CapSubscriptions = 0x40;

    explicit CUnitBusExt(std::shared_ptr<CUnitBusModel> model);

    bool Handle(const CPackV7& in, std::vector<CPackV7>& out) override;
    void Tick(std::vector<CPackV7>& out) override;

    void SetInfo(const Info& info);
    // Off: the device information ask is left to the unit's memory side, which identifies
    // the unit of the extended line to the configurator and the memory tools as well.
    void SetInfoAnswered(bool on);
    int InfoAsks();
    CUnitBusModel& Model() { return *m_Model; }

    // The payload of the device information answer.
    static std::vector<unsigned char> InfoPayload(const Info& info);
    // The payload of the battery answer.
    static std::vector<unsigned char> BatteryPayload(const CUnitBusModel::Battery& b);

private:
    std::shared_ptr<CUnitBusModel> m_Model;
    std::mutex m_Mutex;
    Info m_Info;
    bool m_InfoAnswered = true;
    int m_InfoAsks = 0;
};
