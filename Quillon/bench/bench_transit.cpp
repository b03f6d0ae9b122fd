// A select of 100,000 event rows through the dispatch server (transit: the stand-in's half
// of remote SQL on the seeded PostgreSQL, one row record per request over the Disp link)
// against the same select on the program's own connection. Prints the rows per second of
// each and their ratio. Needs the throw-away PostgreSQL of scripts/pg-test (TAVR_PG_DIR).
#include "support/QuillonTestSupport.h"

#include "dbtest/DbTestSupport.h"

#include "ask/AskBaseCloud.h"
#include "report/Appendix.h"
#include "report/ReportRows.h"
#include "report/RepStrmW.h"
#include "seed/SeedStructure.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace qtest;
using namespace TAVRCloud;

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the transit select", "the same select on the program's own connection to the database"), true);

constexpr int kRows = 100000;

// The program's core connected through the stand-in, whose half of remote SQL runs on the
// seeded database of the preset.
struct World
{
    explicit World(const char* preset = "bench")
    {
        core = std::make_unique<TestCore>();
        core->SetPostgreSQL(true);
        seed = &dbtest::SeededDatabase::Get(preset);
        const dbtest::PgServer& pg = dbtest::PgServer::Get();
        stand = std::make_unique<StandIn>();
        stand->Sql().SetCanned(-1, 0);
        stand->Sql().SetDatabase({pg.Server(), DBString(pg.user), DBString(pg.password), DBString(seed->m_Name)});
        Entry(*core, "Main", {"::1"}, stand->Port());
        if (!core->m_Cloud.Connect(0, L"oper", L"secret-7", L"Main") || !dbtest::OpenConnect(core->m_SQL0, seed->m_Name))
            throw std::runtime_error("the benchmark cannot connect");
    }
    ~World()
    {
        core->m_Cloud.Disconnect();
        stand.reset();
        core.reset();
    }
    KeysHome home;
    std::unique_ptr<TestCore> core;
    const dbtest::SeededDatabase* seed = nullptr;
    std::unique_ptr<StandIn> stand;
};

World& TheWorld()
{
    static World w;
    return w;
}

// The busy lift's events of the generated year, the first 100,000.
long Select(QuillonCore& core, bool transit)
{
    core.m_Transit = transit;
    CPril2Msg q(core);
    q.SetTop(kRows);
    long rows = 0;
    if (!q.Find(DBTime(2000, 1, 1, 0, 0, 0), DBTime(2030, 1, 1, 0, 0, 0), 1))
        return -1;
    while (q.GetSel())
        ++rows;
    return rows;
}


void BM_SelectDirect(benchmark::State& state)
{
    World& w = TheWorld();
    long rows = 0;
    for (auto _ : state)
        rows = Select(*w.core, false);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}

void BM_SelectTransit(benchmark::State& state)
{
    World& w = TheWorld();
    long rows = 0;
    for (auto _ : state)
        rows = Select(*w.core, true);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}

// The same fetch of canned rows (no database) through the stand-in on a clean link and on one
// losing 30% of the datagrams each way: the time of a request on each, and how a year's
// appendix 1 of 36 lifts (about 12 x 4,220 requests) ends on the lossy one, refused naming
// the link once its lateness passes the fetch's bound.
struct LinkWorld
{
    LinkWorld()
    {
        core = std::make_unique<TestCore>();
        stand = std::make_unique<StandIn>();
        stand->Sql().SetCanned(40, 100000000);
        Entry(*core, "Lossy", {"::1"}, stand->Port());
        // A request's own wait as the program has it (the tests' support shortens it).
        core->m_Cloud.m_Sender.SetSQLWait(SendRemoteDisp::s_SQLWaitMs);
        if (!core->m_Cloud.Connect(0, L"oper", L"secret-7", L"Lossy"))
            throw std::runtime_error("the benchmark cannot connect");
    }
    ~LinkWorld()
    {
        core->m_Cloud.Disconnect();
        stand.reset();
        core.reset();
    }
    // Up to `rows` rows of a fresh select; the rows that came before the end or a refusal.
    long Fetch(long rows)
    {
        SendRemoteDisp& s = core->m_Cloud.m_Sender;
        s.ResumeRequests();
        static const unsigned char select[] = {8, 0, 's', 0, 'e', 0, 'l', 0, 'e', 0, 'c', 0, 't', 0, ' ', 0, '1', 0};
        if (!s.InitSel(0, sizeof select, select))
            return -1;
        unsigned char row[4096];
        int length = 0;
        long n = 0;
        while (n < rows && s.GetSel(0, length, row, sizeof row) && length > 0)
            ++n;
        s.CancelSel(0);
        return n;
    }
    // The same with `rows` rows read as a report reads a select split in two: half on each
    // channel, both at once.
    long FetchBoth(long rows)
    {
        SendRemoteDisp& s = core->m_Cloud.m_Sender;
        s.ResumeRequests();
        static const unsigned char select[] = {8, 0, 's', 0, 'e', 0, 'l', 0, 'e', 0, 'c', 0, 't', 0, ' ', 0, '1', 0};
        std::atomic<long> n{0};
        auto half = [&](int channel) {
            if (!s.InitSel(channel, sizeof select, select))
                return;
            unsigned char row[4096];
            int length = 0;
            for (long k = 0; k < rows / 2 && s.GetSel(channel, length, row, sizeof row) && length > 0; ++k)
                ++n;
            s.CancelSel(channel);
        };
        {
            std::jthread other(half, 1);
            half(0);
        }
        return n;
    }
    KeysHome home;
    std::unique_ptr<TestCore> core;
    std::unique_ptr<StandIn> stand;
};

LinkWorld& TheLink()
{
    static LinkWorld w;
    return w;
}

double g_CleanRequestMs = 0;

void BM_FetchCleanLink(benchmark::State& state)
{
    LinkWorld& w = TheLink();
    w.stand->Exec("fault loss=0 inloss=0");
    long rows = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        rows = w.Fetch(state.range(0));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    g_CleanRequestMs = ms / static_cast<double>(state.iterations()) / static_cast<double>(rows + 2);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ms_per_request"] = g_CleanRequestMs;
    std::printf("clean link: %.3f ms a request; a year's appendix 1 of 36 lifts (50,640 requests) %.1f s\n",
                g_CleanRequestMs, g_CleanRequestMs * 50640 / 1000);
}

void BM_FetchLossyLink(benchmark::State& state)
{
    LinkWorld& w = TheLink();
    SendRemoteDisp& s = w.core->m_Cloud.m_Sender;
    w.stand->Exec("fault loss=30 inloss=30 seed=3");
    long rows = 0;
    double paceMs = 0, refusedS = 0;
    for (auto _ : state) {
        // The pace, the bound lifted.
        s.SetOverdue(1000000000);
        auto start = std::chrono::steady_clock::now();
        rows = w.Fetch(state.range(0));
        paceMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                 static_cast<double>(rows + 2);
        if (rows < state.range(0))
            std::printf("the paced fetch ended after %ld rows: %s\n", rows, s.LastSQLError(0).ToStr().c_str());
        // A year's fetch under the bound: how long until it is refused.
        s.SetOverdue(static_cast<int>(FetchPace::s_Overdue.count()));
        start = std::chrono::steady_clock::now();
        const long yearRows = w.Fetch(50640);
        refusedS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("lossy link: %.0f ms a request (%.0f times the clean link's); a year's appendix would take %.1f h;\n"
                    "  under the bound it was refused after %ld rows and %.0f s, naming the link: %s\n",
                    paceMs, g_CleanRequestMs > 0 ? paceMs / g_CleanRequestMs : 0.0, paceMs * 50640 / 3600000, yearRows,
                    refusedS, s.OverdueText().ToStr().c_str());
    }
    w.stand->Exec("fault loss=0 inloss=0");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ms_per_request"] = paceMs;
    state.counters["s_to_refusal"] = refusedS;
}

// Requests one at a time on a link losing 30% of the datagrams each way, each judged on its
// own: the share left without an answer within the program's wait, against what five sends
// each way give (a request lost on all five, or its answer lost on all five: 2 x 0.3^5 less
// both). A failure is told apart by whether the server handled the request at all. The
// loss pattern is the stand-in's seeded draw, TAVR_LOSS_SEED when given, so that runs side
// by side measure different patterns.
void BM_LossyRequestsOneByOne(benchmark::State& state)
{
    LinkWorld& w = TheLink();
    SendRemoteDisp& s = w.core->m_Cloud.m_Sender;
    const char* seedEnv = std::getenv("TAVR_LOSS_SEED");
    const std::string seed = seedEnv ? seedEnv : "5";
    static const unsigned char select[] = {8, 0, 's', 0, 'e', 0, 'l', 0, 'e', 0, 'c', 0, 't', 0, ' ', 0, '1', 0};
    // A fresh select on the clean link. The program refuses at once while what a request
    // given up owed may still come (up to a wait after the server's last word).
    auto select0 = [&] {
        for (int tries = 0;; ++tries) {
            s.ResumeRequests();
            if (s.InitSel(0, sizeof select, select))
                return;
            if (tries == 40)
                throw std::runtime_error("the select was refused on a clean link");
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    };
    long unreached = 0, unanswered = 0, requests = 0;
    for (auto _ : state) {
        s.SetOverdue(1000000000);
        select0();
        w.stand->Exec("fault loss=30 inloss=30 seed=" + seed);
        unsigned char row[4096];
        for (long k = 0; k < state.range(0); ++k) {
            const int before = w.stand->Server().CountReceived(CMesDisp::mesAcceptSQLAsk);
            int length = 0;
            ++requests;
            if (s.GetSel(0, length, row, sizeof row) && length > 0)
                continue;
            const bool reached = w.stand->Server().CountReceived(CMesDisp::mesAcceptSQLAsk) > before;
            ++(reached ? unanswered : unreached);
            // The next request starts on a quiet link: nothing of this one left in flight.
            w.stand->Exec("fault loss=0 inloss=0");
            CServerSession* server = w.stand->Server().FindSession(L"oper");
            const auto quietBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (((server && server->Window().InFlight() > 0) || s.Window().InFlight() > 0) &&
                   std::chrono::steady_clock::now() < quietBy)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            s.CancelSel(0);
            select0();
            std::printf("request %ld unanswered: %s\n", k, reached ? "the server answered it" : "never handled");
            std::fflush(stdout);
            w.stand->Exec("fault loss=30 inloss=30 seed=" + seed + std::to_string(k));
        }
        w.stand->Exec("fault loss=0 inloss=0");
        s.CancelSel(0);
    }
    const double p5 = 0.3 * 0.3 * 0.3 * 0.3 * 0.3;
    std::printf("lossy link, requests one by one (seed %s): %ld of %ld unanswered (%.2f%%): %ld never handled by the "
                "server, %ld answered but the answer lost; five sends each way give %.2f%%\n",
                seed.c_str(), unreached + unanswered, requests, 100.0 * static_cast<double>(unreached + unanswered) /
                static_cast<double>(requests), unreached, unanswered, 100.0 * (1 - (1 - p5) * (1 - p5)));
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["unreached"] = static_cast<double>(unreached);
    state.counters["unanswered"] = static_cast<double>(unanswered);
}

// Where the requests of appendix 1 of 36 lifts for a month go through the server (the
// seeded "small" installation, a clean link): the selects, the fetches (one row each), the
// cancels, the rows the report takes of what it fetched, and its records; the report one
// select per lift and as it reads (the look-backs in one select, the period's events of all
// the lifts in one, split on the two channels).
class CountingRows : public rpt::EventRows
{
public:
    explicit CountingRows(rpt::EventRows& rows) : m_Rows(rows) {}
    void Plan(const std::vector<int32_t>& lifts) override { m_Rows.Plan(lifts); }
    bool First(const DBTime& beg, int32_t lift, DBTime& at) override { return m_Rows.First(beg, lift, at); }
    bool Select(const DBTime& from, const DBTime& to, int32_t lift) override { return m_Rows.Select(from, to, lift); }
    bool Next(EventA& row) override
    {
        const bool got = m_Rows.Next(row);
        m_Taken += got ? 1 : 0;
        return got;
    }
    bool Failed() const override { return m_Rows.Failed(); }
    long m_Taken = 0;

private:
    rpt::EventRows& m_Rows;
};

void BM_Appendix1Requests(benchmark::State& state)
{
    static struct Small : World
    {
        Small() : World("small")
        {
            core->m_Cloud.Clear();
            core->m_Cloud.XMLLoadDispStructStr(SeedStructure(seed->m_Data).c_str());
            core->m_UserTeam = 1;
            core->m_Transit = true;
            for (CNodeB* p : core->m_Cloud.m_Team->m_Child)
                for (CNodeB* s : static_cast<CNodeTreeB*>(p)->m_Child)
                    for (CNodeB* h : static_cast<CNodeTreeB*>(s)->m_Child)
                        for (CNodeB* l : static_cast<CNodeTreeB*>(h)->m_Child)
                            lifts.push_back(static_cast<CLiftB*>(l));
        }
        std::vector<CLiftB*> lifts;
    } w;
    const bool perLift = state.range(0) != 0;
    CRemoteSqlHalf& sql = w.stand->Sql();
    for (auto _ : state) {
        const int s0 = sql.Answered(CMesDisp::askSelect), f0 = sql.Answered(CMesDisp::askGetSel),
                  c0 = sql.Answered(CMesDisp::askCancelSel);
        RepStrmW out;
        rpt::Run run;
        run.Lifts = w.lifts;
        run.Beg = DBTime(2024, 2, 1, 0, 0, 0);
        run.End = DBTime(2024, 2, 29, 23, 59, 59);
        run.Out = &out;
        auto rows = rpt::Pril1Sql(*w.core, true, perLift);
        CountingRows counted(*rows);
        rpt::Pril1Options o;
        o.Faults = rpt::DefaultFaults();
        w.core->m_Cloud.m_Sender.ResumeRequests();
        rpt::Pril1Work(run, counted, o);
        out.Close();
        std::remove(out.Path().c_str());
        const int selects = sql.Answered(CMesDisp::askSelect) - s0, fetches = sql.Answered(CMesDisp::askGetSel) - f0,
                  cancels = sql.Answered(CMesDisp::askCancelSel) - c0;
        std::printf("appendix 1, %zu lifts, February 2024, %s: %lld records; %d selects, %d fetches, %d cancels "
                    "(%d requests, %.1f a record); the report took %ld of the fetched rows; at most %d channels at once\n",
                    w.lifts.size(), perLift ? "one select a lift" : "as it reads", run.Records, selects, fetches,
                    cancels, selects + fetches + cancels,
                    run.Records > 0 ? static_cast<double>(selects + fetches + cancels) / static_cast<double>(run.Records) : 0.0,
                    counted.m_Taken, w.core->m_Cloud.m_Sender.MostInFlight());
        state.counters["requests"] = selects + fetches + cancels;
        state.counters["records"] = static_cast<double>(run.Records);
    }
}

// The fetch of a report's split select (half the rows on each channel at once) on a link
// losing 30% each way and on one whose server answers 2 s late, against the one channel's
// fetch of the same rows, in interleaved pairs (the order turned round every other pair): the
// median time a row costs on each, its spread, and its multiple of the clean link's. A pair in
// which a request got no answer (both windows give a datagram up after five sends, and a
// fetch cannot be asked again without losing its row) is counted apart, not timed.
void LossyBoth(benchmark::State& state, const char* fault, const char* what, int pairs)
{
    LinkWorld& w = TheLink();
    SendRemoteDisp& s = w.core->m_Cloud.m_Sender;
    s.SetOverdue(1000000000);
    const long rows = state.range(0);
    std::vector<double> one, both;
    int failed = 0;
    // A channel whose request got no answer takes a new one once it has been quiet a wait.
    auto settle = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while ((s.Held(0) || s.Held(1)) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    auto timed = [&](bool split, std::vector<double>& into) {
        settle();
        w.stand->Exec(fault);
        const auto start = std::chrono::steady_clock::now();
        const long n = split ? w.FetchBoth(rows) : w.Fetch(rows);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        w.stand->Exec("fault loss=0 inloss=0 delay=0");
        if (n == rows)
            into.push_back(ms / static_cast<double>(rows));
        else
            ++failed;
    };
    for (auto _ : state)
        for (int k = 0; k < pairs; ++k) {
            timed(k % 2 != 0, k % 2 != 0 ? both : one);
            timed(k % 2 == 0, k % 2 == 0 ? both : one);
        }
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    auto spread = [](const std::vector<double>& v) {
        if (v.empty())
            return std::string("-");
        return std::to_string(static_cast<long>(*std::min_element(v.begin(), v.end()))) + "-" +
               std::to_string(static_cast<long>(*std::max_element(v.begin(), v.end())));
    };
    const double oneMs = median(one), bothMs = median(both);
    const double clean = g_CleanRequestMs > 0 ? g_CleanRequestMs : 1;
    std::printf("%s, %ld rows a fetch, %d pairs: a row costs %.0f ms [%s] on one channel, %.0f ms [%s] on both at once "
                "(%.2f times faster); %.0f and %.0f times the clean link's %.3f ms; %d of %d fetches got no answer "
                "to a request; a year's appendix 1 of 36 lifts (50,640 requests) on both: %.1f h\n",
                what, rows, pairs, oneMs, spread(one).c_str(), bothMs, spread(both).c_str(),
                bothMs > 0 ? oneMs / bothMs : 0.0, oneMs / clean, bothMs / clean, g_CleanRequestMs, failed, 2 * pairs,
                bothMs * 50640 / 3600000);
    s.SetOverdue(static_cast<int>(FetchPace::s_Overdue.count()));
    state.counters["ms_per_row_one"] = oneMs;
    state.counters["ms_per_row_both"] = bothMs;
    state.counters["no_answer"] = failed;
}

void BM_FetchLossyBothChannels(benchmark::State& state)
{
    LossyBoth(state, "fault loss=30 inloss=30", "30% lost each way", 5);
}

void BM_FetchDelayedBothChannels(benchmark::State& state)
{
    LossyBoth(state, "fault delay=2000", "the server's datagrams 2 s late", 3);
}

}  // namespace

BENCHMARK(BM_FetchCleanLink)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FetchLossyLink)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LossyRequestsOneByOne)->Arg(250)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FetchLossyBothChannels)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FetchDelayedBothChannels)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Appendix1Requests)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SelectDirect)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SelectTransit)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The ratio of the two, after both have run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double perRow = r.GetAdjustedRealTime();
            if (r.benchmark_name().find("Direct") != std::string::npos)
                m_Direct = perRow;
            else if (m_Direct > 0 && r.benchmark_name().find("SelectTransit") != std::string::npos)
                std::printf("transit / direct time: %.1f\n", perRow / m_Direct);
        }
    }

private:
    double m_Direct = 0;
};

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
