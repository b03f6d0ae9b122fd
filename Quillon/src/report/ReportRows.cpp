#include "report/ReportRows.h"

#include "QuillonStrings.h"
#include "QuillonUtil.h"

#include "text/StringTable.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

using namespace TAVRCloud;

namespace rpt {

ReadFailure::ReadFailure(const DBString& cause) : std::runtime_error(cause.ToStr()), m_Cause(cause) {}

DBString ReadFailureText(unsigned short textId, const DBString& cause)
{
    return DBString(_S_(textId)) + L"\n" + DbCauseText(cause, IDS_SQL_INCOMPLETE);
}

long long VisitFaults::Count(const DBTime& from, const DBTime& to, int32_t lift,
                             const std::function<bool(int32_t&, DBTime&)>& next)
{
    if (m_Lift != lift) {
        m_Times.clear();
        m_Lift = lift;
    }
    while (!m_Times.empty() && m_Times.front() < from)
        m_Times.pop_front();
    for (;;) {
        if (!m_Pending) {
            if (!next(m_PendingLift, m_PendingTime))
                break;
            m_Pending = true;
        }
        if (m_PendingLift > lift || (m_PendingLift == lift && to < m_PendingTime))
            break;
        m_Pending = false;
        if (m_PendingLift == lift && !(m_PendingTime < from))
            m_Times.push_back(m_PendingTime);
    }
    return static_cast<long long>(m_Times.size());
}

namespace {

// A query that failed (not one that found no rows) ends the report with its cause.
template <class Q>
void Check(const Q& q)
{
    if (q.RmtFailed())
        throw ReadFailure(q.FailCause());
}

// The period's rows of a report query: the query's record copied into a fresh row.
template <class Msg>
bool NextOf(Msg& msg, EventA& row)
{
    if (!msg.GetSelRmt()) {
        Check(msg);
        return false;
    }
    row.Clear();
    row = static_cast<const EventA&>(msg);
    return true;
}

// The rows of a select on a channel of the server session, fetched on a thread of their own
// ahead of the report. A fetch there is one row a request and waits for its answer, so a
// report that reads two selects one row at a time has one request on the link at a time;
// with a reader on each channel both channels keep a request in flight while the report
// works on its rows, and a request lost on one is sent again at the window's next tick
// once the other's is acknowledged. What is read ahead is bounded: a report that takes its
// rows from one channel for a while leaves the other's reader waiting, not filling memory.
class RowsAhead
{
public:
    // `fetch` reads the select's next row into the given one; false at the end or on a
    // failure (which the query keeps for its caller).
    // `failed` tells, on the reader's thread, whether the select's last fetch failed.
    RowsAhead(std::function<bool(EventA&)> fetch, std::function<bool()> failed)
        : m_Fetch(std::move(fetch)), m_FetchFailed(std::move(failed)), m_Thread([this] { Run(); })
    {}
    ~RowsAhead()
    {
        {
            std::lock_guard lk(m_Mutex);
            m_Stop = true;
        }
        m_Cond.notify_all();
        // A fetch under way ends in its request's time (at once once the report is broken off).
        m_Thread.join();
    }
    RowsAhead(const RowsAhead&) = delete;
    RowsAhead& operator=(const RowsAhead&) = delete;

    // The next row in the select's order; false once the select has ended (the query then
    // tells whether it failed).
    bool Take(EventA& row)
    {
        std::unique_lock lk(m_Mutex);
        m_Cond.wait(lk, [&] { return !m_Rows.empty() || m_Ended; });
        if (m_Rows.empty()) {
            if (m_Error)
                std::rethrow_exception(std::exchange(m_Error, nullptr));
            return false;
        }
        row.Clear();
        row = m_Rows.front();
        m_Rows.pop_front();
        m_Cond.notify_all();
        return true;
    }

    // Whether the select's last fetch so far failed.
    bool Failed()
    {
        std::lock_guard lk(m_Mutex);
        return m_Failed;
    }

private:
    static constexpr size_t s_Ahead = 512;

    void Run()
    {
        for (;;) {
            {
                std::unique_lock lk(m_Mutex);
                m_Cond.wait(lk, [&] { return m_Stop || m_Rows.size() < s_Ahead; });
                if (m_Stop)
                    break;
            }
            EventA row;
            bool got = false;
            bool failed = false;
            std::exception_ptr error;
            try {
                got = m_Fetch(row);
                failed = !got && m_FetchFailed();
            } catch (...) {
                // Told where the report takes its rows, as a fetch of its own thread would be.
                error = std::current_exception();
            }
            std::lock_guard lk(m_Mutex);
            m_Error = error;
            m_Failed = failed;
            if (!got)
                break;
            m_Rows.push_back(row);
            m_Cond.notify_all();
        }
        std::lock_guard lk(m_Mutex);
        m_Ended = true;
        m_Cond.notify_all();
    }

    std::function<bool(EventA&)> m_Fetch;
    std::function<bool()> m_FetchFailed;
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::deque<EventA> m_Rows;
    std::exception_ptr m_Error;
    bool m_Stop = false;
    bool m_Ended = false;
    bool m_Failed = false;
    std::thread m_Thread;
};

// A report whose two queries are made on the program's connection: the look-back (the
// latest qualifying event before the period) and the period's events. Planned, it reads
// the look-backs of all its lifts in one grouped select and the periods of consecutive
// lifts whose codes ascend in one select ordered by lift; each lift then takes its rows
// from that select as they come (rows before its own start are passed over).
//
// On the program's own connections, a report that needs nothing of connection 1 while it
// reads splits such a select in two: the lifts at even places of the run on connection 0,
// those at odd places on connection 1, each read ahead on its own thread. While the report
// works on one lift, the next one's rows are already being read and converted on the other
// connection, and the database sorts each half on a session of its own: the driver's work
// for each row (the largest part of reading a year of events) is shared by two threads.
// Through the dispatch server the halves go on its two SQL channels, each fetched ahead by
// a reader of its own (RowsAhead): two requests in flight instead of one.
template <class Frs, class Msg, class Base = EventRows>
class AskRows : public Base
{
public:
    AskRows(ReportHost& host, bool perLift, bool twoStreams = true)
        : m_Frs(host), m_Msg(host), m_Msg2(host), m_PerLift(perLift), m_TwoStreams(twoStreams)
    {
        m_Msg2.SetConnect(host.ReportConnect(1));
        m_Streams[0].Query = &m_Msg;
        m_Streams[1].Query = &m_Msg2;
    }
    // A report that stops part-way (broken off, or on a failure) leaves no select open on
    // the server or the database: the server would hold its session's rows until the link ends.
    ~AskRows() override { CloseBatch(); }
    AskRows(const AskRows&) = delete;
    AskRows& operator=(const AskRows&) = delete;

    void Plan(const std::vector<int32_t>& lifts) override
    {
        CloseBatch();
        m_Plan.clear();
        m_Index.clear();
        m_LookDone = false;
        if (m_PerLift)
            return;
        m_Plan = lifts;
        for (size_t i = 0; i < lifts.size(); ++i)
            m_Index.emplace(lifts[i], i);
    }

    bool First(const DBTime& beg, int32_t lift, DBTime& at) override
    {
        Params();
        if (m_Index.count(lift) == 0) {
            CloseBatch();
            return Found(FindFirst(beg, lift), at);
        }
        if (!m_LookDone || !(m_LookBeg == beg)) {
            CloseBatch();
            LookBackAll(beg);
        }
        const auto it = m_Look.find(lift);
        if (it == m_Look.end())
            return false;
        at = it->second;
        return true;
    }

    bool Select(const DBTime& from, const DBTime& to, int32_t lift) override
    {
        Params();
        const auto it = m_Index.find(lift);
        if (it == m_Index.end() || !m_LookDone) {
            CloseBatch();
            return Started(PerLift(from, to, lift));
        }
        const size_t index = it->second;
        if (!(m_Batch && to == m_To && !(from < m_BatchFrom) && index >= m_Next && index < m_BatchEnd))
            OpenBatch(to, index);
        m_Next = index + 1;
        m_Lift = lift;
        m_From = from;
        m_Stream = m_Split ? (index - m_BatchStart) % 2 : 0;
        return true;
    }

    bool Next(EventA& row) override
    {
        if (!m_Batch)
            return NextOf(m_Msg, row);
        Stream& st = m_Streams[m_Stream];
        if (st.HavePending) {
            if (st.Pending.CodLift > m_Lift)
                return false;  // the next lift's rows begin
            st.HavePending = false;
            if (st.Pending.CodLift == m_Lift && !(st.Pending.DataEvent < m_From)) {
                row.Clear();
                row = st.Pending;
                return true;
            }
        }
        // The rows are copied once: into the caller's row, or put aside when a later lift's.
        const EventA& read = st.Reader ? st.Taken : static_cast<const EventA&>(*st.Query);
        for (;;) {
            if (st.Exhausted)
                return false;
            if (!(st.Reader ? st.Reader->Take(st.Taken) : st.Query->GetSelRmt())) {
                st.Exhausted = true;
                Check(*st.Query);
                return false;
            }
            if (read.CodLift > m_Lift) {
                st.Pending.Clear();
                st.Pending = read;
                st.HavePending = true;
                return false;
            }
            if (read.CodLift < m_Lift || read.DataEvent < m_From)
                continue;
            row.Clear();
            row = read;
            return true;
        }
    }

    bool Failed() const override
    {
        // A half read ahead is fetched on its reader's thread: its failure is read from the
        // reader, under the reader's lock, not from the query the reader is writing.
        for (const Stream& st : m_Streams)
            if (st.Reader ? st.Reader->Failed() : st.Query->RmtFailed())
                return true;
        return m_Frs.RmtFailed();
    }

protected:
    // The open select of several lifts that holds this planned lift: its lifts, the period
    // it reads and its number (a new one for every such select); false when there is none.
    bool BatchOf(int32_t lift, std::vector<int32_t>& lifts, DBTime& from, DBTime& to, uint64_t& number) const
    {
        const auto it = m_Index.find(lift);
        if (!m_Batch || it == m_Index.end() || it->second < m_BatchStart || it->second >= m_BatchEnd)
            return false;
        lifts.assign(m_Plan.begin() + static_cast<long>(m_BatchStart), m_Plan.begin() + static_cast<long>(m_BatchEnd));
        from = m_BatchFrom;
        to = m_To;
        number = m_BatchNo;
        return true;
    }

    // The report's own values of both queries.
    virtual void Params() {}
    // A select on connection 1 that a report reads beside a batch of connection 0 (the
    // batch's lifts, period and number), started at the same time as the batch; false when
    // it failed, for the cause its query gives.
    virtual bool HasCompanion() const { return false; }
    virtual bool StartCompanion(const std::vector<int32_t>& lifts, const DBTime& from, const DBTime& to,
                                uint64_t number)
    {
        (void)lifts, (void)from, (void)to, (void)number;
        return true;
    }
    virtual DBString CompanionCause() const { return DBString(); }
    virtual bool FindFirst(const DBTime& beg, int32_t lift) = 0;
    virtual bool PerLift(const DBTime& from, const DBTime& to, int32_t lift) = 0;

    bool Found(bool found, DBTime& at)
    {
        if (found)
            at = m_Frs.DataEvent;
        else
            Check(m_Frs);
        return found;
    }
    bool Started(bool ok)
    {
        if (!ok)
            Check(m_Msg);
        return ok;
    }

    Frs m_Frs;
    Msg m_Msg;
    Msg m_Msg2;  // the second half of a split select, on connection 1

private:
    // One select of a batch and the row it has read ahead of its lift.
    struct Stream
    {
        Msg* Query = nullptr;
        EventA Pending;
        bool HavePending = false;
        bool Exhausted = false;
        // Through the server: the select's rows fetched ahead on their channel, and the one
        // taken from them last.
        std::unique_ptr<RowsAhead> Reader;
        EventA Taken;
    };

    // In transit mode a select travels in a request of at most 4096 bytes: the lifts go in
    // as many groups as their conditions need. Direct, one select takes them all.
    size_t MaxGroup() const { return m_Msg.Host().IsTransit() ? 256 : 100000; }

    // Whether a select fits the request of transit mode, with room for the columns and the
    // grouping that the real select adds (always in direct mode).
    template <class Q>
    static bool Fits(Q& q)
    {
        if (!q.Host().IsTransit())
            return true;
        unsigned char buf[ReDirectDB::s_BufSize];
        return q.CreateRemoteSel(buf, ReDirectDB::s_BufSize - 256) > 0;
    }

    void LookBackAll(const DBTime& beg)
    {
        m_Look.clear();
        std::vector<int32_t> all(m_Plan);
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        for (size_t at = 0; at < all.size();) {
            size_t n = std::min(MaxGroup(), all.size() - at);
            std::vector<int32_t> part;
            for (;;) {
                part.assign(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + n));
                m_Frs.m_Lifts = part;
                const bool fits = n == 1 || Fits(m_Frs);
                m_Frs.m_Lifts.clear();
                if (fits)
                    break;
                n /= 2;
            }
            if (!m_Frs.FindAll(beg, part, m_Look))
                throw ReadFailure(m_Frs.FailCause());
            at += n;
        }
        m_LookBeg = beg;
        m_LookDone = true;
    }

    // The time a planned lift's rows start at: its look-back, else the period start.
    DBTime StartOf(size_t index) const
    {
        const auto it = m_Look.find(m_Plan[index]);
        return it != m_Look.end() ? it->second : m_LookBeg;
    }

    void OpenBatch(const DBTime& to, size_t index)
    {
        CloseBatch();
        // The lifts from this one on while their codes ascend and their rows start within
        // 31 days before the period (a lift quiet for longer takes a select of its own).
        const DBTime floor = m_LookBeg - DBTimeSpan(31, 0, 0, 0);
        size_t end = index + 1;
        if (!(StartOf(index) < floor))
            while (end < m_Plan.size() && end - index < MaxGroup() && m_Plan[end] > m_Plan[end - 1] &&
                   !(StartOf(end) < floor))
                ++end;
        DBTime from;
        std::vector<int32_t> lifts;
        for (;;) {
            from = StartOf(index);
            for (size_t k = index + 1; k < end; ++k)
                if (StartOf(k) < from)
                    from = StartOf(k);
            lifts.assign(m_Plan.begin() + static_cast<long>(index), m_Plan.begin() + static_cast<long>(end));
            if (end - index == 1 || !m_Msg.Host().IsTransit())
                break;
            // Split, each half's select names its own lifts beside the batch's: the longer
            // of the two must fit too.
            m_Msg.m_Lifts = lifts;
            if (m_TwoStreams)
                for (size_t k = 0; k < lifts.size(); k += 2)
                    m_Msg.m_Part.push_back(lifts[k]);
            const bool fits = Fits(m_Msg);
            m_Msg.m_Lifts.clear();
            m_Msg.m_Part.clear();
            if (fits)
                break;
            end = index + (end - index) / 2;
        }
        const bool transit = m_Msg.Host().IsTransit();
        m_Batch = true;
        m_Split = m_TwoStreams && lifts.size() >= 2;
        std::vector<int32_t> halves[2];
        for (size_t k = 0; k < lifts.size(); ++k)
            halves[m_Split ? k % 2 : 0].push_back(lifts[k]);
        // The halves (or the select and the one that goes with it on connection 1) start
        // together: the database scans and sorts the rows of each before it hands over the
        // first of them, and its two sessions do that at the same time.
        const int streams = m_Split ? 2 : 1;
        bool started[2] = {false, false};
        bool companion = true;
        auto start = [&](int h) {
            Stream& st = m_Streams[h];
            st.HavePending = false;
            st.Exhausted = false;
            // Each half is planned as the select of all the batch's lifts and keeps its
            // own lifts' rows: the two take as long as that one select and run at once.
            started[h] = st.Query->FindLifts(from, to, lifts, m_Split ? halves[h] : std::vector<int32_t>());
        };
        {
            std::jthread second;
            if (streams == 2)
                second = std::jthread(start, 1);
            else if (HasCompanion() && !transit)
                second = std::jthread([&] { companion = StartCompanion(lifts, from, to, m_BatchNo + 1); });
            start(0);
        }
        for (int h = 0; h < streams; ++h)
            if (!started[h]) {
                const DBString cause = m_Streams[h].Query->FailCause();
                CloseBatch();
                throw ReadFailure(cause);
            }
        if (transit && m_Split)
            for (int h = 0; h < streams; ++h) {
                Msg* q = m_Streams[h].Query;
                m_Streams[h].Reader = std::make_unique<RowsAhead>([q](EventA& row) {
                    if (!q->GetSelRmt())
                        return false;
                    row = static_cast<const EventA&>(*q);
                    return true;
                }, [q] { return q->RmtFailed(); });
            }
        if (!companion) {
            const DBString cause = CompanionCause();
            CloseBatch();
            throw ReadFailure(cause);
        }
        m_To = to;
        m_BatchFrom = from;
        m_BatchStart = index;
        m_BatchEnd = end;
        m_Next = index;
        ++m_BatchNo;
    }

    void CloseBatch()
    {
        if (!m_Batch)
            return;
        m_Batch = false;
        for (int h = 0; h < (m_Split ? 2 : 1); ++h) {
            // A channel carries one request at a time: its reader ends before the cancel.
            m_Streams[h].Reader.reset();
            m_Streams[h].Query->Cancel();
            m_Streams[h].Query->OneLift();
        }
        m_Split = false;
        m_Stream = 0;
    }

    bool m_PerLift;
    std::vector<int32_t> m_Plan;
    std::map<int32_t, size_t> m_Index;
    std::map<int32_t, DBTime> m_Look;
    DBTime m_LookBeg;
    bool m_LookDone = false;
    bool m_TwoStreams;
    // The open select of several lifts: its end, its earliest start, the plan's lifts it
    // holds from m_BatchStart up to m_BatchEnd, and the first of them that may still be read;
    // split in two streams or not.
    bool m_Batch = false;
    bool m_Split = false;
    DBTime m_To, m_BatchFrom;
    size_t m_BatchStart = 0, m_BatchEnd = 0, m_Next = 0;
    uint64_t m_BatchNo = 0;
    Stream m_Streams[2];
    // The lift being read, the start of its rows and its stream.
    int32_t m_Lift = 0;
    DBTime m_From;
    size_t m_Stream = 0;
};

class Pril1 : public AskRows<CPril1Frs, CPril1Msg>
{
public:
    Pril1(ReportHost& h, bool quiet, bool perLift) : AskRows(h, perLift), m_Quiet(quiet) {}

protected:
    void Params() override { m_Frs.m_Flag = m_Msg.m_Flag = m_Msg2.m_Flag = m_Quiet; }
    bool FindFirst(const DBTime& beg, int32_t lift) override { return m_Frs.Find(beg, lift, m_Quiet); }
    bool PerLift(const DBTime& from, const DBTime& to, int32_t lift) override { return m_Msg.Find(from, to, lift, m_Quiet); }

private:
    bool m_Quiet;
};

template <class Frs, class Msg>
class Plain : public AskRows<Frs, Msg>
{
public:
    Plain(ReportHost& h, bool perLift) : AskRows<Frs, Msg>(h, perLift) {}

protected:
    bool FindFirst(const DBTime& beg, int32_t lift) override { return this->m_Frs.Find(beg, lift); }
    bool PerLift(const DBTime& from, const DBTime& to, int32_t lift) override { return this->m_Msg.Find(from, to, lift); }
};

class Pril4 : public AskRows<CPril4Frs, CPril4Msg>
{
public:
    Pril4(ReportHost& h, int code, bool perLift) : AskRows(h, perLift), m_Code(code) {}

protected:
    void Params() override { m_Frs.m_NumEvent = m_Msg.m_NumEvent = m_Msg2.m_NumEvent = m_Code; }
    bool FindFirst(const DBTime& beg, int32_t lift) override { return m_Frs.Find(beg, lift, m_Code); }
    bool PerLift(const DBTime& from, const DBTime& to, int32_t lift) override { return m_Msg.Find(from, to, lift, m_Code); }

private:
    int m_Code;
};

class Pril6 : public AskRows<CPril6Frs, CPril6Msg, Pril6Rows>
{
public:
    // Its fault counts use connection 1 while the visits are read: one stream of visits.
    Pril6(ReportHost& h, int key, bool perLift)
        : AskRows(h, perLift, false), m_Err(h), m_Faults(h), m_Key(key)
    {}
    // Its fault select on connection 1 ends with the visits' (see ~AskRows).
    ~Pril6() override { CloseFaults(); }
    Pril6(const Pril6&) = delete;
    Pril6& operator=(const Pril6&) = delete;
    long long Faults(const DBTime& from, const DBTime& to, int32_t lift) override
    {
        std::vector<int32_t> lifts;
        DBTime batchFrom, batchTo;
        uint64_t batch = 0;
        // On the program's own connections, the faults of the lifts whose visits are read
        // together come in one select as well, and each visit counts those of its time;
        // otherwise one count a visit.
        if (m_Msg.Host().IsTransit() || !BatchOf(lift, lifts, batchFrom, batchTo, batch)) {
            CloseFaults();
            const long long n = m_Err.Find(from, to, lift);
            Check(m_Err);
            return n;
        }
        if (!m_FaultsOpen || m_FaultsBatch != batch)
            OpenFaults(lifts, batchFrom, batchTo, batch);
        return CountFaults(ToServerTime(from), ToServerTime(to), lift);
    }

protected:
    // The faults of the visits' lifts are selected while the visits are.
    bool HasCompanion() const override { return true; }
    bool StartCompanion(const std::vector<int32_t>& lifts, const DBTime& from, const DBTime& to,
                        uint64_t number) override
    {
        return OpenFaultsFor(lifts, from, to, number);
    }
    DBString CompanionCause() const override { return m_Faults.FailCause(); }

protected:
    void Params() override { m_Frs.m_KeySrvNum = m_Key; }
    bool FindFirst(const DBTime& beg, int32_t lift) override { return m_Frs.Find(beg, lift, m_Key); }
    bool PerLift(const DBTime& from, const DBTime& to, int32_t lift) override { return m_Msg.Find(from, to, lift); }

private:
    void OpenFaults(const std::vector<int32_t>& lifts, const DBTime& from, const DBTime& to, uint64_t batch)
    {
        if (!OpenFaultsFor(lifts, from, to, batch))
            throw ReadFailure(m_Faults.FailCause());
    }
    bool OpenFaultsFor(const std::vector<int32_t>& lifts, const DBTime& from, const DBTime& to, uint64_t batch)
    {
        CloseFaults();
        m_FaultsOpen = true;
        m_FaultsBatch = batch;
        m_Ended = false;
        m_Counts = VisitFaults();
        if (m_Faults.FindLifts(from, to, lifts))
            return true;
        CloseFaults();
        return false;
    }
    void CloseFaults()
    {
        if (!m_FaultsOpen)
            return;
        m_FaultsOpen = false;
        m_Faults.Cancel();
        m_Faults.OneLift();
    }
    long long CountFaults(const DBTime& from, const DBTime& to, int32_t lift)
    {
        return m_Counts.Count(from, to, lift, [this](int32_t& l, DBTime& t) {
            if (m_Ended)
                return false;
            if (!m_Faults.GetSelRmt()) {
                m_Ended = true;
                Check(m_Faults);
                return false;
            }
            l = m_Faults.CodLift;
            t = m_Faults.DataEvent;
            return true;
        });
    }

    CPril6Err m_Err;
    CPril6Faults m_Faults;
    int m_Key;
    bool m_FaultsOpen = false;
    uint64_t m_FaultsBatch = 0;
    bool m_Ended = false;
    VisitFaults m_Counts;
};

// A select that could not start, or a single-row query that failed, ends the report.
template <class Q>
bool Checked(Q& q, bool ok)
{
    if (!ok)
        Check(q);
    return ok;
}

class Idle : public IdleRows
{
public:
    Idle(ReportHost& h, const IdleOptions& o) : m_Frs(h, o), m_Msg(h), m_Pulse(h) {}
    bool First(const DBTime& beg, int32_t lift, DBTime& at) override
    {
        if (!Checked(m_Frs, m_Frs.Find(beg, lift)))
            return false;
        at = m_Frs.DataEvent;
        return true;
    }
    bool Select(const DBTime& from, const DBTime& to, int32_t lift) override
    {
        return Checked(m_Msg, m_Msg.Find(from, to, lift));
    }
    bool Next(EventA& row) override { return NextOf(m_Msg, row); }
    bool Failed() const override { return m_Msg.RmtFailed(); }
    bool Pulse(long long after, const DBTime& until, int32_t lift, CSostDev::bitLB bit) override
    {
        return Checked(m_Pulse, m_Pulse.Find(after, until, lift, bit));
    }

private:
    CIdleFrs m_Frs;
    CIdleMsg m_Msg;
    CIdlePulse m_Pulse;
};

class Stat : public StatRows
{
public:
    explicit Stat(ReportHost& h) : m_Frs(h), m_Sel(h) {}
    bool First(const DBTime& beg, int32_t lift, DBTime& at) override
    {
        if (!Checked(m_Frs, m_Frs.Find(beg, lift)))
            return false;
        at = m_Frs.DataRec;
        return true;
    }
    bool Select(const DBTime& from, const DBTime& to, int32_t lift) override
    {
        return Checked(m_Sel, m_Sel.Find(lift, from, to));
    }
    bool Next(StatDrivA& row) override
    {
        if (!Checked(m_Sel, m_Sel.GetSelRmt()))
            return false;
        row = static_cast<const StatDrivA&>(m_Sel);
        return true;
    }

private:
    StatDrivFrs m_Frs;
    StatDrivSelect m_Sel;
};

class Voice : public VoiceRows
{
public:
    explicit Voice(ReportHost& h) : m_Hdr(h), m_Frame(h) {}
    bool Select(const DBTime& from, const DBTime& to, int32_t lift, int seconds) override
    {
        return Checked(m_Hdr, m_Hdr.Find(from, to, lift, 0, seconds));
    }
    bool Next(HdrVoiceA& row, DBString& user) override
    {
        if (!Checked(m_Hdr, m_Hdr.GetSelRmt()))
            return false;
        row = static_cast<const HdrVoiceA&>(m_Hdr);
        user = m_Hdr.m_UserB.Name;
        return true;
    }
    bool Frames(int32_t conversation) override { return Checked(m_Frame, m_Frame.Find(conversation)); }
    bool NextFrame(FrameVoiceA& row) override
    {
        if (!Checked(m_Frame, m_Frame.GetSelRmt()))
            return false;
        row = static_cast<const FrameVoiceA&>(m_Frame);
        return true;
    }

private:
    CSavedVoiceHdr m_Hdr;
    CSavedVoiceFrame m_Frame;
};

}  // namespace

std::unique_ptr<EventRows> Pril1Sql(ReportHost& h, bool quiet, bool perLift) { return std::make_unique<Pril1>(h, quiet, perLift); }
std::unique_ptr<EventRows> Pril2Sql(ReportHost& h, bool perLift) { return std::make_unique<Plain<CPril2Frs, CPril2Msg>>(h, perLift); }
std::unique_ptr<EventRows> Pril3Sql(ReportHost& h, bool perLift) { return std::make_unique<Plain<CPril3Frs, CPril3Msg>>(h, perLift); }
std::unique_ptr<EventRows> Pril4Sql(ReportHost& h, int code, bool perLift) { return std::make_unique<Pril4>(h, code, perLift); }
std::unique_ptr<EventRows> Pril5Sql(ReportHost& h, bool perLift) { return std::make_unique<Plain<CPril5Frs, CPril5Msg>>(h, perLift); }
std::unique_ptr<Pril6Rows> Pril6Sql(ReportHost& h, int key, bool perLift) { return std::make_unique<Pril6>(h, key, perLift); }
std::unique_ptr<IdleRows> IdleSql(ReportHost& h, const IdleOptions& o) { return std::make_unique<Idle>(h, o); }
std::unique_ptr<StatRows> StatSql(ReportHost& h) { return std::make_unique<Stat>(h); }
std::unique_ptr<VoiceRows> VoiceSql(ReportHost& h) { return std::make_unique<Voice>(h); }

}  // namespace rpt
