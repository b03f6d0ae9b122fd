// Thread pool: named procedures, each repeated at its own interval on a worker thread.
// A procedure is identified by the pair (function, argument); one pair runs at most once
// at a time. Workers are reused and live until the pool is stopped.
#pragma once

#include "base/BaseThread.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BasePoolThread {
public:
    using ThreadProc = bool (*)(void*);

    class Thread : public BaseThread {
    public:
        explicit Thread(BasePoolThread* owner);
        ~Thread() override;

        // The run loop of the assigned procedure.
        void Exec();
        // The timed wait between runs; false ends the run loop.
        bool WaitBeforePoolExec(int ms);
        // Marks the worker busy and wakes it.
        void Notify();
        // Asks the run loop to end at its next wait.
        void BreakPoolExec();

        std::string Name() override;
        void PutLog(const std::string& text) override;

        bool IsBusy() const { return m_Busy; }
        bool IsBreak() const { return m_Break; }

    private:
        friend class BasePoolThread;
        void SetStatus(const std::string& status);

        BasePoolThread* m_Owner;
        std::atomic<bool> m_Busy{false};
        std::mutex m_AsgMutex;
        std::condition_variable m_AsgCond;
        std::atomic<ThreadProc> m_Proc{nullptr};
        std::atomic<void*> m_Arg{nullptr};
        std::mutex m_TextMutex;  // procedure name and status are read by other threads
        std::string m_ProcName = "constructor";
        std::string m_Status = "constructor";
        std::atomic<int> m_FirstDelay{0};
        std::atomic<int> m_Interval{0};
        std::atomic<bool> m_Break{false};
        std::mutex m_WaitMutex;
        std::condition_variable m_WaitCond;
    };

    explicit BasePoolThread(const std::string& name);
    BasePoolThread(const BasePoolThread&) = delete;
    BasePoolThread& operator=(const BasePoolThread&) = delete;

    virtual void PutLog(const std::string& text);
    virtual ~BasePoolThread();

    // Registers a procedure and returns the worker that runs it (the one already running
    // the same pair, which keeps its settings). The result is a handle only; it becomes
    // invalid when the pool is stopped.
    Thread* StartProc(const std::string& name, ThreadProc proc, void* arg, int firstDelay,
                      int interval);
    // Ends the procedure of the pair and returns once no worker runs it.
    void StopProc(ThreadProc proc, void* arg);
    // The same for an owner whose procedure more than one thread may stop at once (a window
    // and a job that ends on its own thread): every caller returns only once no worker runs
    // the procedure, and a handle already dropped leaves the pool untouched.
    void StopProc(std::atomic<Thread*>& handle, ThreadProc proc, void* arg);
    // The worker running the pair, or null; name receives its Name(). With brk the worker
    // is asked to end the procedure at its next wait.
    Thread* IsStartProc(ThreadProc proc, void* arg, std::string& name, bool brk);
    // Stops and frees every worker; waits for procedures that are being called.
    void Stop();
    void Lock(const std::string& who);
    void Unlock();
    void PrintProc();

    static bool PoolThreadProc(void* worker);

    const std::string& PoolName() const { return m_Name; }
    // Logs every assignment and end of a procedure.
    std::atomic<bool> m_Trace{false};

private:
    bool IsTrace() const { return m_Trace || BaseThread::s_IsAllLog; }
    Thread* FindLocked(ThreadProc proc, void* arg, std::string& name, bool brk);

    std::string m_Name;
    std::vector<std::unique_ptr<Thread>> m_Workers;
    BaseTimedLock m_Lock{true};  // recursive: PutLog may call back into the pool
    std::mutex m_OwnerMutex;  // the owner text is read by a waiter that does not hold the lock
    std::string m_LockOwner;
    std::atomic<bool> m_Running{true};
};
