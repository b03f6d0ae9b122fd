// Thread pool: registration, schedule, overrun, reuse of workers, stopping and watchdogs.

#include "support/ThreadTestClock.h"
#include "base/PoolThread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>

using namespace tavrtest;
using namespace std::chrono_literals;

namespace {

// The destructor calls Stop() itself because sink and the PutLog override belong to this class. By
// the time the base destructor runs, both are gone, so a line logged by a worker during shutdown
// would have nowhere to go.
class TestPool : public BasePoolThread {
public:
    explicit TestPool(const std::string& name = "TestApp") : BasePoolThread(name) {}
    ~TestPool() override { Stop(); }
    void PutLog(const std::string& text) override { sink.Add(text); }
    LineSink sink;
};

// Passed as the procedure's argument, so its address is half of the (function, argument) pair that
// identifies a registration. It must outlive the runs that use it, which is why many tests declare
// it before the pool: locals are destroyed in reverse order, so the pool stops first.
struct Ctx {
    RunLog runs;
    ManualClock* clock = nullptr;
    std::vector<std::chrono::milliseconds> work;  // duration of run i (last one repeats)
    size_t stopAfter = 1000;                      // returns false on this run
    Gate* entered = nullptr;                      // opened on each run when set
    Gate* release = nullptr;                      // each run waits for it when set
    std::string nameInRun;                        // the worker's Name() seen inside the run
    BasePoolThread::Thread* self = nullptr;
};

// The run is recorded before the clock moves, so the logged start excludes the simulated work.
// Opening entered before waiting on release lets a test hold the procedure mid-run and know that
// it is there.
bool CtxProc(void* p)
{
    auto* c = static_cast<Ctx*>(p);
    if (c->self)
        c->nameInRun = c->self->Name();
    size_t n = c->runs.Record();
    // Run numbers start at 1, hence n - 1. With work {700ms, 10ms}, run 1 advances the clock by
    // 700, run 2 by 10, and run 3 by 10 again. The empty() check also keeps size() - 1 from
    // wrapping around.
    if (c->clock && !c->work.empty())
        c->clock->Advance(c->work[std::min(n - 1, c->work.size() - 1)]);
    if (c->entered)
        c->entered->Open();
    if (c->release)
        c->release->Wait();
    // False ends the schedule. With stopAfter = 3, runs 1 and 2 return true and run 3 returns
    // false.
    return n < c->stopAfter;
}

// Behaves like CtxProc but has its own address, so the pool sees a different procedure.
bool OtherProc(void* p)
{
    return CtxProc(p);
}

// Waits (at most 10 s) until the pool no longer runs the pair.
bool WaitIdle(BasePoolThread& pool, BasePoolThread::ThreadProc proc, void* arg)
{
    std::string name;
    for (int i = 0; i < 10000; ++i) {
        // The false flag makes this a plain query that leaves the procedure scheduled. Polling
        // sleeps in real time, so it also works while a ManualClock stands still.
        if (!pool.IsStartProc(proc, arg, name, false))
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

}  // namespace

// Each run takes 120 ms of a 500 ms interval. The next one is due 500 ms after the previous start,
// not 620 ms, which it would be if the interval counted from the end.
TEST(BasePoolThreadTest, ScheduleCountsFromStartOfPreviousRun)
{
    ManualClock clock;
    Ctx ctx;
    ctx.clock = &clock;
    ctx.work = {120ms};
    ctx.stopAfter = 3;
    TestPool pool;
    pool.StartProc("Poll", &CtxProc, &ctx, 0, 500);
    for (size_t i = 1; i <= 2; ++i) {
        ASSERT_TRUE(ctx.runs.WaitRuns(i));
        // WaitRuns can return while the procedure is still executing. The worker must have reached
        // its timed wait before the next deadline can be read and the clock moved to it.
        ASSERT_TRUE(clock.WaitBlocked());
        EXPECT_EQ(clock.NextInMs(ctx.runs.starts[i - 1]), 500);
        clock.AdvanceToNext();
    }
    ASSERT_TRUE(ctx.runs.WaitRuns(3));
    EXPECT_EQ(ctx.runs.Gap(0, 1), 500);
    EXPECT_EQ(ctx.runs.Gap(1, 2), 500);
    ASSERT_TRUE(WaitIdle(pool, &CtxProc, &ctx));
    // Runs shorter than the interval leave no line in the log.
    EXPECT_TRUE(pool.sink.Lines().empty());
}

TEST(BasePoolThreadTest, FirstDelayPrecedesFirstRun)
{
    ManualClock clock;
    Ctx ctx;
    ctx.stopAfter = 1;
    TestPool pool;
    // Taken before registration, so the 700 ms are measured from the StartProc call. The manual
    // clock does not move until the test advances it.
    auto t0 = clock.Now();
    pool.StartProc("Late", &CtxProc, &ctx, 700, 500);
    ASSERT_TRUE(clock.WaitBlocked());
    EXPECT_EQ(clock.NextInMs(t0), 700);
    // Checked while the worker is blocked in its first wait, so a run made too early would already
    // be counted here.
    EXPECT_EQ(ctx.runs.Count(), 0u);
    clock.AdvanceToNext();
    ASSERT_TRUE(ctx.runs.WaitRuns(1));
}

// Run 1 takes 700 ms against an interval of 500, so the remaining time is 500 - 700 = -200, the
// figure in the logged line. Run 2 follows at once, giving a gap of 700 rather than waiting for
// the next multiple, 1000. It takes 10 ms, so no second line appears.
TEST(BasePoolThreadTest, OverrunLineAndImmediateNextRun)
{
    ManualClock clock;
    Ctx ctx;
    ctx.clock = &clock;
    ctx.work = {700ms, 10ms};
    ctx.stopAfter = 2;
    TestPool pool;
    auto* w = pool.StartProc("Slow", &CtxProc, &ctx, 0, 500);
    ASSERT_TRUE(ctx.runs.WaitRuns(2));
    ASSERT_TRUE(WaitIdle(pool, &CtxProc, &ctx));
    EXPECT_EQ(ctx.runs.Gap(0, 1), 700);
    auto lines = pool.sink.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string tid = std::to_string(ctx.runs.tids[0]);
    EXPECT_EQ(lines[0], "Duration of procedure is longer than timer interval Slow(0,500) PID: " +
                            tid + " Func TRUE end  -200 500");
    // The worker object outlives its procedure and can still be read here, because it stays in the
    // pool until the pool is stopped.
    EXPECT_EQ(w->Name(), "Slow(0,500) PID: " + tid + " Before wait exec ");
}

TEST(BasePoolThreadTest, DuplicatePairIsRefusedWithItsText)
{
    Gate release;
    Gate entered;
    Ctx a;
    a.release = &release;
    a.entered = &entered;
    Ctx b;
    b.stopAfter = 1;
    TestPool pool("CZandorApp");
    auto* w1 = pool.StartProc("CSendDisp::PutProc", &CtxProc, &a, 0, 0);
    // The first run is now held inside the procedure, so the pair stays registered and the
    // worker's name cannot change between the snapshot below and the comparisons.
    entered.Wait();
    const std::string running = w1->Name();
    auto* w2 = pool.StartProc("CSendDisp::PutProc", &CtxProc, &a, 100, 100);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(w1->Name(), running);  // settings unchanged
    auto lines = pool.sink.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "CSendDisp::PutProc NOT added to pool CZandorApp because there is "
                        "already a thread " + running);
    EXPECT_TRUE(std::regex_match(running, std::regex("CSendDisp::PutProc\\(0,0\\) PID: [0-9]+ "
                                                     "Func begin ")));

    // The same function with another argument gets a worker of its own.
    auto* w3 = pool.StartProc("CSendDisp::PutProc", &CtxProc, &b, 0, 0);
    EXPECT_NE(w3, w1);
    ASSERT_TRUE(b.runs.WaitRuns(1));
    release.Open();
    ASSERT_TRUE(WaitIdle(pool, &CtxProc, &a));
    // The refused call asked for an interval of 100. A single run shows that it did not turn the
    // one-shot registration into a repeating one.
    EXPECT_EQ(a.runs.Count(), 1u);
}

// stopAfter keeps its default of 1000, so the procedure returns true. It is the zero interval that
// ends the schedule after one run.
TEST(BasePoolThreadTest, IntervalZeroRunsOnceAndFreesTheWorker)
{
    Ctx ctx;
    TestPool pool;
    pool.StartProc("Once", &CtxProc, &ctx, 0, 0);
    ASSERT_TRUE(ctx.runs.WaitRuns(1));
    ASSERT_TRUE(WaitIdle(pool, &CtxProc, &ctx));
    EXPECT_EQ(ctx.runs.Count(), 1u);
}

TEST(BasePoolThreadTest, FreedWorkerIsReusedForTheNextProcedure)
{
    ThreadGlobals restore;
    Ctx first;
    first.stopAfter = 1;
    TestPool pool;
    auto* w1 = pool.StartProc("First", &CtxProc, &first, 0, 1000);
    ASSERT_TRUE(first.runs.WaitRuns(1));
    ASSERT_TRUE(WaitIdle(pool, &CtxProc, &first));

    // Tracing starts once the first procedure is done, so the sink holds exactly one "Start "
    // line, the one for the second.
    pool.m_Trace = true;
    Ctx second;
    second.stopAfter = 1;
    Gate entered;
    Gate release;
    second.entered = &entered;
    second.release = &release;
    // Function and argument both differ from the first registration, so getting the same worker
    // back shows that an idle worker is not tied to its earlier pair.
    auto* w2 = pool.StartProc("Second", &OtherProc, &second, 0, 0);
    EXPECT_EQ(w1, w2);
    entered.Wait();
    const std::string tid = std::to_string(first.runs.tids[0]);
    EXPECT_EQ(w2->Name(), "Second(0,0) PID: " + tid + " Func begin ");
    EXPECT_EQ(second.runs.tids[0], first.runs.tids[0]);  // the same thread
    auto starts = pool.sink.Starting("Start ");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], "Start Second(0,0) PID: " + tid + " SetParamExec(Second not new");
    release.Open();
    ASSERT_TRUE(WaitIdle(pool, &OtherProc, &second));
    // The pair can be reported idle before the worker has written its closing line, so the test
    // waits for that line too.
    ASSERT_TRUE(pool.sink.WaitFor("Stop  "));
    auto ended = pool.sink.Starting("Stop  ");
    EXPECT_EQ(ended[0], "Stop  Second(0,0) PID: " + tid + " Exec end  ended in pool TestApp");
}

TEST(BasePoolThreadTest, StopProcOfPairNotRunningReturnsAtOnce)
{
    ThreadGlobals restore;
    // Full logging is switched on so that the empty sink below means something: stopping an
    // unknown pair writes nothing even then.
    BaseThread::s_IsAllLog = true;
    Ctx ctx;
    TestPool pool;
    pool.StopProc(&CtxProc, &ctx);
    EXPECT_TRUE(pool.sink.Lines().empty());
}

TEST(BasePoolThreadTest, StopProcWhileWaitingReturnsPromptly)
{
    // Real clock: the wait of a minute between runs must be cut short.
    Ctx ctx;
    TestPool pool;
    pool.m_Trace = true;
    auto* w = pool.StartProc("Window", &CtxProc, &ctx, 0, 60000);
    ASSERT_TRUE(ctx.runs.WaitRuns(1));
    auto before = std::chrono::steady_clock::now();
    pool.StopProc(&CtxProc, &ctx);
    // Five seconds leaves room for a slow machine yet stays far below the 60 s wait that has to be
    // interrupted.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    std::string name;
    EXPECT_EQ(pool.IsStartProc(&CtxProc, &ctx, name, false), nullptr);
    EXPECT_FALSE(w->IsBusy());
    EXPECT_EQ(ctx.runs.Count(), 1u);
    auto removed = pool.sink.Starting("Stop  Window(0,60000) PID: ");
    ASSERT_FALSE(removed.empty());
    const std::string tail = " removed from pool TestApp";
    // Guards the unsigned subtraction below, which would wrap around for a line shorter than the
    // tail. The text is checked by prefix and tail because the thread id in between varies.
    ASSERT_GT(removed.back().size(), tail.size());
    EXPECT_EQ(removed.back().substr(removed.back().size() - tail.size()), tail);
}

// An owner whose procedure a window and a job may stop at once: neither caller returns
// while the procedure still runs.
TEST(BasePoolThreadTest, StopProcOfAHandleFromTwoThreadsWaitsInBoth)
{
    Gate entered;
    Gate release;
    Ctx ctx;
    ctx.entered = &entered;
    ctx.release = &release;
    TestPool pool;
    // Both stopping threads pass this same atomic handle, and it is null once they are done. A
    // caller that finds it already cleared must still wait for the run to end.
    std::atomic<BasePoolThread::Thread*> handle{pool.StartProc("Owner", &CtxProc, &ctx, 0, 60000)};
    entered.Wait();
    std::atomic<bool> released{false};
    std::atomic<int> earlyReturns{0};
    auto stop = [&] {
        pool.StopProc(handle, &CtxProc, &ctx);
        if (!released)
            ++earlyReturns;
        std::string name;
        EXPECT_EQ(pool.IsStartProc(&CtxProc, &ctx, name, false), nullptr);
    };
    std::thread a(stop);
    std::thread b(stop);
    // Set before the gate opens. The procedure cannot finish until release is open, so a StopProc
    // that returns while released is still false has returned too early. In the opposite order a
    // correct return could be counted as early.
    released = true;
    release.Open();
    a.join();
    b.join();
    EXPECT_EQ(earlyReturns, 0);
    EXPECT_EQ(handle.load(), nullptr);
    EXPECT_EQ(ctx.runs.Count(), 1u);
}

TEST(BasePoolThreadTest, NullArgumentIsNeverCalled)
{
    TestPool pool;
    // CtxProc dereferences its argument at once, so calling it with null would crash the test.
    // Registration still yields a worker, which then becomes free without a run.
    auto* w = pool.StartProc("Null", &CtxProc, nullptr, 0, 10);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 10000 && w->IsBusy(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(w->IsBusy());
}

TEST(BasePoolThreadTest, IsStartProcWithoutBreakLeavesItRunning)
{
    ManualClock clock;
    Ctx ctx;
    TestPool pool;
    auto* w = pool.StartProc("Keep", &CtxProc, &ctx, 0, 500);
    ASSERT_TRUE(ctx.runs.WaitRuns(1));
    ASSERT_TRUE(clock.WaitBlocked());
    std::string name;
    EXPECT_EQ(pool.IsStartProc(&CtxProc, &ctx, name, false), w);
    EXPECT_EQ(name, w->Name());
    clock.AdvanceToNext();
    ASSERT_TRUE(ctx.runs.WaitRuns(2));  // still scheduled
    // With true the call also asks the procedure to end. It still returns the worker, since the
    // pair was registered when asked, and the run count stays at 2.
    EXPECT_EQ(pool.IsStartProc(&CtxProc, &ctx, name, true), w);
    ASSERT_TRUE(WaitIdle(pool, &CtxProc, &ctx));
    EXPECT_EQ(ctx.runs.Count(), 2u);
}

TEST(BasePoolThreadTest, PrintProcListsEveryWorker)
{
    ManualClock clock;
    Ctx a;
    Ctx b;
    b.stopAfter = 1;
    TestPool pool;
    auto* wa = pool.StartProc("A", &CtxProc, &a, 0, 500);
    auto* wb = pool.StartProc("B", &CtxProc, &b, 0, 0);
    ASSERT_TRUE(a.runs.WaitRuns(1));
    ASSERT_TRUE(WaitIdle(pool, &CtxProc, &b));
    // A has to be settled in its wait and B idle before printing, otherwise the state text in
    // their names could change between PrintProc and the comparison.
    ASSERT_TRUE(clock.WaitBlocked());
    pool.sink.Clear();
    pool.PrintProc();
    auto lines = pool.sink.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The figure after the name is 1 for A, which is still scheduled, and 0 for B, whose worker is
    // idle but still listed.
    EXPECT_EQ(lines[0], wa->Name() + "1 0");
    EXPECT_EQ(lines[1], wb->Name() + "0 0");
    pool.StopProc(&CtxProc, &a);
}

TEST(BasePoolThreadTest, StopJoinsWorkersAndLaterProceduresNeverRun)
{
    Gate release;
    std::vector<std::unique_ptr<Ctx>> ctx;
    TestPool pool;
    std::set<BasePoolThread::Thread*> workers;
    for (int i = 0; i < 4; ++i) {
        ctx.push_back(std::make_unique<Ctx>());
        // All four share one closed gate, so none can finish and hand its worker to the next
        // registration. That is what makes four distinct workers certain.
        ctx.back()->release = &release;
        workers.insert(pool.StartProc("P", &CtxProc, ctx.back().get(), 0, 0));
    }
    EXPECT_EQ(workers.size(), 4u);  // one thread per procedure registered at the same time
    for (auto& c : ctx)
        ASSERT_TRUE(c->runs.WaitRuns(1));
    release.Open();
    for (auto& c : ctx)
        ASSERT_TRUE(WaitIdle(pool, &CtxProc, c.get()));
    pool.Stop();  // joins and frees the workers (the sanitizer build checks for leaks)
    Ctx after;
    // Registering after Stop() is allowed but must not run anything. The short sleep gives a
    // wrongly started worker time to show itself. Stop() is then called again, and once more by
    // the destructor, so it has to tolerate repeated calls.
    pool.StartProc("After", &CtxProc, &after, 0, 0);
    std::this_thread::sleep_for(20ms);
    pool.Stop();
    EXPECT_EQ(after.runs.Count(), 0u);
}

TEST(BasePoolThreadTest, ConcurrentRegistrationsOfOnePairRunItOnce)
{
    Gate release;
    Ctx ctx;
    // Keeps the first registration running until all eight callers are through. Without it a late
    // caller could find the pair finished and start it again.
    ctx.release = &release;
    TestPool pool;
    std::vector<std::thread> callers;
    // Sized in advance so that each caller writes its own element without locking or reallocation.
    std::vector<BasePoolThread::Thread*> got(8);
    for (int i = 0; i < 8; ++i)
        callers.emplace_back([&, i] { got[i] = pool.StartProc("Same", &CtxProc, &ctx, 0, 0); });
    for (auto& c : callers)
        c.join();
    for (auto* w : got)
        EXPECT_EQ(w, got[0]);
    // Eight callers, one accepted, so 8 - 1 = 7 refusals.
    EXPECT_EQ(pool.sink.Starting("Same NOT added to pool TestApp").size(), 7u);
    release.Open();
    ASSERT_TRUE(WaitIdle(pool, &CtxProc, &ctx));
    EXPECT_EQ(ctx.runs.Count(), 1u);
}

TEST(BasePoolThreadDeathTest, LockWatchdogNamesTheHolder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ThreadGlobals restore;
    // EXPECT_EXIT matches against stderr, so the child first redirects stdout there. The limit of
    // 1000 ms shows up as "1 sec", and the text names the waiter first and the holder after
    // "act:".
    EXPECT_EXIT(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            BaseThread::s_WatchdogMs = 1000;
            auto* pool = new BasePoolThread("CTestApp");  // never freed: the process ends
            Gate held;
            std::thread holder([&] {
                // Held is opened only after the lock is taken, so the main thread is sure to be
                // the one that blocks. The hour of sleep far outlasts the watchdog.
                pool->Lock("CHolder::Work");
                held.Open();
                std::this_thread::sleep_for(1h);
            });
            held.Wait();
            pool->Lock("CWaiter::Go");
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "CTestApp - CWaiter::Go act:CHolder::Work - lock during 1 sec\n"
        "abort CWaiter::Go act:CHolder::Work - lock during 1 sec");
}

TEST(BasePoolThreadDeathTest, StopProcWatchdogListsWorkersAndEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ThreadGlobals restore;
    // The gate never opens, so StopProc cannot succeed and the 300 ms watchdog has to end the
    // process. The expected text fixes the order: the stuck worker, the list of workers, then the
    // abort line. Parentheses are escaped because the text is a regular expression.
    EXPECT_EXIT(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            BaseThread::s_WatchdogMs = 300;
            auto* pool = new BasePoolThread("CTestApp");
            Gate entered;
            Gate never;
            auto* ctx = new Ctx;
            ctx->entered = &entered;
            ctx->release = &never;
            pool->StartProc("CReceivDisp::WinSockProc", &CtxProc, ctx, 0, 0);
            entered.Wait();
            pool->StopProc(&CtxProc, ctx);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "CTestApp - CReceivDisp::WinSockProc\\(0,0\\) PID: [0-9]+ Func begin  - thread not "
        "complete\n"
        "CTestApp - CReceivDisp::WinSockProc\\(0,0\\) PID: [0-9]+ Func begin 1 1\n"
        "abort CReceivDisp::WinSockProc\\(0,0\\) PID: [0-9]+ Func begin  - thread not complete");
}
