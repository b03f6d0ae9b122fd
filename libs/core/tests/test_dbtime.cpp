// DBTime and DBTimeSpan: calendar parts, text forms, OLE dates, month and hour
// arithmetic, and the ordering rules of the empty time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "base/DBTime.h"

namespace
{

// Sets TZ for the scope of a test and restores the caller's zone afterwards.
class ScopedTZ
{
public:
    explicit ScopedTZ(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_Old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTZ()
    {
        if (m_Old)
            setenv("TZ", m_Old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTZ(const ScopedTZ&) = delete;
    ScopedTZ& operator=(const ScopedTZ&) = delete;

private:
    std::optional<std::string> m_Old;
};

// A fixed clock for CurDate and LastOperDay.
std::time_t g_FakeNow = 0;
std::time_t FakeClock()
{
    return g_FakeNow;
}

class ScopedClock
{
public:
    explicit ScopedClock(std::time_t now)
    {
        g_FakeNow = now;
        DBTime::SetClockForTest(&FakeClock);
    }
    ~ScopedClock() { DBTime::SetClockForTest(nullptr); }
};

// Moscow (UTC+3, no daylight saving) unless a test says otherwise; CTest sets
// the same zone, this keeps the binary right when run by hand.
class DBTimeTest : public ::testing::Test
{
protected:
    ScopedTZ m_Zone{"Europe/Moscow"};
};

struct Parts
{
    int y, mo, d, h, mi, s;
};

void ExpectParts(const DBTime& t, const Parts& p)
{
    EXPECT_EQ(t.Year(), p.y);
    EXPECT_EQ(t.Mon(), p.mo);
    EXPECT_EQ(t.Day(), p.d);
    EXPECT_EQ(t.Hour(), p.h);
    EXPECT_EQ(t.Min(), p.mi);
    EXPECT_EQ(t.Sec(), p.s);
}

DBTime Make(const Parts& p)
{
    return DBTime(p.y, p.mo, p.d, p.h, p.mi, p.s);
}

} // namespace

TEST_F(DBTimeTest, ConstructorsPlaceLocalTimeAndRefuseTimesBeforeTheEpoch)
{
    EXPECT_EQ(DBTime(2024, 3, 5, 14, 7, 9).GetTime(), 1709636829);
    EXPECT_EQ(DBTime(5, 3, 2024).GetTime(), DBTime(2024, 3, 5, 0, 0, 0).GetTime());

    // Out-of-range parts carry over.
    ExpectParts(DBTime(2024, 2, 30, 0, 0, 0), {2024, 3, 1, 0, 0, 0});
    ExpectParts(DBTime(2023, 13, 1, 0, 0, 0), {2024, 1, 1, 0, 0, 0});
    ExpectParts(DBTime(2023, 1, 1, 24, 0, 60), {2023, 1, 2, 0, 1, 0});
    ExpectParts(DBTime(31, 4, 2023), {2023, 5, 1, 0, 0, 0});

    // Before the epoch, at it (0 is the empty time) and just after it
    // (the epoch is 03:00 local in Moscow).
    EXPECT_TRUE(DBTime(1960, 1, 1, 0, 0, 0).IsEmpty());
    EXPECT_TRUE(DBTime(1970, 1, 1, 0, 0, 0).IsEmpty());
    EXPECT_TRUE(DBTime(1970, 1, 1, 3, 0, 0).IsEmpty());
    EXPECT_EQ(DBTime(1970, 1, 1, 3, 0, 1).GetTime(), 1);
    // Parts the C library cannot place.
    EXPECT_TRUE(DBTime(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 1, 0, 0, 0).IsEmpty());
    EXPECT_TRUE(DBTime(std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 1, 0, 0, 0).IsEmpty());
    EXPECT_TRUE(DBTime().IsEmpty());
}

TEST_F(DBTimeTest, CalendarPartsAndWeekdays)
{
    DBTime tue(2024, 3, 5, 14, 7, 9);
    ExpectParts(tue, {2024, 3, 5, 14, 7, 9});
    EXPECT_EQ(tue.Year1(), 4);
    EXPECT_EQ(tue.Year2(), 24);
    EXPECT_EQ(DBTime(2010, 6, 1, 0, 0, 0).Year2(), 10);

    struct
    {
        int day;
        int dayOfWeek; // 1 Sunday
        int dayWeek;   // 1 Monday
        bool job;
    } const rows[] = {
        {4, 2, 1, true},   // Monday
        {5, 3, 2, true},   // Tuesday
        {8, 6, 5, true},   // Friday
        {9, 7, 6, false},  // Saturday
        {10, 1, 7, false}, // Sunday
    };
    for (const auto& r : rows)
    {
        DBTime t(r.day, 3, 2024);
        EXPECT_EQ(t.GetDayOfWeek(), r.dayOfWeek) << r.day;
        EXPECT_EQ(t.DayWeek(), r.dayWeek) << r.day;
        EXPECT_EQ(t.testJob(), r.job) << r.day;
    }

    // The empty time reads as the epoch in local time.
    ExpectParts(DBTime(), {1970, 1, 1, 3, 0, 0});
    EXPECT_EQ(DBTime().GetDayOfWeek(), 5); // a Thursday
    // A value the C library cannot break down reads as the epoch too.
    ExpectParts(DBTime(std::numeric_limits<std::time_t>::max()), {1970, 1, 1, 3, 0, 0});
}

TEST_F(DBTimeTest, TextForms)
{
    DBTime t(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(t.DatString(), L"05 марта 2024 г.");
    EXPECT_EQ(t.DatODBCString(), L"{ts '2024-03-05 14:07:09'}");
    EXPECT_EQ(t.DatShortString(), L"05.03.2024");
    EXPECT_EQ(t.DatShort2String(), L"05.03.24");
    EXPECT_EQ(t.TimShortString(), L"14:07:09");
    EXPECT_EQ(t.DatTimString(), L"05.03.2024 14:07:09 ");
    EXPECT_EQ(t.DatTimStr(), "05.03.2024 14:07:09 ");
    EXPECT_EQ(t.DatTimForLog(), "05.03.2024 14:07.09");

    DBTime empty;
    EXPECT_EQ(empty.DatString(), L"не задана");
    EXPECT_EQ(empty.DatODBCString(), L"{ts '1900-01-01 00:00:00'}");
    EXPECT_EQ(empty.DatShortString(), L"00.00.0000");
    EXPECT_EQ(empty.DatShort2String(), L"00.00.00");
    EXPECT_EQ(empty.TimShortString(), L"00:00:00");
    EXPECT_EQ(empty.DatTimString(), L"00.00.0000 00:00:00 ");
    EXPECT_EQ(empty.DatTimStr(), "00.00.0000 00:00:00 ");
    EXPECT_EQ(empty.DatTimForLog(), "00.00.0000 00:00.00");

    // Two-digit years keep their leading zero; the narrow forms are UTF-8.
    DBTime y2k(2005, 11, 30, 23, 59, 58);
    EXPECT_EQ(y2k.DatShort2String(), L"30.11.05");
    EXPECT_EQ(y2k.DatODBCString(), L"{ts '2005-11-30 23:59:58'}");
    EXPECT_EQ(DBTime(2024, 1, 9, 0, 0, 0).DatString().ToStr(), "09 января 2024 г.");
}

TEST_F(DBTimeTest, DatStringNamesEveryMonthInTheGenitive)
{
    const wchar_t* const names[12] = {L"января",   L"февраля", L"марта",  L"апреля",
                                      L"мая",      L"июня",    L"июля",   L"августа",
                                      L"сентября", L"октября", L"ноября", L"декабря"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(DBTime(1, m, 2023).DatString(), DBString(L"01 ") + names[m - 1] + L" 2023 г.") << m;
}

TEST_F(DBTimeTest, OleDatesBothWays)
{
    // Dates that convert both ways exactly.
    struct
    {
        double ole;
        Parts local;
    } const rows[] = {
        {36526.0, {2000, 1, 1, 0, 0, 0}},
        {36526.5, {2000, 1, 1, 12, 0, 0}},
        {45356.5, {2024, 3, 5, 12, 0, 0}},
        {45356.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0, {2024, 3, 5, 14, 7, 9}},
        {45351.0, {2024, 2, 29, 0, 0, 0}},
        {25569.5, {1970, 1, 1, 12, 0, 0}},
        {73109.0, {2100, 2, 28, 0, 0, 0}},
        // Every fourth year is a leap year up to the end.
        {2958525.0 + 86399 / 86400.0, {9999, 12, 31, 23, 59, 59}},
    };
    for (const auto& r : rows)
    {
        DBTime t(r.ole, false, 0);
        ExpectParts(t, r.local);
        EXPECT_DOUBLE_EQ(Make(r.local).ToDATE(false, 0), r.ole) << r.ole;
    }

    // The OLE calendar has a 29 February 2100, so from March 2100 on its days
    // run one ahead of the Gregorian ones.
    EXPECT_DOUBLE_EQ(DBTime(2100, 3, 1, 0, 0, 0).ToDATE(false, 0), 73111.0);
    ExpectParts(DBTime(73111.0, false, 0), {2100, 3, 1, 0, 0, 0});
    ExpectParts(DBTime(73110.0, false, 0), {2100, 3, 1, 0, 0, 0}); // 29 Feb 2100 carried over

    // Rounding to the nearest second.
    ExpectParts(DBTime(36526.5 - 0.4 / 86400, false, 0), {2000, 1, 1, 12, 0, 0});
    ExpectParts(DBTime(36526.5 + 0.4 / 86400, false, 0), {2000, 1, 1, 12, 0, 0});
    ExpectParts(DBTime(36526.5 + 0.6 / 86400, false, 0), {2000, 1, 1, 12, 0, 1});
    ExpectParts(DBTime(36526.0 + 86399.7 / 86400, false, 0), {2000, 1, 2, 0, 0, 0});
}

TEST_F(DBTimeTest, OleDatesThatCannotBeTimesAreEmpty)
{
    const double rows[] = {
        20000.0,   // 1954
        25569.0,   // 1 January 1970 00:00 local, before the epoch at UTC+3
        25569.125, // exactly the epoch: the empty time
        2.0,       // 1 January 1900
        0.0,
        -1.5,
        2958526.0, // 1 January 10000
        1e300,
        -1e300,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
    };
    for (double d : rows)
    {
        EXPECT_TRUE(DBTime(d, false, 0).IsEmpty()) << d;
        EXPECT_TRUE(DBTime(d, true, -180).IsEmpty()) << d;
    }
}

TEST_F(DBTimeTest, ToDateOutsideItsCalendarIsZero)
{
    EXPECT_EQ(DBTime(std::time_t{-2300000000}).ToDATE(false, 0), 0.0); // 1897
    EXPECT_EQ(DBTime(std::time_t{253402300800}).ToDATE(false, 0), 0.0); // year 10000
    EXPECT_EQ(DBTime(std::numeric_limits<std::time_t>::max()).ToDATE(false, 0), 0.0);
    EXPECT_EQ(DBTime(std::numeric_limits<std::time_t>::max()).ToDATE(true, 60), 0.0);
    // The empty time is not special: it converts as 1 January 1970 03:00 local.
    EXPECT_DOUBLE_EQ(DBTime().ToDATE(false, 0), 25569.125);
}

TEST_F(DBTimeTest, ShiftedOleDatesHoldUtcWallClock)
{
    DBTime local(2024, 3, 5, 14, 7, 9);
    double utc = 45356.0 + (11 * 3600 + 7 * 60 + 9) / 86400.0;
    EXPECT_DOUBLE_EQ(local.ToDATE(true, -180), utc);
    EXPECT_EQ(DBTime(utc, true, -180).GetTime(), local.GetTime());
    EXPECT_EQ(DBTime(utc, true, DBTime::Bias()).GetTime(), local.GetTime());

    // A shift that would reach before the epoch gives the empty time, never a
    // negative one.
    EXPECT_TRUE(DBTime(25569.5, true, 24 * 60).IsEmpty());

    // Round trips over a spread of times, plain and shifted. (A shifted date
    // whose local reading lies before the epoch gives the empty time, so the
    // first day is left out.)
    for (std::time_t t = 86400; t < 4102444800; t += 86400 * 37 + 3607)
    {
        DBTime a(t);
        EXPECT_EQ(DBTime(a.ToDATE(false, 0), false, 0).GetTime(), t);
        EXPECT_EQ(DBTime(a.ToDATE(true, -180), true, -180).GetTime(), t);
    }
}

TEST_F(DBTimeTest, TotDayCountsFrom1900)
{
    EXPECT_EQ(DBTime(1, 1, 2000).TotDay(), 36524);
    EXPECT_EQ(DBTime().TotDay(), 0);
    EXPECT_EQ(DBTime(2, 1, 1970).TotDay(), 25568);
    // Two days short of the OLE date, through a leap day and a year end.
    const Parts rows[] = {{2024, 2, 29, 10, 0, 0}, {2024, 3, 1, 0, 0, 0}, {2023, 12, 31, 23, 59, 59}};
    for (const auto& p : rows)
    {
        DBTime t = Make(p);
        EXPECT_EQ(t.TotDay() + 2, static_cast<int>(std::floor(t.ToDATE(false, 0)))) << p.y << p.mo << p.d;
    }
}

TEST_F(DBTimeTest, AddPeriodMonthEndRule)
{
    struct
    {
        Parts from;
        int n;
        Parts to;
    } const rows[] = {
        {{2023, 1, 31, 0, 0, 0}, 1, {2023, 3, 1, 0, 0, 0}},
        {{2023, 1, 30, 0, 0, 0}, 1, {2023, 3, 1, 0, 0, 0}},
        {{2024, 1, 29, 0, 0, 0}, 1, {2024, 2, 29, 0, 0, 0}},
        {{2023, 1, 29, 0, 0, 0}, 1, {2023, 3, 1, 0, 0, 0}},
        {{2023, 1, 28, 0, 0, 0}, 1, {2023, 2, 28, 0, 0, 0}},
        {{2023, 3, 31, 0, 0, 0}, 1, {2023, 5, 1, 0, 0, 0}},
        {{2023, 12, 31, 0, 0, 0}, 0, {2024, 1, 1, 0, 0, 0}},
        {{2023, 5, 15, 0, 0, 0}, -5, {2022, 12, 15, 0, 0, 0}},
        // The 29th and 30th of months other than February stay as they are.
        {{2023, 3, 29, 0, 0, 0}, 1, {2023, 4, 29, 0, 0, 0}},
        {{2023, 3, 30, 0, 0, 0}, 1, {2023, 4, 30, 0, 0, 0}},
        {{2023, 6, 29, 0, 0, 0}, 0, {2023, 6, 29, 0, 0, 0}},
        {{2023, 3, 29, 0, 0, 0}, -1, {2023, 3, 1, 0, 0, 0}},
        {{2024, 3, 29, 0, 0, 0}, -1, {2024, 2, 29, 0, 0, 0}},
        {{2024, 3, 30, 0, 0, 0}, -1, {2024, 3, 1, 0, 0, 0}},
        // The time of day is dropped; years are crossed both ways.
        {{2023, 11, 15, 17, 45, 3}, 14, {2025, 1, 15, 0, 0, 0}},
        {{2023, 1, 15, 8, 0, 0}, -13, {2021, 12, 15, 0, 0, 0}},
    };
    for (const auto& r : rows)
        ExpectParts(Make(r.from).AddPeriod(r.n), r.to);

    EXPECT_TRUE(DBTime(15, 1, 1971).AddPeriod(-24).IsEmpty());
    EXPECT_TRUE(DBTime(15, 1, 2024).AddPeriod(std::numeric_limits<int>::min()).IsEmpty());
}

TEST_F(DBTimeTest, AddMonGoesToTheFirstOfTheMonth)
{
    struct
    {
        Parts from;
        int n;
        Parts to;
    } const rows[] = {
        {{2023, 1, 31, 10, 0, 0}, 1, {2023, 2, 1, 0, 0, 0}},
        {{2023, 1, 15, 0, 0, 0}, -1, {2022, 12, 1, 0, 0, 0}},
        {{2023, 7, 19, 13, 14, 15}, 0, {2023, 7, 1, 0, 0, 0}},
        {{2023, 11, 15, 0, 0, 0}, 14, {2025, 1, 1, 0, 0, 0}},
        {{2023, 1, 15, 0, 0, 0}, -13, {2021, 12, 1, 0, 0, 0}},
        {{2023, 12, 31, 23, 59, 59}, 1, {2024, 1, 1, 0, 0, 0}},
    };
    for (const auto& r : rows)
        ExpectParts(Make(r.from).AddMon(r.n), r.to);
    EXPECT_TRUE(DBTime(15, 1, 1970).AddMon(-1).IsEmpty());
}

TEST_F(DBTimeTest, AddHourGoesToTheStartOfTheHour)
{
    struct
    {
        Parts from;
        int n;
        Parts to;
    } const rows[] = {
        {{2024, 3, 5, 22, 47, 12}, 5, {2024, 3, 6, 3, 0, 0}},
        {{2024, 3, 5, 0, 30, 0}, -23, {2024, 3, 4, 1, 0, 0}},
        {{2024, 3, 5, 0, 10, 0}, -1, {2024, 3, 4, 23, 0, 0}},
        {{2024, 3, 5, 0, 10, 0}, -25, {2024, 3, 3, 23, 0, 0}},
        {{2024, 3, 5, 14, 7, 9}, 0, {2024, 3, 5, 14, 0, 0}},
        {{2024, 2, 28, 23, 0, 0}, 1, {2024, 2, 29, 0, 0, 0}},
        {{2023, 12, 31, 12, 30, 0}, 48, {2024, 1, 2, 12, 0, 0}},
    };
    for (const auto& r : rows)
        ExpectParts(Make(r.from).AddHour(r.n), r.to);

    DBTime t(2024, 3, 5, 22, 47, 12);
    (void)t.AddHour(5);
    ExpectParts(t, {2024, 3, 5, 22, 47, 12}); // unchanged
    EXPECT_TRUE(DBTime(1970, 1, 1, 5, 0, 0).AddHour(-5).IsEmpty());
}

TEST_F(DBTimeTest, TotlMonCountsStartedMonths)
{
    struct
    {
        DBTime a, b;
        int months;
    } const rows[] = {
        {DBTime(15, 3, 2024), DBTime(14, 1, 2024), 3},
        {DBTime(14, 1, 2024), DBTime(15, 3, 2024), 0},
        {DBTime(15, 3, 2024), DBTime(15, 3, 2024), 0},
        {DBTime(15, 3, 2024), DBTime(15, 1, 2024), 2},
        {DBTime(14, 3, 2024), DBTime(15, 1, 2024), 2},
        {DBTime(1, 2, 2025), DBTime(31, 12, 2023), 14},
        {DBTime(), DBTime(1, 1, 1990), 0},
        {DBTime(), DBTime(), 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DBTime::TotlMon(r.a, r.b), r.months) << r.a.DatTimStr() << "- " << r.b.DatTimStr();
}

TEST_F(DBTimeTest, EmptyTimeSortsFirstAndEqualsOnTheLeft)
{
    const DBTime empty;
    const DBTime t1990(1, 1, 1990);
    const DBTime t2024(1, 1, 2024);
    struct
    {
        const char* name;
        DBTime a, b;
        bool lt, le, gt, ge, eq;
    } const rows[] = {
        {"empty, empty", empty, empty, false, true, false, true, true},
        {"empty, 1990", empty, t1990, true, true, false, false, true},
        {"1990, empty", t1990, empty, false, false, true, true, false},
        {"1990, 2024", t1990, t2024, true, true, false, false, false},
        {"2024, 1990", t2024, t1990, false, false, true, true, false},
        {"2024, 2024", t2024, t2024, false, true, false, true, true},
        {"epoch+1, 2024", DBTime(std::time_t{1}), t2024, true, true, false, false, false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.a < r.b, r.lt);
        EXPECT_EQ(r.a <= r.b, r.le);
        EXPECT_EQ(r.a > r.b, r.gt);
        EXPECT_EQ(r.a >= r.b, r.ge);
        EXPECT_EQ(r.a == r.b, r.eq);
        EXPECT_EQ(r.a != r.b, !r.eq);
    }
}

TEST_F(DBTimeTest, FullCompareComparesLocalParts)
{
    DBTime t(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(t.FullCompare(DBTime(2024, 3, 5, 14, 7, 9)), 0);
    EXPECT_EQ(t.FullCompare(DBTime(2024, 3, 5, 14, 7, 8)), 1);
    EXPECT_EQ(t.FullCompare(DBTime(2024, 3, 5, 14, 8, 0)), -1);
    EXPECT_EQ(t.FullCompare(DBTime(2023, 12, 31, 23, 59, 59)), 1);
    EXPECT_EQ(t.FullCompare(DBTime(2024, 4, 1, 0, 0, 0)), -1);
    EXPECT_EQ(t.FullCompare(DBTime()), 1);
    EXPECT_EQ(DBTime().FullCompare(t), -1);
}

TEST_F(DBTimeTest, ArithmeticAndSpans)
{
    DBTimeSpan span(1, 2, 3, 4);
    EXPECT_EQ(span.GetTotalSeconds(), 93784);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(DBTimeSpan(7, 0, 0, 0).GetTotalSeconds(), 604800);
    EXPECT_EQ(DBTimeSpan(0, 23, 59, 59).GetHours(), 23);
    EXPECT_EQ(DBTimeSpan(-1, -2, 0, 0).GetHours(), -2);
    EXPECT_EQ(DBTimeSpan(30000, 0, 0, 0).GetTotalSeconds(), 2592000000LL); // past 32 bits

    DBTime t(2024, 3, 5, 14, 7, 9);
    ExpectParts(t + 1, {2024, 3, 6, 14, 7, 9});
    ExpectParts(t - 5, {2024, 2, 29, 14, 7, 9});
    ExpectParts(t + DBTimeSpan(0, 23, 59, 59), {2024, 3, 6, 14, 7, 8});
    ExpectParts(t - DBTimeSpan(7, 0, 0, 0), {2024, 2, 27, 14, 7, 9});
    EXPECT_EQ((DBTime(2024, 3, 6, 0, 0, 0) - t).GetTotalSeconds(), 35571);
    EXPECT_EQ((t - DBTime(2024, 3, 6, 0, 0, 0)).GetTotalSeconds(), -35571);

    DBTime u = t;
    u += DBTimeSpan(0, 1, 0, 0);
    EXPECT_EQ(u.GetTime(), t.GetTime() + 3600);
    u -= DBTimeSpan(0, 2, 0, 0);
    EXPECT_EQ(u.GetTime(), t.GetTime() - 3600);

    // The empty time is not treated specially.
    EXPECT_EQ((DBTime() + 1).GetTime(), 86400);
}

TEST_F(DBTimeTest, MonDay)
{
    struct
    {
        int month, year, days;
    } const rows[] = {
        {1, 2023, 31},  {2, 2023, 28}, {2, 2024, 29}, {2, 2000, 29}, {2, 1900, 28}, {2, 0, 28},
        {2, 2100, 29},  {4, 2023, 30}, {12, 2023, 31}, {0, 2023, 0},  {13, 2023, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DBTime::MonDay(r.month, r.year), r.days) << r.month << "/" << r.year;
}

TEST_F(DBTimeTest, CurrentDayAndLastWorkingDay)
{
    {
        ScopedClock clock(DBTime(2024, 3, 5, 14, 7, 9).GetTime()); // a Tuesday
        EXPECT_EQ(DBTime::CurDateTime().GetTime(), DBTime(2024, 3, 5, 14, 7, 9).GetTime());
        EXPECT_EQ(DBTime::CurDate().GetTime(), DBTime(5, 3, 2024).GetTime());
    }
    struct
    {
        int today;    // day of March 2024
        int expected; // the last working day before it
    } const rows[] = {
        {4, 1},  // Monday -> Friday
        {6, 5},  // Wednesday -> Tuesday
        {9, 8},  // Saturday -> Friday
        {10, 8}, // Sunday -> Friday
        {1, 29}, // Friday 1 March -> Thursday 29 February
    };
    for (const auto& r : rows)
    {
        ScopedClock clock(DBTime(2024, 3, r.today, 9, 30, 0).GetTime());
        DBTime last = DBTime::LastOperDay();
        ExpectParts(last, {2024, r.expected == 29 ? 2 : 3, r.expected, 0, 0, 0});
    }
    // Without the seam the real clock is read.
    std::time_t before = std::time(nullptr);
    std::time_t now = DBTime::CurDateTime().GetTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
}

TEST_F(DBTimeTest, BiasIsMinutesUtcIsAheadOfLocalTime)
{
    EXPECT_EQ(DBTime::Bias(), -180);
    {
        ScopedTZ utc("UTC");
        EXPECT_EQ(DBTime::Bias(), 0);
    }
    {
        ScopedTZ ny("America/New_York");
        ScopedClock winter(1705320000); // 15 January 2024
        EXPECT_EQ(DBTime::Bias(), 300);
    }
}

// In a zone with daylight saving, times built from calendar parts must be the
// times their text forms show: forcing standard time moved every summer date
// by one hour on each save and load.
TEST(DBTimeDst, SummerDatesSurviveTextAndOleRoundTrips)
{
    ScopedTZ berlin("Europe/Berlin");

    DBTime summer(2024, 7, 15, 12, 0, 0);
    EXPECT_EQ(summer.GetTime(), 1721037600);
    ExpectParts(summer, {2024, 7, 15, 12, 0, 0});
    EXPECT_EQ(summer.DatTimStr(), "15.07.2024 12:00:00 ");

    // The text form as the XML attribute reader parses it.
    int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
    ASSERT_EQ(std::sscanf(summer.DatTimStr().c_str(), "%d.%d.%d %d:%d:%d", &d, &mo, &y, &h, &mi, &s), 6);
    EXPECT_EQ(DBTime(y, mo, d, h, mi, s).GetTime(), summer.GetTime());

    EXPECT_DOUBLE_EQ(summer.ToDATE(false, 0), 45488.5);
    EXPECT_EQ(DBTime(45488.5, false, 0).GetTime(), summer.GetTime());
    EXPECT_EQ(DBTime(5, 7, 2024).Hour(), 0);
    ExpectParts(summer.AddPeriod(1), {2024, 8, 15, 0, 0, 0});
    ExpectParts(summer.AddMon(-1), {2024, 6, 1, 0, 0, 0});
    ExpectParts(summer.AddHour(3), {2024, 7, 15, 15, 0, 0});

    // Winter dates are unaffected.
    DBTime winter(2024, 1, 15, 12, 0, 0);
    ExpectParts(winter, {2024, 1, 15, 12, 0, 0});
    EXPECT_EQ(DBTime(winter.ToDATE(false, 0), false, 0).GetTime(), winter.GetTime());
}

TEST(DBTimeDst, BiasFollowsTheSeasonAndShiftGivesUtc)
{
    ScopedTZ berlin("Europe/Berlin");
    {
        ScopedClock clock(1721037600); // July
        EXPECT_EQ(DBTime::Bias(), -120);
        DBTime summer(2024, 7, 15, 12, 0, 0);
        EXPECT_DOUBLE_EQ(summer.ToDATE(true, DBTime::Bias()), 45488.0 + 10.0 / 24); // 10:00 UTC
        EXPECT_EQ(DBTime(45488.0 + 10.0 / 24, true, DBTime::Bias()).GetTime(), summer.GetTime());
    }
    {
        ScopedClock clock(1705320000); // January
        EXPECT_EQ(DBTime::Bias(), -60);
    }
}

// A day of 23 hours (Berlin, 31 March 2024) must not move calendar steps off
// midnight or onto the wrong date.
TEST(DBTimeDst, CalendarStepsAcrossTheShortDay)
{
    ScopedTZ berlin("Europe/Berlin");
    DBTime monday(2024, 4, 1, 0, 30, 0);
    EXPECT_EQ(monday.GetTime(), 1711924200);
    ExpectParts(monday.AddHour(-1), {2024, 3, 31, 23, 0, 0});
    ExpectParts(monday.AddHour(-24), {2024, 3, 31, 0, 0, 0});
    ExpectParts(DBTime(2024, 3, 30, 22, 0, 0).AddHour(5), {2024, 3, 31, 3, 0, 0});

    ScopedClock clock(DBTime(2024, 4, 1, 10, 0, 0).GetTime());
    EXPECT_EQ(DBTime::LastOperDay().GetTime(), 1711666800); // Friday 29 March 00:00
    ExpectParts(DBTime::CurDate(), {2024, 4, 1, 0, 0, 0});
}
