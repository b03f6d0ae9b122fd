// The six appendix reports without windows: each walks the chosen lifts, reads every
// lift's rows (ReportRows.h) and writes its records into the report data file. The dialogs
// run them on their worker; the tests run them on rows from the database or from memory.
#pragma once

#include "report/ReportRows.h"
#include "report/RepStrmW.h"

#include "bus/SostDev.h"
#include "model/Lift.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rpt {

using FaultSet = std::array<bool, 43>;  // one flag per lift state bit 0..42

// The default choice of faults: the fault bits of the lift state.
FaultSet DefaultFaults();
// A bit the state has and the lift reports (its state definition for the bit is not off).
bool LiftShows(const TAVRCloud::CLiftB& lift, const CSostDev& state, int bit);

// What one run of a report shares: the lifts, the period, the stop flag, the data file and
// the running counters.
struct Run
{
    std::vector<TAVRCloud::CLiftB*> Lifts;
    DBTime Beg;  // 00:00:00 of the first day
    DBTime End;  // 23:59:59 of the last day
    const std::atomic<bool>* Abort = nullptr;
    RepStrmW* Out = nullptr;
    // The lift whose turn begins (the value each report posts).
    std::function<void(int)> Progress;
    long long Records = 0;
    long long Minutes = 0;

    bool Stopped() const { return Abort != nullptr && Abort->load(); }
    void Post(int value) const
    {
        if (Progress)
            Progress(value);
    }
};

// Whole minutes of a stay (seconds / 60, truncated).
long long Minutes(const DBTime& from, const DBTime& to);
// 23:59:59 of the day of t.
DBTime DayEnd(const DBTime& t);
// 00:00:00 of the day of t.
DBTime DayStart(const DBTime& t);

// The header's dates and team ("&1;", "&2;", "&3;"), and the three filters ("&10;" to
// "&12;", text 3157 for an empty one); endDate is the chosen end date.
void HeadDates(RepStrmW& out, const DBTime& beg, const DBTime& endDate, const DBString& team);
void HeadFilters(RepStrmW& out, const DBString& owner, const DBString& mehan, const DBString& brig,
                 int first = 10);
// The closing record of the appendix reports: ">", "$10;" records, "$50;" the total.
void CloseAppendix(RepStrmW& out, long long records, long long minutes);

// The local calendar parts of the many times a report writes. The C library reads the
// zone's rules at every conversion (past the zone file's last change it parses the rule text
// again each time), so the offset from UTC is kept by the hour, checked at both ends of the
// hour, and the parts are worked out from it; an hour in which the offset changes is
// converted by the C library time by time. The parts are those of DBTime's own.
class LocalClock
{
public:
    struct Parts
    {
        int Year = 1970, Mon = 1, Day = 1, Hour = 0, Min = 0, Sec = 0;
    };
    Parts Of(const DBTime& t);
    // "dd.mm.yyyy hh:mm", as ConvertTime writes it in its mode 0.
    std::string Text(const DBTime& t);
    // The local time hour:00:00 of the day, as DBTime makes it from these parts.
    DBTime HourOf(int year, int mon, int day, int hour);

private:
    struct Hour
    {
        bool Set = false;
        long long Key = 0;
        long Offset = 0;
        bool Steady = false;
    };
    // By hour, for almost two years: the lifts of a run come back to the same hours.
    static constexpr size_t kHours = 16384;
    std::vector<Hour> m_Hours = std::vector<Hour>(kHours);
    // The C library's answers for local hours by their parts (it reads the zone file at
    // every conversion), one slot for each hour of almost two years.
    struct Start
    {
        long long Key = -1;
        DBTime At;
    };
    std::vector<Start> m_Starts = std::vector<Start>(kHours);
};

struct Pril1Options
{
    FaultSet Faults{};
    int MinDuration = 10;  // minutes; incidents up to it are left out (0: none)
    bool Absence = false;  // list the lifts without any chosen fault instead
};
void Pril1Work(Run& run, EventRows& rows, const Pril1Options& options);

// The repeated faults of one lift: the intervals of each fault, by fault code.
struct InervItem
{
    DBTime Beg;
    DBTime End;
};
struct ErrItem
{
    std::vector<InervItem> Interv;
    int Code = 0;
    DBString Name;
};
class ErrTab
{
public:
    // One interval more of the fault with that code; the same start twice keeps the first.
    void Insert(int code, const wchar_t* name, const DBTime& beg, const DBTime& end);
    const std::vector<ErrItem>& Items() const { return m_Items; }
    size_t TotalIntervals() const;

private:
    std::vector<ErrItem> m_Items;
};

struct Pril2Options
{
    FaultSet Faults{};
    int Repeats = 2;      // N
    bool AnyFault = false;  // count the intervals of all faults together
};
void Pril2Work(Run& run, EventRows& rows, const Pril2Options& options);
void Pril3Work(Run& run, EventRows& rows);
void Pril4Work(Run& run, EventRows& rows);
void Pril5Work(Run& run, EventRows& rows);
void Pril6Work(Run& run, Pril6Rows& rows, int key);

// The 27 faults of appendix 4's box: state bits 0..23 and 40..42.
std::vector<int> Pril4Bits();

}  // namespace rpt
