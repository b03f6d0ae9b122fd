/*
 * Keeps lists of callbacks and runs each list on its own thread. Every pass of that thread takes
 * the list's timed lock, ticks the entries in order and erases those whose tick returns false.
 * Adding, deleting, printing, starting and stopping take the same lock, so they wait while a
 * callback runs. The plain list calls its entries on every pass, while the second and minute lists
 * count passes down to each entry's next run.
 */
#include "base/ListTimers.h"

#include <chrono>
#include <ctime>

namespace {

// Runs proc(arg) and stores how long it took, in whole milliseconds.
bool RunTimed(bool (*proc)(void*), void* arg, int& duration)
{
    auto& clock = BaseThreadClock::Get();
    auto start = clock.Now();
    bool result = proc(arg);
    // The cast truncates: a run of 1.9 ms is stored as 1.
    duration = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start).count());
    return result;
}

// Timed lock of a list with the watchdog of the lock; log is the list's output.
template <class Log>
void LockList(BaseTimedLock& lock, std::mutex& ownerMutex, std::string& owner,
              const std::string& who, Log log)
{
    // The wait is bounded so that a stuck callback shows up as a logged abort and not as a silent
    // hang. The owner text has a mutex of its own because the waiter reads it without holding the
    // list's lock. Unlock does not clear it, so it names the last one to take the lock.
    if (!lock.TryLockFor(std::chrono::milliseconds(BaseThread::s_WatchdogMs))) {
        std::string text = who;
        {
            std::lock_guard lk(ownerMutex);
            if (!owner.empty())
                text += " act:" + owner;
        }
        text += " - lock during " + std::to_string(BaseThread::WatchdogSeconds()) + " sec";
        log(text);
        BaseThreadAbort(text);
    }
    std::lock_guard lk(ownerMutex);
    owner = who;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Timers

bool BaseProcTimer::Exec()
{
    return RunTimed(m_Proc, m_Arg, m_Duration);
}

std::string BaseCountedProcTimer::Name() const
{
    return m_Name + "(" + std::to_string(m_FirstDelay) + "," + std::to_string(m_Period) + ")";
}

// Counts down and runs on the pass that finds the count at 0. With a first delay of 2 and a period
// of 3, passes 1 and 2 only count, pass 3 runs and leaves 3 - 1 = 2, and the next run is on pass
// 6. A period of 0 or less makes a single run: the verdict is forced to false and the entry is
// erased.
bool BaseCountedProcTimer::Tick()
{
    if (m_Count > 0) {
        --m_Count;
        return true;
    }
    m_Count = m_Period;
    bool verdict = Exec();
    if (m_Period <= 0)
        verdict = false;
    --m_Count;
    return verdict;
}

// ---------------------------------------------------------------------------------------
// What every list shares

template <class Timer>
BaseListTimersOf<Timer>::~BaseListTimersOf()
{
    Stop();
}

template <class Timer>
void BaseListTimersOf<Timer>::Lock(const std::string& who)
{
    LockList(m_Lock, m_OwnerMutex, m_LockOwner, who, [this](const std::string& t) { PutLog(t); });
}

template <class Timer>
void BaseListTimersOf<Timer>::Unlock()
{
    m_Lock.Unlock();
}

template <class Timer>
void BaseListTimersOf<Timer>::StartList(const std::string& name, int firstDelay, int interval,
                                        bool trace)
{
    Lock(Label("Start"));
    // Entries added before the start are dropped here, so timers have to be added after it.
    m_Timers.clear();
    Unlock();
    BaseThread::Start(name, &BaseListTimersOf::ListTimersProc, this, firstDelay, interval, trace);
}

template <class Timer>
void BaseListTimersOf<Timer>::Stop()
{
    // The thread is stopped before the lock is taken: its pass needs that lock, and holding it
    // here could keep the pass from finishing.
    BaseThread::Stop();
    Lock(Label("Stop"));
    m_Timers.clear();
    Unlock();
}

template <class Timer>
bool BaseListTimersOf<Timer>::ListTimersProc(void* list)
{
    auto* self = static_cast<BaseListTimersOf*>(list);
    const std::string label = self->Label("ListTimersProc ");
    self->Lock(label);
    for (auto it = self->m_Timers.begin(); it != self->m_Timers.end();) {
        {
            // The owner is renamed for each entry, so that a watchdog message names the timer
            // being run and not just the pass.
            std::lock_guard lk(self->m_OwnerMutex);
            self->m_LockOwner = label + it->Name();
        }
        if (it->Tick()) {
            ++it;
            continue;
        }
        if (self->IsTrace())
            self->PutLog("AvtoEndProcTimer  " + self->Name() + " " + it->Name());
        it = self->m_Timers.erase(it);
    }
    self->Unlock();
    return true;
}

template <class Timer>
void BaseListTimersOf<Timer>::PrintListProc()
{
    Lock(Label("PrintListProc"));
    for (auto& t : m_Timers)
        PutLog(t.Name() + " ms " + std::to_string(t.m_Duration));
    Unlock();
}

// The template's bodies are in this source file, so a list of another timer type needs its own
// instantiation here to link.
template class BaseListTimersOf<BaseProcTimer>;
template class BaseListTimersOf<BaseCountedProcTimer>;

// ---------------------------------------------------------------------------------------
// BaseListTimers

void BaseListTimers::Start(const std::string& name, int firstDelay, int interval, bool trace)
{
    StartList(name, firstDelay, interval, trace);
}

bool BaseListTimers::AddProcTimer(const std::string& name, ThreadProc proc, void* arg)
{
    Lock(Label("AddProcTimer ") + name);
    bool exists = false;
    // An entry is identified by its procedure and argument together; the name is not compared, so
    // adding the same pair under a new name is refused and the old name stays.
    for (auto& t : m_Timers)
        if (t.m_Proc == proc && t.m_Arg == arg)
            exists = true;
    if (!exists)
        m_Timers.push_back(ProcTimer{name, proc, arg, 0});
    if (IsTrace())
        PutLog("AddProcTimer to   " + Name() + " " + name + (exists ? " already exists" : " added"));
    Unlock();
    return !exists;
}

bool BaseListTimers::DelProcTimer(ThreadProc proc, void* arg)
{
    Lock(Label("DelProcTimer"));
    bool found = false;
    for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it) {
        if (it->m_Proc == proc && it->m_Arg == arg) {
            if (IsTrace())
                PutLog("DelProcTimer from " + Name() + " " + it->Name() + " deleted");
            m_Timers.erase(it);
            found = true;
            // One match is enough, since AddProcTimer admits each pair once.
            break;
        }
    }
    if (!found && IsTrace())
        PutLog("DelProcTimer from " + Name() + " " + "does not exist");
    Unlock();
    return found;
}

// ---------------------------------------------------------------------------------------
// Second and minute lists

void BaseListTimersCounted::StartTicks(const std::string& name, int firstDelay, int tickMs,
                                       bool trace)
{
    StartList(name, firstDelay, tickMs, trace);
}

void BaseListTimersSecond::Start(const std::string& name, bool trace)
{
    StartTicks(name, 0, 1000, trace);
}

void BaseListTimersMinute::Start(const std::string& name, bool trace)
{
    // At second 45 the first delay is 15 * 1000 ms. Delays and periods of the entries then count
    // in minutes.
    time_t now = BaseThreadClock::Get().Time();
    struct tm parts {};
    localtime_r(&now, &parts);
    // The first tick falls on the next change of minute (a full minute away at second 0).
    StartTicks(name, (60 - parts.tm_sec) * 1000, 60000, trace);
}

// Unlike the plain list, this one accepts the same procedure and argument more than once, for
// instance with different periods.
void BaseListTimersCounted::AddProcTimer(const std::string& name, ThreadProc proc, void* arg,
                                         int firstDelay, int period)
{
    ProcTimer timer{{name, proc, arg, 0}, firstDelay, firstDelay, period};
    Lock(Label("AddProcTimer ") + timer.Name());
    const std::string head = "AddProcTimer to   " + Name() + " " + timer.Name() + ":";
    if (firstDelay > 0) {
        m_Timers.push_back(timer);
        if (IsTrace())
            PutLog(head + " added");
    } else {
        // Due at once: the first run happens here, on the caller's thread.
        bool again = timer.Exec();
        if (again && period > 0) {
            // Leaves the same count as Tick does after a run: with a period of 3 it is 2, so the
            // third pass from now runs it again.
            timer.m_Count = period - 1;
            m_Timers.push_back(timer);
            if (IsTrace())
                PutLog(head + " executed immediately and added");
        } else if (IsTrace()) {
            PutLog(head + " executed immediately and not added because no repeat needed");
        }
    }
    Unlock();
}

// Goes through the whole list, because the same pair may have been added several times; all its
// entries are removed.
void BaseListTimersCounted::DelProcTimer(ThreadProc proc, void* arg)
{
    Lock(Label("DelProcTimer"));
    for (auto it = m_Timers.begin(); it != m_Timers.end();) {
        if (it->m_Proc == proc && it->m_Arg == arg) {
            if (IsTrace())
                PutLog("DelProcTimer from " + Name() + " " + it->Name());
            it = m_Timers.erase(it);
        } else {
            ++it;
        }
    }
    Unlock();
}
