#include "base/PoolThread.h"

#include <chrono>
#include <cstdio>
#include <thread>

// ---------------------------------------------------------------------------------------
// Worker

BasePoolThread::Thread::Thread(BasePoolThread* owner) : m_Owner(owner) {}

BasePoolThread::Thread::~Thread() = default;

void BasePoolThread::Thread::SetStatus(const std::string& status)
{
    std::lock_guard lk(m_TextMutex);
    m_Status = status;
}

std::string BasePoolThread::Thread::Name()
{
    std::string idText = ThreadIdText();
    std::lock_guard lk(m_TextMutex);
    return m_ProcName + "(" + std::to_string(m_FirstDelay) + "," + std::to_string(m_Interval) +
           ")" + idText + m_Status + " ";
}

void BasePoolThread::Thread::PutLog(const std::string& text)
{
    m_Owner->PutLog(text);
}

void BasePoolThread::Thread::Notify()
{
    {
        std::lock_guard lk(m_AsgMutex);
        m_Busy = true;
    }
    m_AsgCond.notify_all();
}

void BasePoolThread::Thread::BreakPoolExec()
{
    {
        std::lock_guard lk(m_WaitMutex);
        m_Break = true;
    }
    m_WaitCond.notify_all();
}

bool BasePoolThread::Thread::WaitBeforePoolExec(int ms)
{
    if (ms > 0) {
        std::unique_lock lk(m_WaitMutex);
        auto& clock = BaseThreadClock::Get();
        auto deadline = clock.Now() + std::chrono::milliseconds(ms);
        return !clock.WaitUntil(lk, m_WaitCond, deadline, [&] { return m_Break.load(); });
    }
    if (ms < 0)
        PutLog("Duration of procedure is longer than timer interval " + Name() + " " +
               std::to_string(ms) + " " + std::to_string(m_Interval));
    std::lock_guard lk(m_WaitMutex);
    return !m_Break;
}

void BasePoolThread::Thread::Exec()
{
    SetStatus("Exec begin");
    ThreadProc proc = m_Proc;
    void* arg = m_Arg;
    const int interval = m_Interval;
    if (WaitBeforePoolExec(m_FirstDelay)) {
        for (;;) {
            auto start = BaseThreadClock::Get().Now();
            SetStatus("Func begin");
            bool result = proc(arg);
            SetStatus(result ? "Func TRUE end" : "Func FALSE end");
            if (!result || interval <= 0)
                break;
            auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                               BaseThreadClock::Get().Now() - start)
                               .count();
            if (!WaitBeforePoolExec(interval - static_cast<int>(elapsed)))
                break;
        }
    }
    SetStatus("Exec end");
}

bool BasePoolThread::PoolThreadProc(void* worker)
{
    auto* t = static_cast<Thread*>(worker);
    BasePoolThread* pool = t->m_Owner;
    t->SetStatus("Thread begin");
    while (pool->m_Running) {
        t->SetStatus("Before wait exec");
        {
            // Held for the wait only, never while the procedure runs: a procedure takes its
            // owner's locks, and an owner holding one of them may register another
            // procedure, which takes this mutex of a worker (a lock-order cycle). A busy
            // worker is never handed a new procedure, and Stop joins the thread instead.
            std::unique_lock lk(t->m_AsgMutex);
            t->m_AsgCond.wait(lk, [&] { return t->m_Busy || !pool->m_Running; });
        }
        t->SetStatus("After wait exec");
        if (!pool->m_Running)
            return true;
        if (t->m_Busy && t->m_Proc && t->m_Arg && !t->m_Break)
            t->Exec();
        if (pool->IsTrace())
            t->PutLog("Stop  " + t->Name() + " ended in pool " + pool->m_Name);
        // The pair is cleared before the busy flag, so that a worker seen idle never
        // still carries the pair of its last procedure.
        t->m_Proc = nullptr;
        t->m_Arg = nullptr;
        t->m_Busy = false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Pool

BasePoolThread::BasePoolThread(const std::string& name) : m_Name(name) {}

BasePoolThread::~BasePoolThread()
{
    Stop();
}

void BasePoolThread::PutLog(const std::string& text)
{
    std::string line = m_Name + " - " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void BasePoolThread::Lock(const std::string& who)
{
    if (!m_Lock.TryLockFor(std::chrono::milliseconds(BaseThread::s_WatchdogMs))) {
        std::string text = who;
        {
            std::lock_guard lk(m_OwnerMutex);
            if (!m_LockOwner.empty())
                text += " act:" + m_LockOwner;
        }
        text += " - lock during " + std::to_string(BaseThread::WatchdogSeconds()) + " sec";
        PutLog(text);
        BaseThreadAbort(text);
    }
    std::lock_guard lk(m_OwnerMutex);
    m_LockOwner = who;
}

void BasePoolThread::Unlock()
{
    m_Lock.Unlock();
}

BasePoolThread::Thread* BasePoolThread::FindLocked(ThreadProc proc, void* arg, std::string& name,
                                                   bool brk)
{
    for (auto& w : m_Workers) {
        if (w->m_Proc != proc || w->m_Arg != arg)
            continue;
        name = w->Name();
        if (w->m_Busy) {
            if (brk)
                w->BreakPoolExec();
            return w.get();
        }
        // A registration left on an idle worker.
        w->m_Proc = nullptr;
        w->m_Arg = nullptr;
        return nullptr;
    }
    return nullptr;
}

BasePoolThread::Thread* BasePoolThread::IsStartProc(ThreadProc proc, void* arg, std::string& name,
                                                    bool brk)
{
    name.clear();
    Lock("BasePoolThread::IsStartProc");
    Thread* t = FindLocked(proc, arg, name, brk);
    Unlock();
    return t;
}

BasePoolThread::Thread* BasePoolThread::StartProc(const std::string& name, ThreadProc proc,
                                                  void* arg, int firstDelay, int interval)
{
    // The check for a running pair and the assignment are made under one hold of the lock,
    // so that two threads registering the same pair at once cannot both start it.
    Lock("BasePoolThread::StartProc " + name);
    std::string found;
    if (Thread* running = FindLocked(proc, arg, found, false)) {
        PutLog(name + " NOT added to pool " + m_Name + " because there is already a thread " +
               found);
        Unlock();
        return running;
    }

    auto assign = [&](Thread* w) {
        {
            std::lock_guard lk(w->m_TextMutex);
            w->m_ProcName = name;
            w->m_Status = "SetParamExec(" + name;
        }
        w->m_Proc = proc;
        w->m_Arg = arg;
        w->m_FirstDelay = firstDelay;
        w->m_Interval = interval;
        std::lock_guard lk(w->m_WaitMutex);
        w->m_Break = false;
    };

    Thread* worker = nullptr;
    for (auto& w : m_Workers) {
        if (!w->m_Busy) {
            worker = w.get();
            break;
        }
    }
    if (worker) {
        assign(worker);
        if (IsTrace())
            PutLog("Start " + worker->Name() + "not new");
    } else {
        m_Workers.push_back(std::make_unique<Thread>(this));
        worker = m_Workers.back().get();
        assign(worker);
        worker->BaseThread::Start(name, &BasePoolThread::PoolThreadProc, worker, 0, 0, false);
    }
    worker->Notify();
    Unlock();
    return worker;
}

void BasePoolThread::StopProc(ThreadProc proc, void* arg)
{
    auto begin = std::chrono::steady_clock::now();
    std::string name;
    std::string last;
    bool found = false;
    for (;;) {
        if (!IsStartProc(proc, arg, name, true))
            break;
        found = true;
        last = name;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (std::chrono::steady_clock::now() - begin >
            std::chrono::milliseconds(BaseThread::s_WatchdogMs)) {
            std::string text = last + " - thread not complete";
            PutLog(text);
            PrintProc();
            BaseThreadAbort(text);
        }
    }
    if (found && IsTrace())
        PutLog("Stop  " + last + " removed from pool " + m_Name);
}

void BasePoolThread::StopProc(std::atomic<Thread*>& handle, ThreadProc proc, void* arg)
{
    // Stopped before: the pool may be gone by now (an owner's destructor stops again).
    if (!handle.load())
        return;
    // Two callers at once both wait here; the handle is dropped only once the procedure
    // has left the pool, so neither returns while it still runs.
    StopProc(proc, arg);
    handle.store(nullptr);
}

void BasePoolThread::Stop()
{
    Lock("BasePoolThread::Stop");
    m_Running = false;
    for (auto& w : m_Workers) {
        // A procedure being run ends its run loop at its next wait; the join below waits
        // for it (within the thread's stop limit).
        w->BreakPoolExec();
        w->Notify();
        w->BaseThread::Stop();
    }
    // Every worker thread has been joined: the workers can go.
    m_Workers.clear();
    Unlock();
}

void BasePoolThread::PrintProc()
{
    Lock("BasePoolThread::PrintProc");
    for (auto& w : m_Workers)
        PutLog(w->Name() + (w->m_Busy ? "1" : "0") + (w->m_Break ? " 1" : " 0"));
    Unlock();
}
