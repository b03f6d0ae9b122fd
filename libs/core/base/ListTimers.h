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

class BaseListTimers : private BaseTimer {
public:
    using ThreadProc = bool (*)(void*);

    struct ProcTimer {
        std::string m_Name;
        ThreadProc m_Proc = nullptr;
        void* m_Arg = nullptr;
        int m_Duration = 0;  // milliseconds of the last run

        const std::string& Name() const { return m_Name; }
        // Runs the procedure, stores its duration and returns its verdict.
        bool Exec();
    };

    BaseListTimers() = default;
    ~BaseListTimers() override;

    void Start(const std::string& name, int firstDelay, int interval, bool trace);
    void Stop();
    bool AddProcTimer(const std::string& name, ThreadProc proc, void* arg);
    bool DelProcTimer(ThreadProc proc, void* arg);
    void Lock(const std::string& who);
    void Unlock();
    void PrintListProc() override;
    static bool ListTimersProc(void* list);

    using BaseThread::Name;

private:
    std::list<ProcTimer> m_Timers;
    BaseTimedLock m_Lock{false};
    std::mutex m_OwnerMutex;  // the owner text is read by a waiter that does not hold the lock
    std::string m_LockOwner;
};

// The common code of the second and minute lists; only Start and the class name in the
// texts differ between them.
class BaseListTimersCounted : private BaseTimer {
public:
    using ThreadProc = bool (*)(void*);

    struct ProcTimer {
        std::string m_Name;
        ThreadProc m_Proc = nullptr;
        void* m_Arg = nullptr;
        int m_Count = 0;       // ticks still to skip
        int m_FirstDelay = 0;  // ticks, as given to AddProcTimer
        int m_Period = 0;      // ticks
        int m_Duration = 0;    // milliseconds of the last run

        // The name, "(", the first delay, ",", the period and ")".
        std::string Name() const;
        // Runs the procedure, stores its duration and returns its verdict.
        bool Exec();
    };

    ~BaseListTimersCounted() override;

    void Stop();
    void AddProcTimer(const std::string& name, ThreadProc proc, void* arg, int firstDelay,
                      int period);
    void DelProcTimer(ThreadProc proc, void* arg);
    void Lock(const std::string& who);
    void Unlock();
    void PrintListProc() override;
    static bool ListTimersProc(void* list);

    using BaseThread::Name;

protected:
    explicit BaseListTimersCounted(const char* cls) : m_Cls(cls) {}
    // Empties the list and starts ticking every tickMs, the first tick after firstDelay.
    void StartTicks(const std::string& name, int firstDelay, int tickMs, bool trace);

private:
    std::string Label(const char* op) const { return std::string(m_Cls) + "::" + op; }

    const char* m_Cls;
    std::list<ProcTimer> m_Timers;
    BaseTimedLock m_Lock{false};
    std::mutex m_OwnerMutex;
    std::string m_LockOwner;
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
