// The console's thread pool and the handle through which its classes start and stop
// pool procedures.
#pragma once

#include "base/PoolThread.h"

#include <string>

class CBadLog;

// The application's pool, named "ZandorApp"; its messages go to the error log.
class PoolThread : public BasePoolThread
{
public:
    explicit PoolThread(CBadLog* log);
    void PutLog(const std::string& text) override;
    ~PoolThread() override;

private:
    CBadLog* m_Log;
};

// One named procedure of the pool. Nothing runs until Start.
class Thread
{
public:
    Thread(PoolThread* pool, const std::string& name, BasePoolThread::ThreadProc proc, void* arg);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs the procedure after firstDelay ms, then every interval ms while it returns
    // true; an interval of 0 runs it once.
    void Start(int firstDelay, int interval);
    // The procedure with this argument runs; with brk it is asked to end at its next wait.
    bool IsStart(bool brk);
    // Ends the procedure and waits for it (never from inside the procedure itself).
    void Stop();

    const std::string& Name() const { return m_Name; }

private:
    PoolThread* m_Pool;
    std::string m_Name;
    BasePoolThread::ThreadProc m_Proc;
    void* m_Arg;
    BasePoolThread::Thread* m_Run = nullptr;
};
