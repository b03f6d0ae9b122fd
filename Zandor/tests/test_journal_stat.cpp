// Drive statistics without a window: the sample series from cumulative records, loaded a
// piece at a time as the period moves; the bar sums; the bars chosen from the recording
// period; the chart's scale and layout.
#include "disp/MesDisp.h"
#include "journal/StatSamples.h"
#include "test_frame_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

const DBTimeSpan kHour(0, 1, 0, 0);
const DBTimeSpan kDay(1, 0, 0, 0);

// A server of cumulative counters recorded every `period` seconds from `first`: starts grow
// by 2 a record, running seconds by 30, door starts by 5, door seconds by 10. It records
// every query it is asked for.
class FakeSource : public IStatSource
{
public:
    DBTime begin, end;
    DBTime first = DBTime(2024, 3, 1, 0, 0, 0);
    int period = 3600;
    int records = 24 * 30;
    std::vector<std::pair<DBTime, DBTime>> opened;
    int closed = 0;
    bool failSelect = false;  // the select gives half and fails
    std::vector<DBString> reported;
    std::function<void(int n, CMesDisp& mes)> shape;

    void Period(DBTime& b, DBTime& e) override
    {
        b = begin;
        e = end;
    }
    bool Open(int& count, const DBTime& from, const DBTime& to) override
    {
        opened.emplace_back(from, to);
        m_Sel.clear();
        for (int n = 0; n < records; ++n)
        {
            const DBTime t = first + DBTimeSpan(static_cast<std::int64_t>(n) * period);
            if (t.GetTime() >= from.GetTime() && t.GetTime() <= to.GetTime())
                m_Sel.push_back(n);
        }
        count = static_cast<int>(m_Sel.size());
        return true;
    }
    bool Select(int count, std::map<int, CMesDisp>& out, DBString& error, int& code) override
    {
        const int upto = failSelect ? count / 2 : count;
        for (int i = 0; i < upto; ++i)
        {
            const int n = m_Sel[static_cast<size_t>(i)];
            CMesDisp m;
            m.Create_Statist(i + 1, 1001, 0, first + DBTimeSpan(static_cast<std::int64_t>(n) * period), 2 * n,
                             30 * n, 5 * n, 10 * n);
            if (shape)
                shape(n, m);
            out[i + 1] = m;
        }
        if (failSelect)
        {
            error = DBString(L"Statistics not received");
            code = 0;
        }
        return !failSelect;
    }
    void Close() override { ++closed; }
    void Report(const DBString& error, int) override { reported.push_back(error); }

private:
    std::vector<int> m_Sel;
};

TEST(StatSamples, SeriesFromCumulativeRecords)
{
    FakeSource src;
    src.begin = DBTime(2024, 3, 2, 0, 0, 0);
    src.end = DBTime(2024, 3, 2, 23, 59, 59);
    CSampleArray a(&src);
    a.Load();
    // 24 records of the day: the first is the base, 23 samples of an hour each.
    ASSERT_EQ(a.Size(), 23u);
    const CSample& s = a.Samples().front();
    EXPECT_EQ(s.time.GetTime(), DBTime(2024, 3, 2, 1, 0, 0).GetTime());
    EXPECT_EQ(s.period.GetTotalSeconds(), 3600);
    EXPECT_EQ(s.NumOnMain, 2);
    EXPECT_EQ(s.TimOnMain, 30);
    EXPECT_EQ(s.NumOnDoor, 5);
    EXPECT_EQ(s.TimOnDoor, 10);
    EXPECT_EQ(src.closed, 1);
    EXPECT_EQ(a.m_LoadFrom.GetTime(), src.begin.GetTime() - 1);
    EXPECT_EQ(a.m_LoadTo.GetTime(), src.end.GetTime() + 1);
}

TEST(StatSamples, ShrinkingCountersAndEqualTimes)
{
    FakeSource src;
    src.begin = DBTime(2024, 3, 1, 0, 0, 0);
    src.end = DBTime(2024, 3, 1, 3, 0, 0);
    // Record 2 has a smaller main-drive count (a unit restarted); record 3 repeats record 2's time.
    src.shape = [&](int n, CMesDisp& m) {
        if (n == 2)
            m.Create_Statist(3, 1001, 0, src.first + DBTimeSpan(7200), 1, 60, 10, 20);
        if (n == 3)
            m.Create_Statist(4, 1001, 0, src.first + DBTimeSpan(7200), 9, 90, 15, 30);
    };
    CSampleArray a(&src);
    a.Load();
    ASSERT_EQ(a.Size(), 2u);
    const CSample& second = a.Samples().back();
    EXPECT_EQ(second.NumOnMain, 0);  // 1 - 2 is negative: 0
    EXPECT_EQ(second.TimOnMain, 30);
    EXPECT_EQ(second.NumOnDoor, 5);
}

TEST(StatSamples, CountersFromTheEndsOfTheirRangeGrowAtMostAnIntsWorth)
{
    FakeSource src;
    src.begin = DBTime(2024, 3, 1, 0, 0, 0);
    src.end = DBTime(2024, 3, 1, 2, 0, 0);
    // Record 0 holds the lowest values a counter can be sent with, record 1 the highest.
    src.shape = [&](int n, CMesDisp& m) {
        const int v = n == 0 ? INT_MIN : INT_MAX;
        m.Create_Statist(n + 1, 1001, 0, src.first + DBTimeSpan(static_cast<std::int64_t>(n) * 3600), v, v, v, 7);
    };
    CSampleArray a(&src);
    a.Load();
    ASSERT_GE(a.Size(), 1u);
    const CSample& s = a.Samples().front();
    EXPECT_EQ(s.NumOnMain, INT_MAX);
    EXPECT_EQ(s.TimOnMain, INT_MAX);
    EXPECT_EQ(s.NumOnDoor, INT_MAX);
    EXPECT_EQ(s.TimOnDoor, 0);
    EXPECT_EQ(a.GetValue(1, src.first, kHour), INT_MAX);
}

TEST(StatSamples, IncrementalLoads)
{
    FakeSource src;
    src.first = DBTime(2024, 2, 1, 0, 0, 0);
    src.records = 24 * 60;
    src.begin = DBTime(2024, 3, 5, 0, 0, 0);
    src.end = DBTime(2024, 3, 7, 23, 59, 59);
    CSampleArray a(&src);
    a.Load();
    ASSERT_EQ(src.opened.size(), 1u);
    const size_t first = a.Size();

    // Day forward: only the new day, from one second after the old end.
    const DBTime oldTo = a.m_LoadTo;
    src.begin += kDay;
    src.end += kDay;
    a.Load();
    ASSERT_EQ(src.opened.size(), 2u);
    EXPECT_EQ(src.opened[1].first.GetTime(), oldTo.GetTime());
    EXPECT_EQ(src.opened[1].second.GetTime(), src.end.GetTime());
    EXPECT_EQ(a.m_LoadTo.GetTime(), src.end.GetTime() + 1);
    EXPECT_EQ(a.Size(), first + 23);  // the joining hour is not represented

    // Inside what was fetched: nothing.
    src.begin -= kDay;
    src.end -= kDay;
    a.Load();
    EXPECT_EQ(src.opened.size(), 2u);

    // Page back 3 days: a left fetch of 3 days, spliced in front, the series stays ordered.
    src.begin = src.begin - DBTimeSpan(0, 72, 0, 0);
    src.end = src.end - DBTimeSpan(0, 72, 0, 0);
    const DBTime oldFrom = a.m_LoadFrom;
    a.Load();
    ASSERT_EQ(src.opened.size(), 3u);
    EXPECT_EQ(src.opened[2].first.GetTime(), src.begin.GetTime());
    EXPECT_EQ(src.opened[2].second.GetTime(), oldFrom.GetTime());
    EXPECT_EQ(a.m_LoadFrom.GetTime(), src.begin.GetTime() - 1);
    EXPECT_TRUE(std::is_sorted(a.Samples().begin(), a.Samples().end(), [](const CSample& x, const CSample& y) {
        return x.time.GetTime() < y.time.GetTime();
    }));

    // A period wholly before the fetched range: emptied and reloaded.
    src.begin = DBTime(2024, 2, 28, 0, 0, 0);
    src.end = DBTime(2024, 2, 28, 23, 59, 59);
    a.Load();
    ASSERT_EQ(src.opened.size(), 4u);
    EXPECT_EQ(a.Size(), 23u);
    EXPECT_EQ(a.m_LoadFrom.GetTime(), src.begin.GetTime() - 1);
    EXPECT_EQ(a.m_LoadTo.GetTime(), src.end.GetTime() + 1);

    // Past both sides: reloaded whole.
    src.begin = DBTime(2024, 2, 27, 0, 0, 0);
    src.end = DBTime(2024, 3, 1, 23, 59, 59);
    a.Load();
    ASSERT_EQ(src.opened.size(), 5u);
    EXPECT_EQ(src.opened[4].first.GetTime(), src.begin.GetTime());
}

TEST(StatSamples, FailedSelectKeepsWhatArrived)
{
    FakeSource src;
    src.failSelect = true;
    src.begin = DBTime(2024, 3, 2, 0, 0, 0);
    src.end = DBTime(2024, 3, 2, 23, 59, 59);
    CSampleArray a(&src);
    a.Load();
    EXPECT_EQ(a.Size(), 11u);  // 12 records arrived
    ASSERT_EQ(src.reported.size(), 1u);
    EXPECT_EQ(src.closed, 1);
    // The range still counts as fetched.
    a.Load();
    EXPECT_EQ(src.opened.size(), 1u);
}

CSample Sample(const DBTime& end, std::int64_t period, int starts)
{
    CSample s;
    s.time = end;
    s.period = DBTimeSpan(period);
    s.NumOnMain = starts;
    return s;
}

TEST(StatSamples, BarSums)
{
    const DBTime day = DBTime(2024, 3, 2, 0, 0, 0);
    CSampleArray a(nullptr);
    for (int h = 1; h <= 4; ++h)
        a.Append(Sample(day + DBTimeSpan(h * 3600), 3600, 10 * h));
    bool exact = false;
    // Hourly bars on the hour: exactly the sample ending at the bar's end.
    EXPECT_EQ(a.GetValue(1, day + kHour, kHour, exact), 20);
    EXPECT_TRUE(exact);
    // Two-hour bar: two samples.
    EXPECT_EQ(a.GetValue(1, day, DBTimeSpan(7200)), 30);
    // Half an hour inside the third hour: half of 30.
    EXPECT_EQ(a.GetValue(1, day + DBTimeSpan(7200), DBTimeSpan(1800)), 15);
    // Rounded half up: 10 starts over a 20-minute share of an hour is 3.33 -> 3; 45 over a
    // third is 15; 5 over a 30-minute share is 2.5 -> 3.
    CSampleArray b(nullptr);
    b.Append(Sample(day + kHour, 3600, 10));
    EXPECT_EQ(b.GetValue(1, day, DBTimeSpan(1200)), 3);
    CSampleArray c(nullptr);
    c.Append(Sample(day + kHour, 3600, 5));
    EXPECT_EQ(c.GetValue(1, day, DBTimeSpan(1800)), 3);
    // Another counter kind.
    EXPECT_EQ(a.GetValue(0, day, kHour), 0);
    // Empty series.
    EXPECT_EQ(CSampleArray(nullptr).GetValue(1, day, kHour, exact), 0);
    EXPECT_TRUE(exact);

    // One 24-hour sample and hourly bars: 1/24 rounded and not exact; the bar at its end
    // that also touches the next sample stays exact.
    CSampleArray d(nullptr);
    d.Append(Sample(day + kDay, 86400, 240));
    d.Append(Sample(day + kDay + kHour, 3600, 7));
    EXPECT_EQ(d.GetValue(1, day + DBTimeSpan(5 * 3600), kHour, exact), 10);
    EXPECT_FALSE(exact);
    EXPECT_EQ(d.GetValue(1, day + kDay - kHour, kHour, exact), 10);
    EXPECT_TRUE(exact);

    EXPECT_FALSE(a.IsEmpty(day + kHour, day + kHour));
    EXPECT_TRUE(a.IsEmpty(day + DBTimeSpan(5 * 3600), day + DBTimeSpan(9 * 3600)));
}

TEST(StatSamples, BarsFromTheRecordingPeriod)
{
    struct Case
    {
        double period;
        int point, days, minutes;
    };
    for (const Case& c : {Case{300, 10, 0, 10}, Case{659, 10, 0, 10}, Case{660, 9, 0, 15}, Case{900, 9, 0, 15},
                          Case{1200, 8, 0, 20}, Case{1800, 7, 1, 30}, Case{3600, 0, 2, 60}, Case{7200, 1, 5, 120},
                          Case{10800, 2, 8, 180}, Case{14400, 3, 11, 240}, Case{21600, 4, 17, 360},
                          Case{43200, 5, 35, 720}, Case{86400, 6, 71, 1440}})
    {
        int point = -1, days = -1;
        CStatBars::FromPeriod(c.period, point, days);
        EXPECT_EQ(point, c.point) << c.period;
        EXPECT_EQ(days, c.days) << c.period;
        EXPECT_EQ(CStatBars::Minutes(point), c.minutes) << c.period;
        // The bars of the whole start period.
        const int bars = (days + 1) * 1440 / c.minutes;
        EXPECT_EQ(bars, c.minutes == 10 ? 144 : (c.minutes == 15 || c.minutes == 30) ? 96 : 72) << c.period;
    }
    // A choice without a selection keeps the index the window has; any index stays valid.
    EXPECT_EQ(CStatBars::Keep(-1, 9), 9);
    EXPECT_EQ(CStatBars::Keep(0, 9), 0);
    EXPECT_EQ(CStatBars::Keep(-1, 42), 0);
    EXPECT_EQ(CStatBars::Minutes(-1), 60);
}

TEST(StatChart, Scale)
{
    struct Case
    {
        int max, step, top, steps;
    };
    for (const Case& c : {Case{0, 1, 0, 0}, Case{7, 1, 7, 7}, Case{10, 1, 10, 10}, Case{30, 10, 30, 3},
                          Case{35, 10, 40, 4}, Case{100, 10, 100, 10}, Case{101, 100, 200, 2},
                          Case{9999, 1000, 10000, 10}, Case{10000000, 1000000, 10000000, 10},
                          Case{10000001, 100000000, 10000001, 0}})
    {
        int step = 0, top = 0, steps = 0;
        CStatChart::Scale(c.max, step, top, steps);
        EXPECT_EQ(step, c.step) << c.max;
        EXPECT_EQ(top, c.top) << c.max;
        EXPECT_EQ(steps, c.steps) << c.max;
    }
}

// Every text measures 8 pixels a character and 10 high.
void Measure8(const DBString& t, int, int& w, int& h)
{
    w = static_cast<int>(t.size()) * 8;
    h = 10;
}

std::vector<CStatChart::Op> Of(const std::vector<CStatChart::Op>& ops, CStatChart::Op::typOp kind)
{
    std::vector<CStatChart::Op> v;
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(v), [&](const CStatChart::Op& o) { return o.kind == kind; });
    return v;
}

class ChartLayout : public ::testing::Test
{
protected:
    void SetUp() override { frametest::LoadTables(); }
    CStatChart::Input In(int width, int point, const DBTime& begin, const DBTime& end)
    {
        CStatChart::Input in;
        in.width = width;
        in.height = 400;
        in.kind = 1;
        in.point = point;
        in.begin = begin;
        in.end = end;
        in.address = DBString(L"Street, 1, Lift 1");
        return in;
    }
};

TEST_F(ChartLayout, NoSamplesShowsTheFrameTitlesAndTheNoDataText)
{
    const DBTime day = DBTime(2024, 3, 5, 0, 0, 0);
    CSampleArray none(nullptr);
    const auto ops = CStatChart::Layout(In(880, 0, day, day + kDay - DBTimeSpan(1)), none, &Measure8);
    const auto texts = Of(ops, CStatChart::Op::opText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].angle, 90);  // the axis title
    EXPECT_EQ(texts[1].text.ToStr(), "Street, 1, Lift 1 05.03.24-05.03.24");
    EXPECT_EQ(texts[2].text, _S_(35044));
    EXPECT_EQ(Of(ops, CStatChart::Op::opRect).size(), 1u);  // the frame only
    EXPECT_TRUE(Of(ops, CStatChart::Op::opLine).empty());   // no scale
}

TEST_F(ChartLayout, HourlyBarsGridAndLabels)
{
    // One day of hourly samples (3 starts each, a spike of 35 at 12:00); 24 bars of 80 pixels.
    const DBTime day = DBTime(2024, 3, 5, 0, 0, 0);
    CSampleArray a(nullptr);
    for (int h = 1; h <= 24; ++h)
        a.Append(Sample(day + DBTimeSpan(h * 3600), 3600, h == 13 ? 35 : 3));
    const auto in = In(80 + 24 * 80, 0, day, day + kDay - DBTimeSpan(1));
    const auto ops = CStatChart::Layout(in, a, &Measure8);
    const auto rects = Of(ops, CStatChart::Op::opRect);
    ASSERT_EQ(rects.size(), 25u);  // frame and 24 bars
    const int left = 80, PH = 400 - 96, yB = 32 + PH - 1;
    // Scale: MAX 35 gives step 10, top 40: grid lines 0..40.
    const auto lines = Of(ops, CStatChart::Op::opLine);
    int grid = 0;
    for (const auto& l : lines)
        if (l.y == l.y2)
            ++grid;
    EXPECT_EQ(grid, 5);
    // Bar 12 (12:00..13:00) holds the spike: its top at yB - 35 * PH / 40.
    const auto& bar12 = rects[1 + 12];
    EXPECT_EQ(bar12.x, left + 12 * 80);
    EXPECT_EQ(bar12.w, 81);
    EXPECT_EQ(bar12.y, yB - static_cast<int>(35 * (static_cast<double>(PH) / 40)));
    EXPECT_EQ(bar12.y + bar12.h - 1, yB);
    EXPECT_EQ(bar12.brush, CStatChart::Op::brushBar);
    // The first bar carries the date and the weekday (24 x 80 > 75); every later bar starts
    // another hour, 80 pixels wide (> 75): an hour label each.
    int dates = 0, weekdays = 0, hours = 0, minutes = 0;
    for (const auto& t : Of(ops, CStatChart::Op::opText))
    {
        const std::string s = t.text.ToStr();
        if (s == "05.03")
            ++dates;
        else if (s == _S_(35031 + 2).ToStr())  // 5 March 2024 is a Tuesday
            ++weekdays;
        else if (s.size() >= 2 && s.back() == 'h')
            ++hours;
        else if (s.size() >= 2 && s.back() == 'm')
            ++minutes;
    }
    EXPECT_EQ(dates, 1);
    EXPECT_EQ(weekdays, 1);
    EXPECT_EQ(hours, 23);  // every bar but the first of the day
    EXPECT_EQ(minutes, 0);

    // 40-pixel bars: no hour labels, but minute labels where the hour stays (none here).
    const auto narrow = CStatChart::Layout(In(80 + 24 * 40, 0, day, day + kDay - DBTimeSpan(1)), a, &Measure8);
    int narrowHours = 0;
    for (const auto& t : Of(narrow, CStatChart::Op::opText))
        if (t.text.ToStr().back() == 'h')
            ++narrowHours;
    EXPECT_EQ(narrowHours, 0);
}

TEST_F(ChartLayout, ZeroBarsAndHatchedShares)
{
    const DBTime day = DBTime(2024, 3, 5, 0, 0, 0);
    CSampleArray zero(nullptr);
    for (int h = 1; h <= 24; ++h)
        zero.Append(Sample(day + DBTimeSpan(h * 3600), 3600, 0));
    const auto ops = CStatChart::Layout(In(80 + 24 * 40, 0, day, day + kDay - DBTimeSpan(1)), zero, &Measure8);
    const int yB = 32 + 400 - 96 - 1;
    int grid = 0;
    for (const auto& l : Of(ops, CStatChart::Op::opLine))
        grid += l.y == l.y2;
    EXPECT_EQ(grid, 1);  // only the line of 0
    const auto rects = Of(ops, CStatChart::Op::opRect);
    for (size_t i = 1; i < rects.size(); ++i)
    {
        EXPECT_EQ(rects[i].y, yB);
        EXPECT_EQ(rects[i].h, 1);
    }

    // A 24-hour sample under hourly bars: hatched.
    CSampleArray longOne(nullptr);
    longOne.Append(Sample(day + kDay, 86400, 240));
    const auto h = CStatChart::Layout(In(80 + 24 * 40, 0, day, day + kDay), longOne, &Measure8);
    const auto hr = Of(h, CStatChart::Op::opRect);
    EXPECT_EQ(hr[5].brush, CStatChart::Op::brushHatch);

    // MAX 7: lines for 0..7, the one for 7 one row above the frame's top row.
    CSampleArray seven(nullptr);
    seven.Append(Sample(day + kHour, 3600, 7));
    const auto s = CStatChart::Layout(In(80 + 24 * 40, 0, day, day + kDay - DBTimeSpan(1)), seven, &Measure8);
    std::vector<int> ys;
    for (const auto& l : Of(s, CStatChart::Op::opLine))
        if (l.y == l.y2)
            ys.push_back(l.y);
    ASSERT_EQ(ys.size(), 8u);
    EXPECT_EQ(ys.back(), yB - (400 - 96));
}

TEST_F(ChartLayout, DailyBarsCarryDates)
{
    const DBTime first = DBTime(2024, 3, 1, 0, 0, 0);
    CSampleArray a(nullptr);
    for (int d = 1; d <= 10; ++d)
        a.Append(Sample(first + DBTimeSpan(static_cast<std::int64_t>(d) * 86400), 86400, d));
    // 10 days, 24-hour bars of 60 pixels: every bar a date, no weekday (60 <= 75).
    const auto ops = CStatChart::Layout(In(80 + 600, 6, first, first + DBTimeSpan(10 * 86400 - 1)), a, &Measure8);
    int dates = 0, weekdays = 0;
    for (const auto& t : Of(ops, CStatChart::Op::opText))
    {
        const std::string s = t.text.ToStr();
        if (s.size() == 5 && s[2] == '.')
            ++dates;
        if (s.size() == 2 && std::isupper(static_cast<unsigned char>(s[0])) && std::islower(static_cast<unsigned char>(s[1])))
            ++weekdays;
    }
    EXPECT_EQ(dates, 10);
    EXPECT_EQ(weekdays, 0);
}

}  // namespace
