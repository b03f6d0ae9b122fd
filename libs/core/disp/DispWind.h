#pragma once
// The send window of one Disp client session: numbers every packet that carries
// messages, keeps a copy until the peer acknowledges it, sends it again every 2 s, gives it
// up after five sends, lets at most seven such packets be in flight and declares the link
// lost when more than ten packets in a row have been given up. Packets without messages
// (acknowledgements only) and voice packets pass straight through, unnumbered.
//
// Its clock is a pool procedure ticking every 500 ms. Tests switch m_HandTicks on before
// Start and call TimerProc themselves, so the schedule is checked tick by tick.
//
// The session's send procedure hands its packets on through SendQueued. A packet it takes
// while seven are in flight is held here, and whoever frees a place (an acknowledgement,
// a packet given up, Clear) sends it and what follows in the queue at once, on its own
// thread: a long transfer then costs no wake-up of the send procedure per packet.

#include "base/PoolThread.h"
#include "disp/PackDisp.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>

class CDispWind;
class CSendDisp;

// One packet in flight.
class CPackDispWind : public CPackDisp
{
public:
    CPackDispWind(const CPackDisp& pack, CDispWind* window);

    int m_Sends = 0;         // times sent
    int m_TimeRepeat = 0;    // ms until the next repetition, counted down per tick
    // The first send, on the session's steady clock: a window procedure that runs late gives
    // the packet up late, and what it carried was lost from here.
    std::chrono::steady_clock::time_point m_FirstSent{};
    CDispWind* m_Window;
};

class CDispWind : public std::list<std::unique_ptr<CPackDispWind>>
{
public:
    static constexpr int s_MaxInFlight = 7;
    static constexpr int s_Tick = 500;          // ms between runs of the window procedure
    static constexpr int s_TimeRepeat = 2000;   // ms from a send to its repetition
    static constexpr int s_MaxSends = 5;        // first send and four repetitions
    static constexpr int s_MaxLoss = 10;        // more given-up packets than this: link lost

    CDispWind(BasePoolThread* pool, CSendDisp* session);
    CDispWind(const CDispWind&) = delete;
    CDispWind& operator=(const CDispWind&) = delete;
    virtual ~CDispWind();

    void Start();
    // Sends a packet through the window; the packet receives its ident. It leaves behind what
    // the session queued and the packet held, and blocks while seven packets are in flight.
    // A packet whose first send failed is kept for its repeats (the result is then false).
    // True without sending when the window is stopped.
    bool Put(CPackDisp& pack);
    // Sends what the session has queued, merged as the send procedure merges it, while
    // fewer than seven are in flight; the packet taken when the seventh has gone is held.
    void SendQueued();
    // A packet is held until a place frees (the send procedure then has nothing to do).
    bool Holding() const { return m_Holding; }
    // The acknowledgements carried by a received packet.
    void MngReply(int count, const unsigned char* idents);
    void Clear();
    // Sends one CloseLink (when running) and stops the window.
    void Stop();
    // Stops the window without a word to the peer: the procedure has left the pool on
    // return. The destructor does the same.
    void Halt();

    static bool TimerProc(void* window);

    bool IsRunning() const { return m_Running; }
    // Number of packets in flight.
    int InFlight();
    // The first send of the oldest packet in flight, on the session's steady clock (the
    // clock's epoch while none is): how long the peer has left the window unanswered.
    std::chrono::steady_clock::time_point OldestSent();

    // Test seam: when set before Start, the procedure is not put into the pool and the test
    // calls TimerProc by hand.
    bool m_HandTicks = false;

private:
    bool Tick();
    void FreeAll();  // window lock held
    // Numbers, sends and keeps one packet with messages; false when the send failed.
    bool SendTracked(CPackDisp& pack);  // window lock held
    void SendQueuedLocked();            // window lock held
    // A place freed: the held packet leaves, and the queue after it while the session runs.
    void Freed();  // window lock held

    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::atomic<bool> m_Running{false};
    BasePoolThread* m_Pool;
    std::string m_ProcName = "CDispWind::TimerProc";
    BasePoolThread::ThreadProc m_Proc = &CDispWind::TimerProc;
    void* m_ProcArg;
    std::atomic<BasePoolThread::Thread*> m_Handle{nullptr};
    CSendDisp* m_Session;
    CPackDisp m_Held;                     // taken from the queue, waiting for a place
    std::atomic<bool> m_Holding{false};
};
