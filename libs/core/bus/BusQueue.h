#pragma once
// Thread-safe first-in first-out queues of bus packets and voice frames between the
// threads of a bus driver. Elements are copied in and out; each operation holds the
// queue's own mutex for its whole duration and takes no other lock. The queues have
// no size limit.
//
// The output queues block a reader while they are empty, without a time limit: to stop
// a reader thread, mark it as stopping and put one more element.

#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/DBTime.h"
#include "bus/PackMes.h"
#include "bus/PackVoice.h"

// Packets received for the program's handlers, which poll.
class InpMesQueue
{
public:
    void Put(const CPackMes& pack);
    // False at once when empty (the target is left as it was).
    bool Read(CPackMes& pack);

private:
    std::mutex m_Lock;
    std::deque<CPackMes> m_Queue;
};

// Packets to send, drained by a sender thread.
class OutputQueue
{
public:
    // Stamps the caller's packet with the current time, then queues a copy.
    void Put(CPackMes& pack);
    // Waits while empty, then takes the oldest packet; true.
    bool Read(CPackMes& pack);
    bool IsEmpty();
    // Time stamp of the oldest queued packet; the empty time when nothing is queued.
    DBTime OldTime();

private:
    std::mutex m_Lock;
    std::condition_variable m_Cond;
    std::deque<CPackMes> m_Queue;
};

class InpVoiceQueue
{
public:
    void Put(const CPackVoice& frame);
    bool Read(CPackVoice& frame);
    void Clear();

private:
    std::mutex m_Lock;
    std::deque<CPackVoice> m_Queue;
};

class OutputVoiceQueue
{
public:
    void Put(const CPackVoice& frame);
    bool Read(CPackVoice& frame);
    void Clear();

private:
    std::mutex m_Lock;
    std::condition_variable m_Cond;
    std::deque<CPackVoice> m_Queue;
};
