// The rows a report reads for one lift, as the report's computation sees them: the time of
// the lift's last qualifying event before the period (the look-back), the lift's events of
// a period in time order, and for a few reports a count or a test on the second
// connection. The program reads them from the database through the report queries (locally
// or through the dispatch server); the tests give rows computed from the seeded
// installation in memory, so the computation is checked apart from the SQL.
#pragma once

#include "ask/AskBaseCloud.h"

#include "base/DBTime.h"
#include "bus/EventA.h"
#include "model/Records.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace rpt {

// The rows of a report could not be read whole: the connection to the database (or to the
// server in transit mode) was lost or a fetch failed. Thrown by the database's rows, so no
// report is made of a part of its rows; the cause is the database's or the server's text.
class ReadFailure : public std::runtime_error
{
public:
    explicit ReadFailure(const DBString& cause);
    const DBString& Cause() const { return m_Cause; }

private:
    DBString m_Cause;
};

// What the user is told of a failed read: the program's text (a report not made, or a
// list shown only in part) and the cause on the lines after it.
DBString ReadFailureText(unsigned short textId, const DBString& cause);

// The faults of appendix 6's visits counted from the fault events of many lifts as they
// stream in by lift and time: Count gives those of the lift from..to, both included. A
// lift's visits come in time order, so faults before a visit's start are done with, while
// those at its end may count for a next visit that starts in that second too. `next` gives
// the stream's next row (false at its end).
class VisitFaults
{
public:
    long long Count(const DBTime& from, const DBTime& to, int32_t lift,
                    const std::function<bool(int32_t&, DBTime&)>& next);

private:
    bool m_Pending = false;  // a row read ahead of the lift or time being counted
    int32_t m_PendingLift = 0;
    DBTime m_PendingTime;
    std::deque<DBTime> m_Times;  // the faults of the last visit counted
    int32_t m_Lift = 0;
};

class EventRows
{
public:
    virtual ~EventRows() = default;
    // The latest qualifying event before beg; false when there is none (or the select failed).
    virtual bool First(const DBTime& beg, int32_t lift, DBTime& at) = 0;
    // Starts the lift's qualifying events from..to (both included), by time, then code.
    virtual bool Select(const DBTime& from, const DBTime& to, int32_t lift) = 0;
    // The next row (a fresh record each time); false at the end or on a failure.
    virtual bool Next(TAVRCloud::EventA& row) = 0;
    // The last Select or Next ended by a failure, not at the end of its rows.
    virtual bool Failed() const = 0;
    // The lifts a report is about to read, in the order it reads them: the database's rows
    // then read them in as few selects as their order allows. Rows kept elsewhere ignore it.
    virtual void Plan(const std::vector<int32_t>& lifts) { (void)lifts; }
};

// Appendix 6 and the idle-lift report also ask the second connection while the rows of
// the first are read.
class Pril6Rows : public virtual EventRows
{
public:
    // Fault events (set with a key inserted) of the lift from..to; 0 on failure.
    virtual long long Faults(const DBTime& from, const DBTime& to, int32_t lift) = 0;
};

class IdleRows : public virtual EventRows
{
public:
    // A later event (code above `after`) of the lift up to `until` that still shows the bit.
    virtual bool Pulse(long long after, const DBTime& until, int32_t lift, CSostDev::bitLB bit) = 0;
};

class StatRows
{
public:
    virtual ~StatRows() = default;
    virtual bool First(const DBTime& beg, int32_t lift, DBTime& at) = 0;
    virtual bool Select(const DBTime& from, const DBTime& to, int32_t lift) = 0;
    virtual bool Next(TAVRCloud::StatDrivA& row) = 0;
};

class VoiceRows
{
public:
    virtual ~VoiceRows() = default;
    // The conversations of the lift from..to of at least `seconds`; each with its user's name.
    virtual bool Select(const DBTime& from, const DBTime& to, int32_t lift, int seconds) = 0;
    virtual bool Next(TAVRCloud::HdrVoiceA& row, DBString& user) = 0;
    // The frame rows of one conversation, in their order.
    virtual bool Frames(int32_t conversation) = 0;
    virtual bool NextFrame(TAVRCloud::FrameVoiceA& row) = 0;
};

// The database's rows of each report, on the program's connections.
// The database's rows throw ReadFailure when a select or a fetch fails (a lift without
// qualifying events is no failure). Each appendix report reads the rows of many lifts in
// one select when it has planned them; `perLift` keeps one select per lift (the tests
// compare the two).
std::unique_ptr<EventRows> Pril1Sql(TAVRCloud::ReportHost& host, bool quiet, bool perLift = false);
std::unique_ptr<EventRows> Pril2Sql(TAVRCloud::ReportHost& host, bool perLift = false);
std::unique_ptr<EventRows> Pril3Sql(TAVRCloud::ReportHost& host, bool perLift = false);
std::unique_ptr<EventRows> Pril4Sql(TAVRCloud::ReportHost& host, int code, bool perLift = false);
std::unique_ptr<EventRows> Pril5Sql(TAVRCloud::ReportHost& host, bool perLift = false);
std::unique_ptr<Pril6Rows> Pril6Sql(TAVRCloud::ReportHost& host, int key, bool perLift = false);
std::unique_ptr<IdleRows> IdleSql(TAVRCloud::ReportHost& host, const TAVRCloud::IdleOptions& options);
std::unique_ptr<StatRows> StatSql(TAVRCloud::ReportHost& host);
std::unique_ptr<VoiceRows> VoiceSql(TAVRCloud::ReportHost& host);

}  // namespace rpt
