#pragma once
// The send window of one V7 link: numbers the packets that want an acknowledgement, keeps
// at most five of them in flight, sends each again every resend interval until the peer
// acknowledges it, drops it after the send limit and counts failures so the link can be
// declared lost. Its clock is a pool procedure ticking every 500 ms; tests set m_HandTicks
// before Start and call TimerProc themselves.

#include "base/PoolThread.h"
#include "v7/PackV7.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CSendV7;
class CWindV7;

// One packet in flight.
class CPackWindV7
{
public:
    CPackWindV7(const CPackV7& pack, CWindV7* window) : m_Pack(pack), m_Window(window) {}

    CPackV7 m_Pack;
    unsigned char m_Flag = 0;
    int m_Sends = 0;     // sends made
    int m_TimeLeft = 0;  // ms until the next send
    CWindV7* m_Window;
};

class CWindV7 : public std::list<std::unique_ptr<CPackWindV7>>
{
public:
    static constexpr int s_MaxInFlight = 5;
    static constexpr int s_Tick = 500;
    static constexpr int s_MaxDrop = 10;  // more drops than this: the "not receiving" text

    CWindV7(BasePoolThread* pool, CSendV7* send);
    CWindV7(const CWindV7&) = delete;
    CWindV7& operator=(const CWindV7&) = delete;
    virtual ~CWindV7();

    void Start();
    void Stop();
    // Sends one packet from the link's queue; blocks while five are in flight. The result
    // is the send result (false, without sending, when the window is stopped).
    bool Put(CPackV7& pack);
    void MngReply(unsigned char ident);
    // True (and the counter starts again) after two or more failures.
    bool IsNoLink();
    // Forgets every packet in flight and wakes a waiting Put.
    void Clear();

    static bool TimerProc(void* window);

    // Whether a packet with this ident is in flight, waiting for its acknowledgement.
    bool IsInFlight(int ident);

    // For tests and diagnostics.
    int InFlight();
    std::vector<int> IdentsInFlight();
    int Failures() const { return m_Fail; }
    void ForgetFailures() { m_Fail = 0; }
    int Drops() const { return m_Drop; }

    // Test seam: when set before Start, the procedure is not put into the pool.
    bool m_HandTicks = false;

private:
    bool Tick();

    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::string m_ProcName = "CWindV7::TimerProc";
    BasePoolThread::ThreadProc m_Proc = &CWindV7::TimerProc;
    void* m_ProcArg;
    std::atomic<BasePoolThread::Thread*> m_Handle{nullptr};
    std::atomic<bool> m_Running{false};
    std::atomic<int> m_Fail{0};
    std::atomic<int> m_Drop{0};
    std::atomic<bool> m_ReplySeen{false};
    std::mutex m_RequeueMutex;
    bool m_HasRequeue = false;
    CPackV7 m_Requeue;
    BasePoolThread* m_Pool;
    CSendV7* m_Send;
};
