// The loader's authority on firmware: the index and where it came from, the firmware state
// of every device against the index, and the update runs, group by group.
#pragma once

#include "FirmwareIndex.h"
#include "OvrellModel.h"
#include "RunControl.h"
#include "ThreadPool.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDev;
class CSlot;

class FirmwareManager
{
public:
    using V7Map = std::map<int, std::vector<std::shared_ptr<BaseDevice>>>;
    using V5Map = std::map<std::string, std::vector<CDev*>>;
    using SlotMap = std::map<std::string, std::vector<CSlot*>>;

    // Every group of V7 nodes (one unit's) runs at most this many programmers at once.
    static constexpr unsigned long s_V7Parallel = 3;

    FirmwareManager();
    ~FirmwareManager();
    FirmwareManager(const FirmwareManager&) = delete;
    FirmwareManager& operator=(const FirmwareManager&) = delete;

    // Unpacks and indexes the archive; false when it is missing or cannot be unpacked.
    bool AddFirmwaresFromArchive(const std::string& archive, const std::string& dir);
    // Indexes the folder; false when it does not exist.
    bool AddFirmwaresFromDirectory(const std::string& dir);

    // The device's state against the index; each processor's file is the firmware that
    // would update it (empty when there is none).
    void UpdateDeviceState(StateCell& state, DeviceInfo& info) const;

    // Stops the run under way and every later one: no programmer is started any more, those
    // running finish their devices (a device cut off in the middle of a write is left
    // without a working firmware), and each device not reached is logged as left undone.
    // Every wait of the run for a device's answer ends at once.
    void Stop() { m_Run.stop.request_stop(); }
    bool Stopped() const { return m_Run.Stopped(); }
    // The programmers of the run writing a device now.
    int Writing() const { return m_Run.writing; }

    void Upgrade(V7Map map);
    void UpgradeV5(V5Map map);
    void UpgradeSlot(SlotMap map);

    void ReportComplete();
    void ReportDeviceV5Updated(CDev* dev);
    void ReportSlotUpdated(CSlot* slot);
    void ReportDeviceV7Updated(const std::shared_ptr<BaseDevice>& dev);
    void ReportError(const std::string& text);

    std::size_t Count() const;
    // Guards the index and the identification records of the devices (the window thread
    // writes them, the update workers read them).
    std::recursive_mutex& InfoLock() const { return m_Lock; }

    std::function<void()> onComplete;
    std::function<void(CDev*)> onDeviceV5Updated;
    std::function<void(CSlot*)> onSlotUpdated;
    std::function<void(const std::shared_ptr<BaseDevice>&)> onDeviceV7Updated;
    std::function<void(const std::string&)> onError;

private:
    FirmwareContainer firmwares;
    ThreadPool threadPool;
    mutable std::recursive_mutex m_Lock;
    RunControl m_Run;
};
