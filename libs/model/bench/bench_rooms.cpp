// Loading the stand-in server's generated structure of 20,000 lifts: against libxml2's own
// parse of the same text, and with every lift in one control room against the same lifts
// in ten rooms (loading must grow with the lifts, not with the square of a room's lifts).

#include "BenchCloud.h"
#include "BenchFresh.h"
#include "BenchGen.h"
#include "model/Root.h"
#include "model/Team.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the rooms", "libxml2 parsing the same text alone, and the same lifts in ten rooms"), true);

constexpr int s_Lifts = 20000;

// The generated text (teams side by side) under the cloud element the model loads.
const std::string& Generated(int rooms)
{
    static std::map<int, std::string> texts;
    auto it = texts.find(rooms);
    if (it == texts.end())
        it = texts.emplace(rooms, benchgen::CloudText(CGenSpec{1, rooms, 50, 1000, s_Lifts})).first;
    return it->second;
}

double ParseOnce(const std::string& s)
{
    const double t = benchcloud::ParseSeconds(s);
    // The model gives its freed document back to the system (malloc_trim) when it goes, so
    // every load starts on fresh pages; each parse starts so too, or a parse would reuse
    // the pages the previous one freed while the load pays for new ones.
    malloc_trim(0);
    return t;
}

double LoadOnce(const std::string& s)
{
    return benchcloud::LoadSeconds(s);
}

double Best(int n, double (*f)(const std::string&), const std::string& s)
{
    double best = 1e9;
    for (int i = 0; i < n; ++i)
        best = std::min(best, f(s));
    return best;
}

double BestFresh(int n, double (*f)(const std::string&), const std::string& s)
{
    double best = 1e9;
    for (int i = 0; i < n; ++i)
        if (const double t = benchfresh::InFreshProcess([&] { return f(s); }); t >= 0)
            best = std::min(best, t);
    return best;
}

// Model load of the stand-in's 20,000 lifts in ten rooms against libxml2's parse alone.
void BM_Load20000VersusParse(benchmark::State& state)
{
    const std::string& s = Generated(10);
    double parse = 0, load = 0;
    for (auto _ : state)
    {
        parse = Best(5, ParseOnce, s);
        load = Best(5, LoadOnce, s);
    }
    state.counters["parse_ms"] = parse * 1e3;
    state.counters["load_ms"] = load * 1e3;
    state.counters["ratio_load_to_parse"] = load / parse;
    std::printf("stand-in 20,000 lifts in 10 rooms: load %.1f ms, libxml2 parse %.1f ms, ratio %.2f (target <= 2.00)\n",
                load * 1e3, parse * 1e3, load / parse);
    // The same, each run the first of its process (repeated runs in one process leave the
    // heap cut up by what the previous load freed, which the next parse then pays for).
    const double freshParse = BestFresh(5, ParseOnce, s), freshLoad = BestFresh(5, LoadOnce, s);
    state.counters["fresh_ratio_load_to_parse"] = freshLoad / freshParse;
    std::printf("  first run of a process: load %.1f ms, libxml2 parse %.1f ms, ratio %.2f (target <= 2.00)\n",
                freshLoad * 1e3, freshParse * 1e3, freshLoad / freshParse);
}
BENCHMARK(BM_Load20000VersusParse)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same 20,000 lifts (50 streets, 1,000 houses) in one control room against ten rooms.
void BM_OneRoomVersusTen(benchmark::State& state)
{
    const std::string& one = Generated(1);
    const std::string& ten = Generated(10);
    double tOne = 0, tTen = 0;
    for (auto _ : state)
    {
        // Alternated, so that a busy spell of the machine falls on both alike.
        tOne = tTen = 1e9;
        for (int i = 0; i < 5; ++i)
        {
            tTen = std::min(tTen, LoadOnce(ten));
            tOne = std::min(tOne, LoadOnce(one));
        }
    }
    state.counters["one_room_ms"] = tOne * 1e3;
    state.counters["ten_rooms_ms"] = tTen * 1e3;
    state.counters["ratio_one_to_ten"] = tOne / tTen;
    std::printf("20,000 lifts: one room %.1f ms, ten rooms %.1f ms, ratio %.2f (target <= 1.30)\n", tOne * 1e3,
                tTen * 1e3, tOne / tTen);
}
BENCHMARK(BM_OneRoomVersusTen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
