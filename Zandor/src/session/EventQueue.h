// The three small containers that carry server events from the session's receive thread
// to the window thread and keep them for the operator: the event input queue, the calls
// held back before their lift enters the warning list, and the in-memory journal.
#pragma once

#include "bus/EventA.h"
#include "text/DBString.h"

#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
class CInpEventQueue
{
public:
    // False when nothing reads the queue (the record is dropped).
    bool Put(const EventPult& rec);
    // False (rec unchanged) when empty; otherwise the oldest record, its event unpacked.
    bool Read(EventPult& rec);
    size_t Size();
    // A console that runs no event pump (the administrator's) reads nothing: what it holds
    // goes, and whatever comes later is dropped as it comes, so that a shift's events do
    // not pile up where nobody takes them.
    void SetUnread(bool unread);

    // A backlog from which a drained queue asks for the freed heap to go back.
    static constexpr size_t s_TrimBacklog = 1000;

private:
    std::mutex m_Mutex;
    std::deque<EventPult> m_Queue;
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

// The Lift column of an event whose lift the structure does not hold: its code (empty for
// code 0, a record of no lift).
DBString UnknownLift(int codLift);

// One journal record: a copy of an event and the lift it belongs to (null when unknown).
class CJour
{
public:
    // Why a record came from the server's journal and not live.
    enum typAway : int
    {
        awayNone = 0,
        awayGone = 1,  // the console was down or connecting
        awayLate = 2,  // the link lost or held it back
    };

    CJour() = default;
    explicit CJour(const TAVRCloud::EventA& event, int away = awayNone) : m_Event(event), m_Away(away) {}

    // Source column: the console for its own rows, the operator, else the lift's device
    // type, else "Lift".
    DBString MesRec() const;
    // Lift column: the address or the ID by the team's setting; for a lift the structure
    // does not hold, its code (a call from it must still say where it came from).
    DBString LiftID() const;
    // Message column: the event's text, marked when it came from the server's journal: with
    // the console away, or with the link's words when the link held it back.
    DBString Message() const;
    bool IsKeyServ() const;

    TAVRCloud::EventA m_Event;
    CLift* m_Lift = nullptr;
    int m_Away = awayNone;
    bool m_Own = false;  // the console's own row (see EventPult::Own)
};

// The in-memory journal in the server's time order, oldest first: an event fetched after a
// stale span, or overtaken on the way, takes its place among the others by its time. Times
// are whole seconds: of equal times the server's key (rising) decides, and a record without
// a key (the console's own) goes after the server's records of its second. The CJour part holds the record last read by
// Get.
class CJourFile : public CJour
{
public:
    static constexpr int s_DefLimit = 5000;

    // The team whose lifts new records are looked up in (null: none).
    void SetTeam(CTeam* team);
    void SetLimit(int limit);
    bool Put(const TAVRCloud::EventA& event, int away = awayNone);
    // A record of the input queue, with its marks.
    bool Put(const EventPult& rec);
    bool Get(int n);
    int TotRecord();
    void Clear();

    // The journal as a restart hands it to the console that follows, which shows its rows
    // as this one wrote them (the marks of rows fetched late or while away, the console's
    // own rows), and knows the server's events among them as seen: one line a record.
    std::string HandOverText();
    // Takes the rows of a hand-over text after (and among) those held; the server's events
    // taken come in `keys` with their times. False (nothing taken) for a text HandOverText
    // did not write.
    struct HandedKey
    {
        unsigned long long m_Key = 0;
        std::time_t m_Time = 0;
    };
    bool TakeHandOver(std::string_view text, std::vector<HandedKey>& keys);
    // Each line of a hand-over within this size (a longer text is cut, never the row).
    static constexpr size_t s_HandOverLine = 4096;
    void Lock() { m_Mutex.lock(); }
    void Unlock() { m_Mutex.unlock(); }

private:
    bool Put(const TAVRCloud::EventA& event, int away, bool own);

    std::recursive_mutex m_Mutex;
    std::deque<CJour> m_Records;
    int m_Limit = s_DefLimit;
    CTeam* m_Team = nullptr;
};
