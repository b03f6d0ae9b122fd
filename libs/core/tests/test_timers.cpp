// Timer lists: countdowns and periods in ticks, immediate first runs, duplicates, removal,
// the minute alignment, the slow-tick listing and the lock watchdog.

#include "support/ThreadTestClock.h"
#include "base/ListTimers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>

using namespace tavrtest;
using namespace std::chrono_literals;

namespace {

// Works for any of the list classes, since the list type is the base. Overriding PutLog lets a
// test compare the exact lines that the list and its thread write.
template <class List>
class Logged : public List {
public:
    LineSink sink;
    void PutLog(const std::string& text) override { sink.Add(text); }
    // The thread has to end here, while the sink and the PutLog override still exist; by the time
    // a base destructor runs, both are gone. The List:: prefix is needed because the base depends
    // on the template parameter.
    ~Logged() override { List::Stop(); }
};

// The counters are atomic because the list's thread runs the procedure while the test reads them.
// With no clock or zero work, a run takes no time on the manual clock.
struct Counter {
    std::atomic<int> runs{0};
    std::atomic<int> stopAfter{1000000};  // returns false on this run
    ManualClock* clock = nullptr;
    std::chrono::milliseconds work{0};
};

// Returns false once the run number reaches stopAfter: with 2, the first run returns true and the
// second false, which makes the list drop the timer. Advancing the clock inside the run makes the
// tick itself seem to last that long.
bool CountProc(void* p)
{
    auto* c = static_cast<Counter*>(p);
    int n = ++c->runs;
    if (c->clock && c->work.count())
        c->clock->Advance(c->work);
    return n < c->stopAfter;
}

// One tick of a list on the manual clock: moves to the next deadline and waits until the
// list's thread has run the tick and sleeps again.
void Tick(ManualClock& clock)
{
    clock.AdvanceToNext();
    // Without this wait the test could read the counters before the tick had run. A failed ASSERT
    // here leaves only Tick, not the test that called it.
    ASSERT_TRUE(clock.WaitBlocked());
}

}  // namespace

// A first value of 0 runs the procedure inside AddProcTimer; a larger value n runs it on tick n +
// 1. For first 1 and period 3 the runs fall on ticks 2 and 5, hence the totals 0, 1, 1, 1, 2.
TEST(TimerListTest, SecondListCountdownsAndPeriods)
{
    struct Case {
        int first;
        int period;
        int runsAtAdd;               // runs inside AddProcTimer
        std::vector<int> runsAfter;  // total runs after each of the following ticks
    };
    const std::vector<Case> cases = {
        {0, 5, 1, {1, 1, 1, 1, 2, 2, 2, 2, 2, 3}},  // at once, then every fifth tick
        {2, 1, 0, {0, 0, 1, 2, 3}},                 // third tick, then every tick
        {0, 0, 1, {1, 1, 1}},                       // once, never added
        {3, 0, 0, {0, 0, 0, 1, 1, 1}},              // fourth tick only
        {1, 3, 0, {0, 1, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("first " + std::to_string(c.first) + " period " + std::to_string(c.period));
        // Declared before the list, so it is destroyed after it and outlives the list's thread.
        ManualClock clock;
        Logged<BaseListTimersSecond> list;
        auto t0 = clock.Now();
        list.Start("Sec", false);
        // The timer is added only after the immediate first tick has passed; otherwise that tick
        // could count against its countdown and shift every expected total by one.
        ASSERT_TRUE(clock.WaitBlocked());  // the first tick falls at once
        EXPECT_EQ(clock.NextInMs(t0), 1000);
        Counter counter;
        list.AddProcTimer("T", &CountProc, &counter, c.first, c.period);
        EXPECT_EQ(counter.runs, c.runsAtAdd);
        for (size_t i = 0; i < c.runsAfter.size(); ++i) {
            Tick(clock);
            EXPECT_EQ(counter.runs, c.runsAfter[i]) << "after tick " << i + 1;
        }
        list.Stop();
    }
}

TEST(TimerListTest, SecondListTraceTexts)
{
    ThreadGlobals restore;
    ManualClock clock;
    Logged<BaseListTimersSecond> list;
    list.Start("Sec", true);
    ASSERT_TRUE(clock.WaitBlocked());
    const std::string n = list.Name();
    Counter once;
    Counter every;
    Counter late;
    list.AddProcTimer("Once", &CountProc, &once, 0, 0);
    list.AddProcTimer("Every", &CountProc, &every, 0, 2);
    list.AddProcTimer("Late", &CountProc, &late, 3, 0);
    // Four ticks bring "Late" to its only run, after which it leaves the list by itself. "Every"
    // is still listed and needs the explicit removal.
    for (int i = 0; i < 4; ++i)
        Tick(clock);
    list.DelProcTimer(&CountProc, &every);
    list.DelProcTimer(&CountProc, &every);  // nothing left: no line
    EXPECT_EQ(late.runs, 1);

    auto lines = list.sink.Lines();
    std::vector<std::string> expected = {
        "AddProcTimer to   " + n + " Once(0,0): executed immediately and not added because no "
                                   "repeat needed",
        "AddProcTimer to   " + n + " Every(0,2): executed immediately and added",
        "AddProcTimer to   " + n + " Late(3,0): added",
        "AvtoEndProcTimer  " + n + " Late(3,0)",
        "DelProcTimer from " + n + " Every(0,2)",
    };
    // Tracing is on, so the thread's own lines are mixed in. Only those about adding, ending and
    // deleting timers are compared, in their order.
    std::vector<std::string> ours;
    for (auto& l : lines)
        if (l.rfind("AddProcTimer", 0) == 0 || l.rfind("AvtoEnd", 0) == 0 ||
            l.rfind("DelProcTimer", 0) == 0)
            ours.push_back(l);
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(n.rfind("Sec(0,1000) PID: ", 0), 0u);
    list.Stop();
}

TEST(TimerListTest, DuplicatesAllowedInCountedListsAndRemovedTogether)
{
    ManualClock clock;
    Logged<BaseListTimersSecond> list;
    list.Start("Sec", false);
    ASSERT_TRUE(clock.WaitBlocked());
    Counter c;
    list.AddProcTimer("A", &CountProc, &c, 1, 1);
    list.AddProcTimer("B", &CountProc, &c, 1, 1);
    Tick(clock);
    Tick(clock);
    // A countdown of 1 skips the first tick, so two runs after two ticks mean that both entries
    // ran once.
    EXPECT_EQ(c.runs, 2);  // both ran on the second tick
    // Removal matches the procedure and its context, not the name, so one call takes out both "A"
    // and "B". Had one stayed, the next tick would raise the count to 3.
    list.DelProcTimer(&CountProc, &c);
    Tick(clock);
    EXPECT_EQ(c.runs, 2);
    list.Stop();
}

// An entry is known by its procedure and context together: "Again" is refused despite its new
// name, while "Ending" shares the procedure but has its own context and is accepted.
TEST(TimerListTest, PlainListRunsEveryTickAndRefusesDuplicates)
{
    ThreadGlobals restore;
    ManualClock clock;
    Logged<BaseListTimers> list;
    auto t0 = clock.Now();
    list.Start("Plain", 300, 200, true);
    ASSERT_TRUE(clock.WaitBlocked());
    EXPECT_EQ(clock.NextInMs(t0), 300);
    const std::string n = list.Name();
    Counter c;
    Counter ending;
    ending.stopAfter = 2;
    EXPECT_TRUE(list.AddProcTimer("Work", &CountProc, &c));
    EXPECT_FALSE(list.AddProcTimer("Again", &CountProc, &c));
    EXPECT_TRUE(list.AddProcTimer("Ending", &CountProc, &ending));
    EXPECT_EQ(c.runs, 0);  // nothing runs at once in the plain list
    for (int i = 1; i <= 3; ++i) {
        Tick(clock);
        EXPECT_EQ(c.runs, i);
    }
    // Three ticks have passed, but the second run returned false, so the third tick no longer
    // found this timer.
    EXPECT_EQ(ending.runs, 2);  // removed after it returned false
    EXPECT_TRUE(list.DelProcTimer(&CountProc, &c));
    EXPECT_FALSE(list.DelProcTimer(&CountProc, &c));
    Tick(clock);
    EXPECT_EQ(c.runs, 3);

    EXPECT_TRUE(list.sink.Has("AddProcTimer to   " + n + " Work added"));
    EXPECT_TRUE(list.sink.Has("AddProcTimer to   " + n + " Again already exists"));
    EXPECT_TRUE(list.sink.Has("AvtoEndProcTimer  " + n + " Ending"));
    EXPECT_TRUE(list.sink.Has("DelProcTimer from " + n + " Work deleted"));
    // A failed removal has no entry to take a name from, so its line names only the list.
    EXPECT_TRUE(list.sink.Has("DelProcTimer from " + n + " does not exist"));
    list.Stop();
}

// The slow run moves the clock by 250 ms within an interval of 200 ms, which leaves 200 - 250 =
// -50 in the logged line. The timers still in the list follow with their own durations.
TEST(TimerListTest, SlowTickLogsDurationAndListsTimers)
{
    ThreadGlobals restore;
    ManualClock clock;
    Logged<BaseListTimers> list;
    list.Start("Plain", 100, 200, true);
    ASSERT_TRUE(clock.WaitBlocked());
    Counter fast;
    Counter slow;
    slow.clock = &clock;
    slow.work = 250ms;
    slow.stopAfter = 1;  // one slow tick, then gone
    list.AddProcTimer("Fast", &CountProc, &fast);
    list.AddProcTimer("Slow", &CountProc, &slow);
    // Drops the lines from starting the list and adding the timers, so that only what the tick
    // writes is left.
    list.sink.Clear();
    Tick(clock);
    const std::string n = list.Name();
    std::vector<std::string> lines;
    for (auto& l : list.sink.Lines())
        if (l.rfind("Exec ", 0) != 0)  // the thread's own trace of each tick
            lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "AvtoEndProcTimer  " + n + " Slow");
    EXPECT_EQ(lines[1], "Duration of procedure is longer than timer interval " + n + " -50 200");
    EXPECT_EQ(lines[2], "Fast ms 0");  // the slow timer has already left the list
    list.Stop();
}

TEST(TimerListTest, MinuteListTicksAtTheChangeOfMinute)
{
    // 2023-11-14 22:13:45 UTC: second 45 in every whole-hour zone.
    struct Case {
        time_t wall;
        long long firstMs;
    };
    // 1700000000 leaves a remainder of 20 when divided by 60, so this is 1699999980.
    const time_t base = 1700000000 - (1700000000 % 60);  // a whole minute
    // The first wait is what remains of the current minute: 60 - 45 = 15 seconds. Exactly on a
    // minute it is the full 60 seconds, not zero.
    const std::vector<Case> cases = {{base + 45, 15000}, {base, 60000}, {base + 59, 1000}};
    for (const auto& c : cases) {
        ManualClock clock(c.wall);
        Logged<BaseListTimersMinute> list;
        auto t0 = clock.Now();
        list.Start("Min", false);
        ASSERT_TRUE(clock.WaitBlocked());
        EXPECT_EQ(clock.NextInMs(t0), c.firstMs);
        Counter counter;
        // With a countdown of 1 the first tick, at the change of minute, passes without a run, and
        // the second, 60 seconds later, runs the procedure.
        list.AddProcTimer("M", &CountProc, &counter, 1, 1);
        Tick(clock);
        EXPECT_EQ(counter.runs, 0);
        EXPECT_EQ(clock.NextInMs(t0), c.firstMs + 60000);
        Tick(clock);
        EXPECT_EQ(counter.runs, 1);
        list.Stop();
    }
}

namespace {
struct HangCtx {
    Gate entered;
    Gate never;
};
// Opening the first gate tells the test that the procedure is running. The second gate is never
// opened, so the call does not return and the list's tick stays unfinished.
bool HangProc(void* p)
{
    auto* h = static_cast<HangCtx*>(p);
    h->entered.Open();
    h->never.Wait();
    return true;
}
}  // namespace

TEST(TimerListDeathTest, LockWatchdogNamesTheRunningTimer)
{
    // In this style the test binary is started afresh for the dying statement, which suits code
    // that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ThreadGlobals restore;
    // "Other" is added while "Hang" is still running, so AddProcTimer waits for the lock until the
    // limit of 1000 ms ends the process. The text must name the waiting call first and, after
    // "act:", the call and timer that hold the lock. Death tests match standard error, hence the
    // redirected output.
    EXPECT_EXIT(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            BaseThread::s_WatchdogMs = 1000;
            auto* list = new BaseListTimers;  // never freed: the process ends
            auto* h = new HangCtx;
            list->Start("Plain", 0, 10, false);
            list->AddProcTimer("Hang", &HangProc, h);
            h->entered.Wait();
            Counter c;
            list->AddProcTimer("Other", &CountProc, &c);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "BaseListTimers::AddProcTimer Other act:BaseListTimers::ListTimersProc Hang - lock "
        "during 1 sec\n"
        "abort BaseListTimers::AddProcTimer Other act:BaseListTimers::ListTimersProc Hang - lock "
        "during 1 sec");
}
