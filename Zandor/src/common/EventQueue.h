// The small containers that carry server events from the session's receive thread to the
// window thread: the event input queue, the server's events already taken and the calls
// held back before their lift enters the warning list. The journal that keeps them for the
// operator is journal/JourFile.h.
#pragma once

#include "bus/EventA.h"
#include "text/DBString.h"

#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

class CLift;
class CLiftWarn;
class CTeam;

// One record of the input queue: a live event, or a server notification (NotifKind not 0)
// whose event record is cleared except CodLift.
struct EventPult
{
    static constexpr int s_MaxData = 128;

    TAVRCloud::EventA Event;
    // Fetched from the server's journal afterwards, not live: while the console was away
    // (awayGone) or while the link was unreliable (awayLate). See CJour::typAway.
    int Away = 0;
    // The server's numbering of its events this one came in: one more after each restart of
    // the server the console saw (the order of a lift's state, CLiftOrder::m_Run).
    unsigned Run = 0;
    // Written by the console itself (what it tells of the link), not the server's.
    bool Own = false;
    int NotifKind = 0;
    int NotifLen = 0;
    unsigned char NotifData[s_MaxData] = {};
};

// First in, first out; copies go in and out, no reference escapes.
// The records sit in blocks of s_BlockRecords: a burst (every lift's state after a connect)
// takes a block from the heap for so many records, not one piece for each, which on the
// receiving thread's own heap grew it a page at a time.
class CInpEventQueue
{
public:
    CInpEventQueue() = default;
    CInpEventQueue(const CInpEventQueue&) = delete;
    CInpEventQueue& operator=(const CInpEventQueue&) = delete;
    ~CInpEventQueue();

    // False when nothing reads the queue (the record is dropped).
    bool Put(const EventPult& rec);
    // False (rec unchanged) when empty; otherwise the oldest record, its event unpacked.
    bool Read(EventPult& rec);
    size_t Size();
    // A console that runs no event pump (the administrator's) reads nothing: what it holds
    // goes, and whatever comes later is dropped as it comes, so that a shift's events do
    // not pile up where nobody takes them.
    void SetUnread(bool unread);
    // Blocks held, the spare one included (tests).
    size_t Blocks();

    // A backlog from which a drained queue asks for the freed heap to go back.
    static constexpr size_t s_TrimBacklog = 1000;
    static constexpr size_t s_BlockRecords = 128;

private:
    // Under the lock: the spare block, else a new one; a block emptied becomes the spare
    // when there is none (a queue that fills and drains around one block never asks the
    // heap), else it goes.
    EventPult* TakeBlock();
    void GiveBlock(EventPult* block);
    // Under the lock: every record and every block gone.
    void Release();

    std::mutex m_Mutex;
    std::deque<EventPult*> m_Blocks;  // each of s_BlockRecords slots
    size_t m_First = 0;               // the oldest record's slot in the first block
    size_t m_Count = 0;
    EventPult* m_Spare = nullptr;
    size_t m_Backlog = 0;  // the most records held since the queue was last drained
    bool m_Unread = false;
};

// The server's events the console has taken, by their key in the server's journal. A packet
// whose acknowledgement was lost comes again, and the protocol's idents cannot always tell
// it from a new one; what is fetched again after a stale span overlaps what came live. Each
// event is taken once whichever way it came. Events without a key (0) are always new.
// A copy carries the time of its first (within a second); a key that comes again with another time is the
// server numbering its journal anew (it was restarted): what was seen of its earlier run
// says nothing of the new one.
class CSeenEvents
{
public:
    // Keys remembered; the oldest go first (a day of a busy room's calls).
    static constexpr size_t s_Keep = 200000;

    enum typSeen : int
    {
        seenNew = 0,
        seenRepeat = 1,
        seenRestart = 2,  // a known key with another time: everything seen was forgotten
    };
    // The key's first offer is new; a copy (same time) a repeat. A restart forgets every
    // key before it takes this one as new.
    typSeen Offer(unsigned long long key, std::time_t time);
    // True the first time a key is offered (an offer without a time to compare).
    bool First(unsigned long long key);
    void Forget();
    size_t Size();
    // The highest key taken in the server's current numbering (0: none).
    unsigned long long Top();

private:
    std::mutex m_Mutex;
    unsigned long long m_Top = 0;
    std::unordered_map<unsigned long long, std::time_t> m_Keys;
    std::deque<unsigned long long> m_Order;
};

// Calls whose lifts enter the warning list only when still calling after a delay.
class PendingCalls
{
public:
    using Clock = std::function<time_t()>;

    // The wall clock unless a test gives its own.
    explicit PendingCalls(Clock clock = {});

    void AddCall(const CLift* lift, int delay);
    // Lifts still calling after their delay go into warn; lifts no longer calling leave.
    void Processing(CLiftWarn& warn);
    bool IsPending(const CLift* lift);
    size_t Size();
    // Forgets every lift (before the model they point into goes away).
    void Clear();

private:
    struct Call
    {
        time_t m_Added = 0;
        int m_Delay = 0;
    };
    Clock m_Clock;
    std::mutex m_Mutex;
    std::map<const CLift*, Call> m_Calls;
};
