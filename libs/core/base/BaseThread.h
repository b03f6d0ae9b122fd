// Named thread: one operating-system thread that runs a plain procedure after a first
// delay and then again every interval while the procedure returns true.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Where the thread classes take their time from. Programs always run on the real clocks;
// tests install a manual clock so that schedules can be checked step by step instead of
// waiting for them in real time.
class BaseThreadClock {
public:
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~BaseThreadClock() = default;
    // Monotonic time: run starts, elapsed times, deadlines of the waits.
    virtual time_point Now();
    // Calendar time in whole seconds.
    virtual time_t Time();
    // Sleeps on cv (lk held) until the deadline or until brk() holds; returns brk().
    virtual bool WaitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                           time_point deadline, const std::function<bool()>& brk);

    static BaseThreadClock& Get();
    // nullptr restores the real clocks. Only while no thread object is running.
    static void Set(BaseThreadClock* clock);
};

// Writes the watchdog text to standard output after "abort " (512 ms after it went to the
// log, so the log writer has time to store it) and ends the process with a failure status.
[[noreturn]] void BaseThreadAbort(const std::string& text);

// Kernel id of the calling thread.
long BaseThreadKernelId();

// A lock whose taking waits at most a given time (steady clock); optionally recursive.
// Built on a plain mutex and condition so that every wait is on the monotonic clock.
class BaseTimedLock {
public:
    explicit BaseTimedLock(bool recursive) : m_Recursive(recursive) {}
    BaseTimedLock(const BaseTimedLock&) = delete;
    BaseTimedLock& operator=(const BaseTimedLock&) = delete;

    // False when the lock could not be taken within ms.
    bool TryLockFor(std::chrono::milliseconds ms);
    void Unlock();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::thread::id m_Owner;
    int m_Depth = 0;
    bool m_Recursive;
};

class BaseThread {
public:
    using ThreadProc = bool (*)(void*);

    // Tracing of every thread object, pool and timer list of the process.
    static std::atomic<bool> s_IsAllLog;
    // Limit of the watchdogs (lock waits, stops) in milliseconds. 30 seconds in the
    // programs; tests shorten it so that a watchdog can be seen firing.
    static std::atomic<int> s_WatchdogMs;

    // State shared between the object and its thread. A thread that is given up while its
    // procedure runs keeps only this block, never the object.
    struct Ctl;

    // Clears the running and executing flags however the thread's loop is left.
    class Borders {
    public:
        explicit Borders(Ctl* ctl) : m_Ctl(ctl) {}
        virtual ~Borders();
        Borders(const Borders&) = delete;
        Borders& operator=(const Borders&) = delete;

    private:
        Ctl* m_Ctl;
    };

    BaseThread();
    BaseThread(const BaseThread&) = delete;
    BaseThread& operator=(const BaseThread&) = delete;

    virtual void PrintListProc() {}
    virtual std::string Name();
    virtual void PutLog(const std::string& text);
    virtual ~BaseThread();

    void Start(const std::string& name, ThreadProc proc, void* arg, int firstDelay, int interval,
               bool trace);
    void Stop();
    void BreakExec();
    bool WaitBeforeExec(int ms);

    // Body of the thread: runs the procedure of ctl on behalf of thread.
    static void Proc(BaseThread* thread, std::shared_ptr<Ctl> ctl);

    bool IsRunning() const;
    bool IsExecuting() const;
    // The watchdog limit in whole seconds, as named in the watchdog texts.
    static int WatchdogSeconds();

protected:
    // Own trace flag or the process-wide one.
    bool IsTrace() const;
    // The thread id text: " PID: ", the kernel id and a blank; empty before the thread runs.
    std::string ThreadIdText() const;

private:
    bool WaitCtl(Ctl& ctl, int ms);
    void GiveUp(const char* where, bool baseForms);

    std::shared_ptr<Ctl> m_Ctl;
    std::thread m_Thread;
    mutable std::mutex m_NameMutex;  // name and thread id text are read from other threads
    std::string m_Name;
    std::atomic<int> m_FirstDelay{0};
    std::atomic<int> m_Interval{0};
    std::atomic<bool> m_Trace{false};
    std::string m_ThreadIdText;
};

// Base of the timer lists.
class BaseTimer : public BaseThread {
public:
    BaseTimer() = default;
    ~BaseTimer() override = default;
};
