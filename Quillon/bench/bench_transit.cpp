// A select of 100,000 event rows through the dispatch server (transit: the stand-in's half
// of remote SQL on the seeded PostgreSQL, one row record per request over the Disp link)
// against the same select on the program's own connection. Prints the rows per second of
// each and their ratio. Needs the throw-away PostgreSQL of scripts/pg-test (TAVR_PG_DIR).
#include "support/QuillonTestSupport.h"

#include "dbtest/DbTestSupport.h"

#include "ask/AskBaseCloud.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace qtest;
using namespace TAVRCloud;

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the transit select", "the same select on the program's own connection to the database"), true);

constexpr int kRows = 100000;

struct World
{
    World()
    {
        core = std::make_unique<TestCore>();
        core->SetPostgreSQL(true);
        seed = &dbtest::SeededDatabase::Get("bench");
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

}  // namespace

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
            else if (m_Direct > 0)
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
