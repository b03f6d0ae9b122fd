// Timer lists: many small timed procedures run one after the other on one thread.
//   BaseListTimers        - every procedure runs at every tick; the tick is given to Start.
//   BaseListTimersSecond  - ticks every second; each timer has a first delay and a period in ticks.
//   BaseListTimersMinute  - the same, ticking at every change of minute of the local clock.
// A procedure stays in its list while it returns true. Procedures run under the list lock
// and must not add or remove timers of their own list.
#pragma once

#include "base/BaseThread.h"

#include <list>
#include <mutex>
#include <string>

// A timer of a list that runs its procedure at every tick.
struct BaseProcTimer {
    std::string m_Name;
    BaseThread::ThreadProc m_Proc = nullptr;
    void* m_Arg = nullptr;
    int m_Duration = 0;  // milliseconds of the last run

    const std::string& Name() const { return m_Name; }
    // Runs the procedure, stores its duration and returns its verdict.
    bool Exec();
    // One tick of the list; false when the timer leaves the list.
    bool Tick() { return Exec(); }
};

// A timer with a first delay and a period, both in ticks.
struct BaseCountedProcTimer : BaseProcTimer {
    int m_Count = 0;       // ticks still to skip
    int m_FirstDelay = 0;  // ticks, as given to AddProcTimer
    int m_Period = 0;      // ticks

    // The name, "(", the first delay, ",", the period and ")".
    std::string Name() const;
    // Counts down and runs the procedure when due; a timer without a period leaves after
    // its run.
    bool Tick();
};

// What every timer list shares: the list and its lock, starting, stopping, the run of a
// tick and the listing. cls names the class in the texts of the lock.
template <class Timer>
class BaseListTimersOf : protected BaseTimer {
public:
    using ThreadProc = bool (*)(void*);
    using ProcTimer = Timer;

    ~BaseListTimersOf() override;

    void Stop();
    void Lock(const std::string& who);
    void Unlock();
    void PrintListProc() override;
    // One tick: runs every timer in turn and drops those that are done.
    static bool ListTimersProc(void* list);

    using BaseThread::Name;

protected:
    explicit BaseListTimersOf(const char* cls) : m_Cls(cls) {}
    // Empties the list and starts ticking every interval ms, the first tick after firstDelay.
    void StartList(const std::string& name, int firstDelay, int interval, bool trace);
    std::string Label(const char* op) const { return std::string(m_Cls) + "::" + op; }

    std::list<Timer> m_Timers;

private:
    const char* m_Cls;
    BaseTimedLock m_Lock{false};
    std::mutex m_OwnerMutex;  // the owner text is read by a waiter that does not hold the lock
    std::string m_LockOwner;
};

extern template class BaseListTimersOf<BaseProcTimer>;
extern template class BaseListTimersOf<BaseCountedProcTimer>;

class BaseListTimers : public BaseListTimersOf<BaseProcTimer> {
public:
    BaseListTimers() : BaseListTimersOf("BaseListTimers") {}

    void Start(const std::string& name, int firstDelay, int interval, bool trace);
    bool AddProcTimer(const std::string& name, ThreadProc proc, void* arg);
    bool DelProcTimer(ThreadProc proc, void* arg);
};

// The common code of the second and minute lists; only Start and the class name in the
// texts differ between them.
class BaseListTimersCounted : public BaseListTimersOf<BaseCountedProcTimer> {
public:
    void AddProcTimer(const std::string& name, ThreadProc proc, void* arg, int firstDelay,
                      int period);
    void DelProcTimer(ThreadProc proc, void* arg);

protected:
    explicit BaseListTimersCounted(const char* cls) : BaseListTimersOf(cls) {}
    // Empties the list and starts ticking every tickMs, the first tick after firstDelay.
    void StartTicks(const std::string& name, int firstDelay, int tickMs, bool trace);
};

class BaseListTimersSecond : public BaseListTimersCounted {
public:
    BaseListTimersSecond() : BaseListTimersCounted("BaseListTimersSecond") {}
    ~BaseListTimersSecond() override = default;
    // Ticks every 1000 ms, the first tick at once.
    void Start(const std::string& name, bool trace);
};

class BaseListTimersMinute : public BaseListTimersCounted {
public:
    BaseListTimersMinute() : BaseListTimersCounted("BaseListTimersMinute") {}
    ~BaseListTimersMinute() override = default;
    // Ticks every 60000 ms, the first tick at the next change of minute of the local clock.
    void Start(const std::string& name, bool trace);
};
