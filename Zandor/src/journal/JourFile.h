// The console's in-memory journal, which the journal's windows show: one record a server
// event (or a row of the console's own), in the server's time order.
#pragma once

#include "bus/EventA.h"
#include "text/DBString.h"

#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CLift;
class CTeam;
struct EventPult;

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
