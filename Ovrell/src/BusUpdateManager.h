// Reprograms a group of devices of one kind, at most maxParallel at a time, on the firmware
// manager's pool. Each device is handled by one pool task: for every processor with a
// newer firmware file it waits for the device's Who answer (bus devices and V7 nodes),
// runs the programmer, reports the run's line and sets the device's state; then it waits
// for the device to come back. Every device is reported once as handled, whatever
// happened to it, so a run always comes to its end. A run that is stopped (its window was
// closed) starts no programmer any more: the devices whose programmers are running finish,
// every other device is reported as left undone.
#pragma once

#include "OvrellModel.h"
#include "RunControl.h"
#include "ThreadPool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CDev;
class CSlot;

// The update of one device. `infoLock` guards the identification records that the window
// thread rewrites when answers arrive; the processors are read under it. Once `run` is
// stopped no further programmer is started for the device (a processor left is reported as
// left undone) and its waits for an answer end at once: one awaited before a run leaves the
// device undone, one after its runs leaves it as not identified again. A programmer already
// running finishes; `run` counts it as writing while it runs.
void UpgradeDevice(const std::shared_ptr<BaseDevice>& node, const std::function<void(const std::string&)>& report,
                   std::recursive_mutex* infoLock, RunControl* run = nullptr);
void UpgradeDevice(CDev* dev, const std::function<void(const std::string&)>& report, std::recursive_mutex* infoLock,
                   RunControl* run = nullptr);
void UpgradeDevice(CSlot* slot, const std::function<void(const std::string&)>& report,
                   std::recursive_mutex* infoLock, RunControl* run = nullptr);

// The log line of a device that a stopped run left undone.
std::string LeftUndoneLine(const std::shared_ptr<BaseDevice>& node);
std::string LeftUndoneLine(const CDev* dev);
std::string LeftUndoneLine(const CSlot* slot);

// What a device's runs come to once it has been identified again (or not): `runs` holds
// (processor, exit code) in run order; each processor's `file` in `info` is the newer image
// the index still has for what the device now runs. A warning (3) counts as done only when
// the device answered and runs the image; a success (1) that the answer does not bear out is
// a failure too; the first failure stands.
void SettleRuns(StateCell& state, const DeviceInfo& info, const std::vector<std::pair<int, int>>& runs,
                bool identified);

template <class T> class BusUpdateManager
{
public:
    BusUpdateManager(ThreadPool& pool, unsigned long limit, std::function<void(T)> updated,
                     std::function<void(const std::string&)> report, std::recursive_mutex* infoLock = nullptr,
                     RunControl* run = nullptr)
        : maxParallel(limit == 0 ? 1 : limit), threadPool(pool), onError(std::move(report)),
          onUpdated(std::move(updated)), m_InfoLock(infoLock), m_Run(run)
    {
    }
    BusUpdateManager(const BusUpdateManager&) = delete;
    BusUpdateManager& operator=(const BusUpdateManager&) = delete;

    void AddTask(T device)
    {
        std::lock_guard lk(mutex);
        if (Stopped()) {
            Report(LeftUndoneLine(device));
        } else if (inFlight < maxParallel) {
            ++inFlight;
            LaunchTask(std::move(device));
        } else {
            pending.push_back(std::move(device));
        }
    }

    void WaitAll()
    {
        std::unique_lock lk(mutex);
        idle.wait(lk, [this] { return inFlight == 0 && pending.empty(); });
    }

private:
    // Called with `mutex` held (lock order: this manager, then the pool).
    void LaunchTask(T device)
    {
        try {
            threadPool.PushTask([this, device] {
                // Whatever escapes the update (an exception of a callback included) is
                // reported, and the place of the device is always given back: a place kept
                // for ever would stop the whole run.
                try {
                    UpgradeDevice(device, onError, m_InfoLock, m_Run);
                } catch (const std::exception& e) {
                    Report(std::string("Update failed: ") + e.what());
                } catch (...) {
                    Report("Update failed");
                }
                try {
                    if (onUpdated)
                        onUpdated(device);
                } catch (...) {
                }
                OnTaskComplete();
            });
        } catch (const std::exception& e) {
            // The pool no longer takes tasks: the device is given up, its place freed.
            --inFlight;
            Report(std::string("Update not started: ") + e.what());
            if (inFlight == 0 && pending.empty())
                idle.notify_all();
        }
    }

    void OnTaskComplete()
    {
        std::lock_guard lk(mutex);
        --inFlight;
        // A stopped run starts none of the devices still waiting for their turn.
        while (Stopped() && !pending.empty()) {
            Report(LeftUndoneLine(pending.front()));
            pending.pop_front();
        }
        if (!pending.empty()) {
            T next = std::move(pending.front());
            pending.pop_front();
            ++inFlight;
            LaunchTask(std::move(next));
        } else if (inFlight == 0) {
            idle.notify_all();
        }
    }

    bool Stopped() const { return m_Run != nullptr && m_Run->Stopped(); }

    void Report(const std::string& text)
    {
        try {
            if (onError)
                onError(text);
        } catch (...) {
        }
    }

    unsigned long maxParallel;
    unsigned long inFlight = 0;
    std::deque<T> pending;
    std::mutex mutex;
    std::condition_variable idle;
    ThreadPool& threadPool;
    std::function<void(const std::string&)> onError;
    std::function<void(T)> onUpdated;
    std::recursive_mutex* m_InfoLock;
    RunControl* m_Run;
};
