#include "report/Appendix.h"

#include "QuillonUtil.h"

#include "model/Tables.h"
#include "text/StringTable.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace TAVRCloud;

namespace rpt {

namespace {

// The chosen faults as masks of the state's bytes, for the test of every row: the bits that
// the state keeps apart (idle, no information, no link) are asked one by one.
class ChosenFaults
{
public:
    explicit ChosenFaults(const FaultSet& f)
    {
        for (int b = 0; b <= 42; ++b) {
            if (!f[static_cast<size_t>(b)])
                continue;
            if (b == CSostDev::bitIdle || b == CSostDev::bitNoInfo || b == CSostDev::bitNoLink)
                m_Apart.push_back(b);
            else
                m_Mask[b / 6] = static_cast<unsigned char>(m_Mask[b / 6] | (1u << (b % 6)));
        }
    }
    bool In(const CSostDev& state) const
    {
        for (size_t k = 0; k < sizeof m_Mask; ++k)
            if ((state.m_Data[k] & m_Mask[k]) != 0)
                return true;
        for (int b : m_Apart)
            if (state.tstBit(b))
                return true;
        return false;
    }

private:
    unsigned char m_Mask[sizeof(CSostDev::m_Data)] = {};
    std::vector<int> m_Apart;
};

// The dangerous states of appendix 5, in the order they are listed.
constexpr int kDanger[] = {CSostDev::bitShaft, CSostDev::bitSafetyChain, CSostDev::bitChainShort,
                           CSostDev::bitUnauthMove};

bool Dangerous(const CSostDev& s)
{
    for (int b : kDanger)
        if (s.tstBit(b))
            return true;
    return false;
}

// The lifts of the run, in their order, to the rows before the first of them is read.
void PlanRows(EventRows& rows, const Run& run)
{
    std::vector<int32_t> codes;
    codes.reserve(run.Lifts.size());
    for (const CLiftB* l : run.Lifts)
        codes.push_back(l->m_IdDB);
    rows.Plan(codes);
}

DBTime LookBack(EventRows& rows, const Run& run, int32_t lift)
{
    DBTime at;
    return rows.First(run.Beg, lift, at) ? at : run.Beg;
}

DBTime Later(const DBTime& a, const DBTime& b)
{
    return a < b ? b : a;
}

}  // namespace

namespace {

// The calendar parts of a count of seconds since 1970-01-01 00:00:00 (the proleptic
// Gregorian calendar, counted from 1 March so that the leap day ends a year).
LocalClock::Parts Civil(long long secs)
{
    long long days = secs / 86400;
    long long rest = secs % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    LocalClock::Parts p;
    p.Year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    p.Mon = static_cast<int>(m);
    p.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    p.Hour = static_cast<int>(rest / 3600);
    p.Min = static_cast<int>(rest / 60 % 60);
    p.Sec = static_cast<int>(rest % 60);
    return p;
}

LocalClock::Parts PartsOf(const std::tm& tm)
{
    LocalClock::Parts p;
    p.Year = tm.tm_year + 1900;
    p.Mon = tm.tm_mon + 1;
    p.Day = tm.tm_mday;
    p.Hour = tm.tm_hour;
    p.Min = tm.tm_min;
    p.Sec = tm.tm_sec;
    return p;
}

bool Same(const LocalClock::Parts& a, const LocalClock::Parts& b)
{
    return a.Year == b.Year && a.Mon == b.Mon && a.Day == b.Day && a.Hour == b.Hour && a.Min == b.Min &&
           a.Sec == b.Sec;
}

}  // namespace

LocalClock::Parts LocalClock::Of(const DBTime& t)
{
    const long long secs = static_cast<long long>(t.GetTime());
    const long long key = secs >= 0 ? secs / 3600 : -((-secs + 3599) / 3600);
    Hour& h = m_Hours[static_cast<size_t>(key) % kHours];
    if (!h.Set || h.Key != key) {
        h.Set = true;
        h.Key = key;
        h.Steady = false;
        // The hour counts as steady when the C library gives both its ends the same offset
        // and the parts that the offset makes (a zone that counts leap seconds does not).
        std::tm a{}, b{};
        const std::time_t from = static_cast<std::time_t>(key * 3600), to = from + 3599;
        if (localtime_r(&from, &a) != nullptr && localtime_r(&to, &b) != nullptr && a.tm_gmtoff == b.tm_gmtoff &&
            a.tm_year > 0 && a.tm_year < 8000 && Same(Civil(key * 3600 + a.tm_gmtoff), PartsOf(a)) &&
            Same(Civil(key * 3600 + 3599 + b.tm_gmtoff), PartsOf(b))) {
            h.Offset = a.tm_gmtoff;
            h.Steady = true;
        }
    }
    if (!h.Steady) {
        LocalClock::Parts p;
        p.Year = t.Year();
        p.Mon = t.Mon();
        p.Day = t.Day();
        p.Hour = t.Hour();
        p.Min = t.Min();
        p.Sec = t.Sec();
        return p;
    }
    return Civil(secs + h.Offset);
}

DBTime LocalClock::HourOf(int year, int mon, int day, int hour)
{
    const long long key = ((static_cast<long long>(year) * 12 + mon) * 31 + day) * 24 + hour;
    Start& s = m_Starts[static_cast<size_t>(key >= 0 ? key : -key) % kHours];
    if (s.Key != key) {
        s.Key = key;
        s.At = DBTime(year, mon, day, hour, 0, 0);
    }
    return s.At;
}

std::string LocalClock::Text(const DBTime& t)
{
    const Parts p = Of(t);
    if (p.Year < 0 || p.Year > 9999) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", p.Day, p.Mon, p.Year, p.Hour, p.Min);
        return buf;
    }
    std::string r = "00.00.0000 00:00";
    auto two = [&r](size_t at, int v) {
        r[at] = static_cast<char>('0' + v / 10);
        r[at + 1] = static_cast<char>('0' + v % 10);
    };
    two(0, p.Day);
    two(3, p.Mon);
    two(6, p.Year / 100);
    two(8, p.Year % 100);
    two(11, p.Hour);
    two(14, p.Min);
    return r;
}

FaultSet DefaultFaults()
{
    FaultSet f{};
    for (int b = 0; b <= 42; ++b)
        f[static_cast<size_t>(b)] = CSostDev::IsError(static_cast<CSostDev::bitLB>(b));
    return f;
}

bool LiftShows(const CLiftB& lift, const CSostDev& state, int bit)
{
    // The bit first: the lift's own states are looked up only for the few bits a record has.
    if (!state.tstBit(bit))
        return false;
    const CStateB* d = lift.FindUserState(static_cast<CSostDev::bitLB>(bit));
    return d == nullptr || d->m_Disabl == 0;
}

long long Minutes(const DBTime& from, const DBTime& to)
{
    return (to - from).GetTotalSeconds() / 60;
}

DBTime DayStart(const DBTime& t)
{
    return DBTime(t.Year(), t.Mon(), t.Day(), 0, 0, 0);
}

DBTime DayEnd(const DBTime& t)
{
    return DayStart(t) + DBTimeSpan(0, 23, 59, 59);
}

void HeadDates(RepStrmW& out, const DBTime& beg, const DBTime& endDate, const DBString& team)
{
    out << "&1;" << beg.DatShortString() << RepStrmW::endl;
    out << "&2;" << endDate.DatShortString() << RepStrmW::endl;
    out << "&3;" << team << RepStrmW::endl;
}

void HeadFilters(RepStrmW& out, const DBString& owner, const DBString& mehan, const DBString& brig, int first)
{
    const DBString* f[] = {&owner, &mehan, &brig};
    for (int i = 0; i < 3; ++i) {
        out << "&" << static_cast<long>(first + i) << ";";
        out << (f[i]->empty() ? _S_(3157) : *f[i]) << RepStrmW::endl;
    }
}

void CloseAppendix(RepStrmW& out, long long records, long long minutes)
{
    out << ">" << RepStrmW::endl << "$10;" << records << "$50;" << IntervStr(static_cast<long>(minutes)) << "@"
        << RepStrmW::endl;
}

// ---------------------------------------------------------------------------------------
// the records

namespace {

// The texts that the records of a run repeat, each made once: the faults' names and the
// durations of up to a week (a string-table text formatted for every record costs more
// than the rest of the record).
class RunTexts
{
public:
    const std::string& Fault(int bit)
    {
        const size_t b = static_cast<size_t>(bit);
        if (!m_HaveFault[b]) {
            m_Fault[b] = CSostDev::naimSost(static_cast<CSostDev::bitLB>(bit)).ToStr();
            m_HaveFault[b] = true;
        }
        return m_Fault[b];
    }
    const std::string& Interval(long long minutes)
    {
        if (minutes < 0 || minutes >= kMinutes) {
            m_Other = IntervStr(static_cast<long>(minutes));
            return m_Other;
        }
        if (m_Interval.empty()) {
            m_Interval.resize(kMinutes);
            m_HaveInterval.resize(kMinutes);
        }
        const size_t m = static_cast<size_t>(minutes);
        if (!m_HaveInterval[m]) {
            m_Interval[m] = IntervStr(static_cast<long>(minutes));
            m_HaveInterval[m] = true;
        }
        return m_Interval[m];
    }

private:
    static constexpr long long kMinutes = 7 * 24 * 60;
    std::array<std::string, 43> m_Fault;
    std::array<bool, 43> m_HaveFault{};
    std::vector<std::string> m_Interval;
    std::vector<bool> m_HaveInterval;
    std::string m_Other;
};

// What every appendix writes of its records, through one writer for the whole run: the
// record's number and the lift's address (converted once a lift), times as ConvertTime's
// mode 0 writes them (from the clock's hour offsets, not the C library's conversion of
// every time), durations and fault names made once a run, and an event's text converted
// once while it repeats (a lift's records mostly carry the same one).
class RecordWriter
{
public:
    explicit RecordWriter(Run& run) : m_Run(run) {}

    // "$1;" the next record number, "$2;" the lift's address.
    RecordWriter& Head(const CLiftB& lift)
    {
        if (m_Lift != &lift) {
            m_Address = lift.FullAdr().ToStr();
            m_Lift = &lift;
        }
        *m_Run.Out << "$1;" << ++m_Run.Records << "$2;" << m_Address;
        return *this;
    }
    const std::string& Time(const DBTime& t)
    {
        m_Time = m_Clock.Text(t);
        return m_Time;
    }
    const std::string& Interval(long long minutes) { return m_Texts.Interval(minutes); }
    const std::string& Fault(int bit) { return m_Texts.Fault(bit); }
    const std::string& Name(const DBString& text)
    {
        if (!m_HaveName || text != m_NameWide) {
            m_NameWide = text;
            m_Name = text.ToStr();
            m_HaveName = true;
        }
        return m_Name;
    }
    LocalClock& Clock() { return m_Clock; }
    RepStrmW& Out() { return *m_Run.Out; }

private:
    Run& m_Run;
    LocalClock m_Clock;
    RunTexts m_Texts;
    const CLiftB* m_Lift = nullptr;
    std::string m_Address;
    std::string m_Time;
    bool m_HaveName = false;
    DBString m_NameWide;
    std::string m_Name;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// appendix 1

namespace {

bool InNight(int hour)
{
    return hour == 23 || hour <= 7;
}

// Both ends within one night (23:00 to 07:59:59 of the next morning).
bool NightOnly(LocalClock& clock, const DBTime& start, const DBTime& end)
{
    const LocalClock::Parts s = clock.Of(start);
    if (!InNight(s.Hour) || !InNight(clock.Of(end).Hour))
        return false;
    DBTime night = clock.HourOf(s.Year, s.Mon, s.Day, 23);
    if (s.Hour <= 7)
        night = night - DBTimeSpan(1, 0, 0, 0);
    const DBTime nightEnd = night + DBTimeSpan(0, 8, 59, 59);
    return night <= start && start <= nightEnd && night <= end && end <= nightEnd;
}

// The incidents of one lift; false when the run is to stop.
bool Pril1Incidents(Run& run, EventRows& rows, const Pril1Options& o, const ChosenFaults& chosen,
                    const CLiftB& lift, RecordWriter& out)
{
    const DBTime after = run.End + DBTimeSpan(0, 9, 0, 0);
    EventA row;
    bool have = rows.Next(row);
    while (have) {
        if (run.Stopped())
            return false;
        if (run.End < row.DataEvent)
            return true;
        if (!chosen.In(row.Sost)) {
            have = rows.Next(row);
            continue;
        }
        const DBTime start = row.DataEvent;
        const DBTime shownStart = Later(start, run.Beg);
        DBTime end = after, shownEnd = run.End;
        const CSostDev state(row.Sost);
        while ((have = rows.Next(row))) {
            if (run.Stopped())
                return false;
            if (!chosen.In(row.Sost)) {
                end = row.DataEvent;
                shownEnd = row.DataEvent < run.End ? row.DataEvent : run.End;
                break;
            }
        }
        if (have)
            have = rows.Next(row);
        if (shownEnd <= run.Beg || NightOnly(out.Clock(), start, end))
            continue;
        if (o.MinDuration != 0 && Minutes(start, end) <= o.MinDuration)
            continue;
        const long long shown = Minutes(shownStart, shownEnd);
        out.Head(lift);
        out.Out() << "$3;" << out.Time(shownStart);
        out.Out() << "$4;" << out.Time(shownEnd) << "$5;" << out.Interval(shown) << RepStrmW::endl;
        for (int b = 0; b <= 42; ++b)
            if (o.Faults[static_cast<size_t>(b)] && LiftShows(lift, state, b))
                out.Out() << "$6;" << out.Fault(b) << RepStrmW::endl;
        out.Out() << "@" << RepStrmW::endl;
        run.Minutes += shown;
    }
    return !run.Stopped();
}

// A record for a lift without any chosen fault in the period; false when the run is to stop.
bool Pril1Absence(Run& run, EventRows& rows, const ChosenFaults& chosen, const CLiftB& lift, RecordWriter& out)
{
    bool key = false, clean = true;
    const int keyCode = EventA::ConvNum(CSostDev::bitKeyServ);
    EventA row;
    while (rows.Next(row)) {
        if (run.Stopped())
            return false;
        if (run.End < row.DataEvent)
            break;
        // The service-key bit counts only while an insertion told of the key.
        CSostDev s(row.Sost);
        if ((row.Flags & 2) == 0) {
            if (row.Num == keyCode) {
                s.clrBit(CSostDev::bitKeyServ);
                key = false;
            } else if (!key) {
                s.clrBit(CSostDev::bitKeyServ);
            }
        } else if (s.tstBit(CSostDev::bitKeyServ) && (row.Flags & 4) != 0) {
            key = true;
        } else if (!key) {
            s.clrBit(CSostDev::bitKeyServ);
        }
        if (chosen.In(s)) {
            if (run.Beg <= row.DataEvent)
                return true;
            clean = false;
        } else if (row.DataEvent <= run.Beg) {
            clean = true;
        }
    }
    if (run.Stopped())
        return false;
    if (clean)
        out.Head(lift).Out() << "@" << RepStrmW::endl;
    return true;
}

}  // namespace

void Pril1Work(Run& run, EventRows& rows, const Pril1Options& o)
{
    RecordWriter out(run);
    const ChosenFaults chosen(o.Faults);
    PlanRows(rows, run);
    for (size_t i = 0; i < run.Lifts.size(); ++i) {
        run.Post(static_cast<int>(i));
        if (run.Stopped())
            return;
        const CLiftB& lift = *run.Lifts[i];
        rows.Select(LookBack(rows, run, lift.m_IdDB), run.End + DBTimeSpan(0, 9, 0, 0), lift.m_IdDB);
        if (run.Stopped())
            return;
        if (!(o.Absence ? Pril1Absence(run, rows, chosen, lift, out) : Pril1Incidents(run, rows, o, chosen, lift, out)))
            return;
    }
}

// ---------------------------------------------------------------------------------------
// appendix 2

void ErrTab::Insert(int code, const wchar_t* name, const DBTime& beg, const DBTime& end)
{
    auto byCode = [](const ErrItem& a, int c) { return a.Code < c; };
    auto it = std::lower_bound(m_Items.begin(), m_Items.end(), code, byCode);
    if (it == m_Items.end() || it->Code != code) {
        ErrItem item;
        item.Code = code;
        item.Name = name != nullptr ? DBString(name) : DBString();
        it = m_Items.insert(it, std::move(item));
    }
    auto byStart = [](const InervItem& a, const DBTime& t) { return a.Beg < t; };
    auto at = std::lower_bound(it->Interv.begin(), it->Interv.end(), beg, byStart);
    if (at != it->Interv.end() && !(beg < at->Beg))
        return;
    it->Interv.insert(at, InervItem{beg, end});
}

size_t ErrTab::TotalIntervals() const
{
    size_t n = 0;
    for (const ErrItem& e : m_Items)
        n += e.Interv.size();
    return n;
}

void Pril2Work(Run& run, EventRows& rows, const Pril2Options& o)
{
    RecordWriter out(run);
    const ChosenFaults chosen(o.Faults);
    PlanRows(rows, run);
    for (size_t i = 0; i < run.Lifts.size(); ++i) {
        run.Post(static_cast<int>(i));
        if (run.Stopped())
            return;
        const CLiftB& lift = *run.Lifts[i];
        rows.Select(LookBack(rows, run, lift.m_IdDB), run.End, lift.m_IdDB);
        if (run.Stopped())
            return;
        ErrTab tab;
        EventA row;
        bool have = rows.Next(row);
        while (have) {
            if (run.Stopped())
                return;
            const int s = row.BitSost;
            if (s < 0 || s > 42 || !o.Faults[static_cast<size_t>(s)]) {
                have = rows.Next(row);
                continue;
            }
            const DBTime beg = Later(row.DataEvent, run.Beg);
            const int code = row.Num;
            const DBString name = row.Name;
            DBTime end = run.End;
            while ((have = rows.Next(row))) {
                if (run.Stopped())
                    return;
                if (!chosen.In(row.Sost) || (row.Num == code && (row.Flags & 2) == 0)) {
                    end = row.DataEvent;
                    break;
                }
            }
            if (have)
                have = rows.Next(row);
            if (end <= run.Beg || Minutes(beg, end) <= 10)
                continue;
            tab.Insert(code, name.c_str(), beg, end);
        }
        if (run.Stopped())
            return;
        const bool any = o.AnyFault && tab.TotalIntervals() >= static_cast<size_t>(o.Repeats);
        for (const ErrItem& e : tab.Items()) {
            if (e.Interv.empty() || (e.Interv.size() < static_cast<size_t>(o.Repeats) && !any))
                continue;
            for (const InervItem& v : e.Interv) {
                const long long m = Minutes(v.Beg, v.End);
                out.Head(lift).Out() << "$3;" << out.Time(v.Beg);
                out.Out() << "$4;" << out.Time(v.End) << "$5;" << out.Interval(m) << "$6;" << out.Name(e.Name)
                          << "@" << RepStrmW::endl;
                run.Minutes += m;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// appendices 3 to 6: stays opened by one kind of row and closed by another

namespace {

// One lift's stays: open(row) starts one, close(row) ends it; write(start, end, row of the
// opening) writes it when it ends after the period start. False when the run is to stop.
template <class Open, class Close, class Write>
bool Stays(Run& run, EventRows& rows, Open open, Close close, Write write)
{
    EventA row;
    bool have = rows.Next(row);
    while (have) {
        if (run.Stopped())
            return false;
        if (!open(row)) {
            have = rows.Next(row);
            continue;
        }
        const DBTime beg = Later(row.DataEvent, run.Beg);
        EventA first;
        first = row;
        DBTime end = run.End;
        while ((have = rows.Next(row))) {
            if (run.Stopped())
                return false;
            if (close(row)) {
                end = row.DataEvent;
                break;
            }
        }
        if (have)
            have = rows.Next(row);
        if (end <= run.Beg)
            continue;
        write(beg, end, first);
    }
    return !run.Stopped();
}

// The walk of appendices 3 to 5 over the lifts; stays(lift) reads and writes one lift.
template <class PerLift>
void EachLift(Run& run, EventRows& rows, PerLift stays)
{
    PlanRows(rows, run);
    for (size_t i = 0; i < run.Lifts.size(); ++i) {
        run.Post(static_cast<int>(i));
        if (run.Stopped())
            return;
        const CLiftB& lift = *run.Lifts[i];
        rows.Select(LookBack(rows, run, lift.m_IdDB), run.End, lift.m_IdDB);
        if (run.Stopped() || !stays(lift))
            return;
    }
}

}  // namespace

void Pril3Work(Run& run, EventRows& rows)
{
    RecordWriter out(run);
    EachLift(run, rows, [&](const CLiftB& lift) {
        return Stays(
            run, rows, [](const EventA& r) { return (r.Flags & 6) == 6; },
            [](const EventA& r) { return (r.Flags & 2) == 0; },
            [&](const DBTime& beg, const DBTime& end, const EventA& first) {
                const long long m = Minutes(beg, end);
                out.Head(lift).Out() << "$3;" << out.Time(beg);
                out.Out() << "$4;" << out.Time(end) << "$5;" << out.Interval(m) << "$6;" << out.Name(first.Name)
                          << "@" << RepStrmW::endl;
                run.Minutes += m;
            });
    });
}

void Pril4Work(Run& run, EventRows& rows)
{
    RecordWriter out(run);
    EachLift(run, rows, [&](const CLiftB& lift) {
        return Stays(
            run, rows, [](const EventA& r) { return (r.Flags & 2) != 0; },
            [](const EventA& r) { return (r.Flags & 2) == 0; },
            [&](const DBTime& beg, const DBTime& end, const EventA& first) {
                const long long m = Minutes(beg, end);
                if (m <= 10)
                    return;
                out.Head(lift).Out() << "$3;" << out.Time(beg) << "$6;" << out.Name(first.Name) << RepStrmW::endl;
                out.Out() << "$4;" << out.Time(end) << "$5;" << out.Interval(m) << "@" << RepStrmW::endl;
                run.Minutes += m;
            });
    });
}

void Pril5Work(Run& run, EventRows& rows)
{
    RecordWriter out(run);
    EachLift(run, rows, [&](const CLiftB& lift) {
        return Stays(
            run, rows, [](const EventA& r) { return (r.Flags & 4) != 0 && Dangerous(r.Sost); },
            [](const EventA& r) { return !Dangerous(r.Sost); },
            [&](const DBTime& beg, const DBTime& end, const EventA& first) {
                const long long m = Minutes(beg, end);
                out.Head(lift).Out() << "$3;" << out.Time(beg);
                out.Out() << "$4;" << out.Time(end) << "$5;" << out.Interval(m);
                for (int b : kDanger)
                    if (first.Sost.tstBit(b))
                        out.Out() << "$6;" << out.Fault(b) << RepStrmW::endl;
                out.Out() << "@" << RepStrmW::endl;
                run.Minutes += m;
            });
    });
}

void Pril6Work(Run& run, Pril6Rows& rows, int key)
{
    RecordWriter out(run);
    PlanRows(rows, run);
    for (size_t i = 0; i < run.Lifts.size(); ++i) {
        if (run.Stopped())
            return;
        run.Post(static_cast<int>(i) + 1);
        const CLiftB& lift = *run.Lifts[i];
        rows.Select(LookBack(rows, run, lift.m_IdDB), run.End, lift.m_IdDB);
        if (run.Stopped())
            return;
        const bool go = Stays(
            run, rows, [key](const EventA& r) { return (r.Flags & 6) == 6 && r.KeySrv == key; },
            [](const EventA& r) { return (r.Flags & 2) == 0; },
            [&](const DBTime& beg, const DBTime& end, const EventA&) {
                const long long m = Minutes(beg, end);
                const long long faults = rows.Faults(beg, end, lift.m_IdDB);
                out.Head(lift).Out() << "$3;" << out.Time(beg);
                out.Out() << "$4;" << out.Time(end) << "$5;" << out.Interval(m) << "$7;" << faults << "@"
                          << RepStrmW::endl;
                run.Minutes += m;
            });
        if (!go)
            return;
    }
}

std::vector<int> Pril4Bits()
{
    std::vector<int> bits;
    for (int b = 0; b <= 23; ++b)
        bits.push_back(b);
    for (int b = 40; b <= 42; ++b)
        bits.push_back(b);
    return bits;
}

}  // namespace rpt
