// Loading structures of every shape against libxml2's parse of the same text: ordinary ones
// from 1,000 to 50,000 lifts, and wide ones, where one node holds thousands of children
// (20,000 lifts in one house, houses in one street, streets in one control room, control
// rooms in one team) and deep ones (thousands of teams). Every shape is loaded with its
// GUIDs made in each of the ways a server's database may make them: random, numbered at
// the head, numbered at the tail, sharing a long common prefix, and numbered at both ends.
// Each load and each parse runs in a process of its own, the two in turn, seven times; per
// shape and kind of GUID the medians are printed and the median of the ratios of the pairs.
// Targets: at most 1.5 for ordinary shapes, at most 2.0 for every shape (the load grows with
// the number of children of a node, not with its square, whatever the GUIDs).

#include "BenchCloud.h"
#include "BenchFresh.h"
#include "BenchGen.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the structure shapes", "libxml2 parsing the same text alone, each in a fresh process, in turn"), true);

struct Shape
{
    const char* name;
    CGenSpec spec;  // teams, rooms, streets, houses, lifts
    bool ordinary;
};

const Shape kShapes[] = {
    {"1,000 lifts, ordinary", {1, 2, 10, 50, 1000}, true},
    {"10,000 lifts, ordinary", {1, 5, 100, 500, 10000}, true},
    {"20,000 lifts, ordinary", {1, 10, 200, 1000, 20000}, true},
    {"50,000 lifts, ordinary", {1, 10, 500, 2500, 50000}, true},
    {"2,000 lifts in one house", {1, 1, 1, 1, 2000}, false},
    {"5,000 lifts in one house", {1, 1, 1, 1, 5000}, false},
    {"10,000 lifts in one house", {1, 1, 1, 1, 10000}, false},
    {"20,000 lifts in one house", {1, 1, 1, 1, 20000}, false},
    {"100,000 lifts in one house", {1, 1, 1, 1, 100000}, false},
    {"20,000 houses in one street", {1, 1, 1, 20000, 20000}, false},
    {"20,000 streets in one room", {1, 1, 20000, 20000, 20000}, false},
    {"5,000 rooms in one team", {1, 5000, 5000, 5000, 20000}, false},
    {"2,000 teams", {2000, 2000, 2000, 2000, 20000}, false},
};

struct Guids
{
    const char* name;
    CGenSpec::typGuids how;
};

const Guids kGuids[] = {
    {"random", CGenSpec::guidsRandom},
    {"numbered at the head", CGenSpec::guidsHead},
    {"numbered at the tail", CGenSpec::guidsTail},
    {"common prefix", CGenSpec::guidsPrefix},
    {"numbered at both ends", CGenSpec::guidsEnds},
};

const int kRuns = benchpairs::PairsWanted();

void BM_LoadShapesVersusParse(benchmark::State& state)
{
    bool allOk = true;
    for (auto _ : state)
    {
        std::printf("\nModel load / libxml2 parse of the same text, medians of %d pairs in turn, each run in a fresh "
                    "process (%s):\n",
                    kRuns, benchpairs::Load().c_str());
        for (const Shape& shape : kShapes)
            for (const Guids& guids : kGuids)
            {
                CGenSpec spec = shape.spec;
                spec.m_Guids = guids.how;
                const std::string text = benchgen::CloudText(spec);
                const benchfresh::Pair p = benchfresh::Interleaved(
                    kRuns, [&] { return benchcloud::LoadSeconds(text); },
                    [&] { return benchcloud::ParseSeconds(text); });
                const double target = shape.ordinary ? 1.5 : 2.0;
                const double r = p.Ratio();
                const bool ok = r > 0 && r <= target;
                allOk = allOk && ok;
                std::printf("  %-28s %-22s load %8.1f ms, parse %7.1f ms, %s\n", shape.name, guids.name, p.a * 1e3,
                            p.b * 1e3, p.Verdict(target).c_str());
                std::fflush(stdout);
            }
    }
    state.counters["all_within_target"] = allOk ? 1 : 0;
}
BENCHMARK(BM_LoadShapesVersusParse)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
