// Named thread: schedule, stop, restart, tracing and the stop watchdog.

#include "support/ThreadTestClock.h"
#include "base/BaseThread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <regex>

using namespace tavrtest;
using namespace std::chrono_literals;

namespace {

// A thread object whose lines go to a sink instead of standard output.
class TestThread : public BaseThread {
public:
    LineSink sink;
    void PutLog(const std::string& text) override { sink.Add(text); }
    ~TestThread() override { Stop(); }
};

// Procedure context: records each run, may move the manual clock to stand for the run's
// own duration, and stops itself after a number of runs.
struct Ctx {
    RunLog runs;
    ManualClock* clock = nullptr;
    std::vector<std::chrono::milliseconds> work;  // duration of run i (last one repeats)
    size_t stopAfter = 1000;                      // returns false on this run
};

bool CtxProc(void* p)
{
    auto* c = static_cast<Ctx*>(p);
    size_t n = c->runs.Record();
    if (c->clock && !c->work.empty())
        c->clock->Advance(c->work[std::min(n - 1, c->work.size() - 1)]);
    return n < c->stopAfter;
}

}  // namespace

TEST(BaseThreadTest, RunsAfterFirstDelayThenEveryIntervalFromEachStart)
{
    ManualClock clock;
    Ctx ctx;
    ctx.clock = &clock;
    ctx.work = {120ms};  // each run takes 120 ms of the interval
    ctx.stopAfter = 4;
    TestThread t;
    auto t0 = clock.Now();
    t.Start("Poll", &CtxProc, &ctx, 2000, 1000, false);

    ASSERT_TRUE(clock.WaitBlocked());
    EXPECT_EQ(clock.NextInMs(t0), 2000);
    for (size_t i = 1; i <= 3; ++i) {
        clock.AdvanceToNext();
        ASSERT_TRUE(ctx.runs.WaitRuns(i));
        ASSERT_TRUE(clock.WaitBlocked());
        // The next run is due one interval after the start of this one, not after its end.
        EXPECT_EQ(clock.NextInMs(ctx.runs.starts[i - 1]), 1000) << "run " << i;
    }
    clock.AdvanceToNext();
    ASSERT_TRUE(ctx.runs.WaitRuns(4));
    EXPECT_EQ(ctx.runs.Gap(0, 1), 1000);
    EXPECT_EQ(ctx.runs.Gap(1, 2), 1000);
    EXPECT_EQ(ctx.runs.Gap(2, 3), 1000);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(ctx.runs.starts[0] - t0).count(),
              2000);
    t.Stop();
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(t.sink.Lines().empty());  // no tracing, no overrun
}

TEST(BaseThreadTest, OverrunIsLoggedAndNextRunStartsAtOnce)
{
    ManualClock clock;
    Ctx ctx;
    ctx.clock = &clock;
    ctx.work = {1500ms, 10ms};
    ctx.stopAfter = 2;
    TestThread t;
    t.Start("Slow", &CtxProc, &ctx, 0, 1000, false);
    ASSERT_TRUE(ctx.runs.WaitRuns(2));
    t.Stop();
    EXPECT_EQ(ctx.runs.Gap(0, 1), 1500);
    auto lines = t.sink.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Name() ends in a blank, so two blanks stand before the numbers.
    EXPECT_EQ(lines[0], "Duration of procedure is longer than timer interval " + t.Name() +
                            " -500 1000");
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Duration of procedure is longer than timer "
                                                      "interval Slow\\(0,1000\\) PID: [0-9]+  -500 "
                                                      "1000")));
}

TEST(BaseThreadTest, NameCarriesTimingAndKernelId)
{
    Ctx ctx;
    ctx.stopAfter = 1;
    TestThread t;
    EXPECT_EQ(t.Name(), "(0,0)");  // nothing before Start
    t.Start("Poll", &CtxProc, &ctx, 0, 1000, false);
    ASSERT_TRUE(ctx.runs.WaitRuns(1));
    t.Stop();
    EXPECT_EQ(t.Name(), "Poll(0,1000) PID: " + std::to_string(ctx.runs.tids[0]) + " ");
    EXPECT_NE(ctx.runs.tids[0], BaseThreadKernelId());
}

TEST(BaseThreadTest, IntervalZeroRunsOnceAndLeaves)
{
    Ctx ctx;
    TestThread t;
    t.Start("Once", &CtxProc, &ctx, 0, 0, false);
    ASSERT_TRUE(ctx.runs.WaitRuns(1));
    for (int i = 0; i < 10000 && t.IsRunning(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(t.IsRunning());
    t.Stop();
    EXPECT_EQ(ctx.runs.Count(), 1u);
}

TEST(BaseThreadTest, StopWhileWaitingReturnsPromptly)
{
    // Real clock: the wait of a minute must be cut short by Stop.
    Ctx ctx;
    TestThread t;
    t.Start("Idle", &CtxProc, &ctx, 0, 60000, false);
    ASSERT_TRUE(ctx.runs.WaitRuns(1));
    auto before = std::chrono::steady_clock::now();
    t.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(ctx.runs.Count(), 1u);
}

TEST(BaseThreadTest, StopBeforeFirstRunPreventsIt)
{
    Ctx ctx;
    TestThread t;
    t.Start("Late", &CtxProc, &ctx, 60000, 1000, false);
    t.Stop();
    EXPECT_EQ(ctx.runs.Count(), 0u);
    EXPECT_FALSE(t.IsRunning());
}

namespace {
struct BlockCtx {
    Gate entered;
    Gate release;
    std::atomic<bool> finished{false};
};
bool BlockProc(void* p)
{
    auto* b = static_cast<BlockCtx*>(p);
    b->entered.Open();
    b->release.Wait();
    b->finished = true;
    return true;
}
}  // namespace

TEST(BaseThreadTest, StopDuringRunReturnsAfterTheRun)
{
    BlockCtx b;
    TestThread t;
    t.Start("Busy", &BlockProc, &b, 0, 60000, false);
    b.entered.Wait();
    EXPECT_TRUE(t.IsExecuting());
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        b.release.Open();
    });
    t.Stop();
    // Stop never interrupts the procedure: it returned only once the run had ended.
    EXPECT_TRUE(b.finished);
    EXPECT_FALSE(t.IsRunning());
    releaser.join();
}

TEST(BaseThreadTest, StopOnNeverStartedObjectLogsNothing)
{
    TestThread t;
    t.Stop();
    EXPECT_TRUE(t.sink.Lines().empty());
}

TEST(BaseThreadTest, BreakExecEndsLoopAtNextWait)
{
    Ctx ctx;
    TestThread t;
    t.Start("Brk", &CtxProc, &ctx, 0, 60000, false);
    ASSERT_TRUE(ctx.runs.WaitRuns(1));
    t.BreakExec();
    for (int i = 0; i < 10000 && t.IsRunning(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(t.IsRunning());
    t.Stop();
}

TEST(BaseThreadTest, TraceLines)
{
    ThreadGlobals restore;
    struct Case {
        bool own;
        bool all;
        std::vector<std::string> expected;  // line beginnings in order
    };
    const std::vector<Case> cases = {
        {false, false, {}},
        {false, true, {"Init  ", "Start ", "Stop "}},
        {true, false, {"Init  ", "Start ", "Exec ", "Avto break ", "End ", "Stop "}},
    };
    for (const auto& c : cases) {
        BaseThread::s_IsAllLog = c.all;
        Ctx ctx;
        ctx.stopAfter = 1;
        TestThread t;
        t.Start("Tr", &CtxProc, &ctx, 0, 1000, c.own);
        ASSERT_TRUE(ctx.runs.WaitRuns(1));
        for (int i = 0; i < 10000 && t.IsRunning(); ++i)
            std::this_thread::sleep_for(1ms);
        t.Stop();
        auto lines = t.sink.Lines();
        ASSERT_EQ(lines.size(), c.expected.size()) << "own " << c.own << " all " << c.all;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(c.expected[i], 0), 0u) << lines[i];
        if (c.own) {
            const std::string n = "Tr(0,1000) PID: " + std::to_string(ctx.runs.tids[0]) + " ";
            EXPECT_EQ(lines[0], "Init  Tr(0,1000) launching PID: " +
                                    std::to_string(BaseThreadKernelId()));
            EXPECT_EQ(lines[1], "Start " + n);
            EXPECT_EQ(lines[2], "Exec " + n);
            EXPECT_EQ(lines[3], "Avto break " + n);
            EXPECT_EQ(lines[4], "End " + n);
        }
    }
}

TEST(BaseThreadTest, RestartWhileWaitingStopsTheOldThread)
{
    ManualClock clock;
    Ctx first;
    Ctx second;
    second.stopAfter = 1;
    TestThread t;
    t.Start("A", &CtxProc, &first, 0, 60000, false);
    ASSERT_TRUE(first.runs.WaitRuns(1));
    ASSERT_TRUE(clock.WaitBlocked());  // waiting between runs
    const std::string oldName = t.Name();
    t.Start("B", &CtxProc, &second, 0, 0, false);
    ASSERT_TRUE(second.runs.WaitRuns(1));
    t.Stop();
    EXPECT_EQ(first.runs.Count(), 1u);
    auto lines = t.sink.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], oldName + " - BaseThread::Start: forced stop beginning");
    EXPECT_EQ(lines[1], oldName + " - BaseThread::Start: forced stop ending");
    EXPECT_EQ(oldName.rfind("A(0,60000) PID: ", 0), 0u);
}

TEST(BaseThreadTest, GivenUpThreadNoLongerTouchesTheObject)
{
    BlockCtx b;
    Ctx later;
    later.stopAfter = 1;
    {
        auto t = std::make_unique<TestThread>();
        t->Start("Stuck", &BlockProc, &b, 0, 10, false);
        b.entered.Wait();
        // Restart while the procedure runs: the old thread is given up.
        const std::string oldName = t->Name();
        t->Start("Next", &CtxProc, &later, 0, 0, false);
        ASSERT_TRUE(later.runs.WaitRuns(1));
        EXPECT_TRUE(t->sink.Has(oldName + " - BaseThread::Start: forced disconnection !!!"));
        t->Stop();
        // Destroyed while the given-up thread is still inside its procedure.
    }
    b.release.Open();
    // The given-up thread ends after its call without touching the freed object (the
    // sanitizer build catches any use after free here).
    for (int i = 0; i < 10000 && !b.finished; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(b.finished);
    std::this_thread::sleep_for(20ms);  // let it leave its loop
}

TEST(BaseThreadDeathTest, StopWatchdogEndsProcessNamingTheThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ThreadGlobals restore;
    BlockCtx b;
    EXPECT_EXIT(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);  // the texts go to standard output
            BaseThread::s_WatchdogMs = 300;
            BaseThread t;
            t.Start("Hang", &BlockProc, &b, 0, 0, false);
            b.entered.Wait();
            t.Stop();
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "Hang\\(0,0\\) PID: [0-9]+  - Hang\\(0,0\\) PID: [0-9]+  - thread not complete\n"
        "abort Hang\\(0,0\\) PID: [0-9]+  - thread not complete");
}
