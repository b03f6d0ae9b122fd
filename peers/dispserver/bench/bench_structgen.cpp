// Cost of making a large generated structure and of the documents the server serves from it.

#include "DispServer.h"
#include "StructGen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the stand-in structure", "no second program, the figure is its own: the cost of making the structure and its documents"), true);

void BM_GenerateStructure(benchmark::State& state)
{
    CGenSpec spec{1, 10, 50, 1000, static_cast<int>(state.range(0))};
    std::vector<CGenUser> users{{L"demo", L"pw", false}};
    for (auto _ : state) {
        CGenResult g;
        std::string error;
        benchmark::DoNotOptimize(GenerateStructure(spec, users, g, error));
        state.counters["bytes"] = static_cast<double>(g.m_Text.size());
    }
}
BENCHMARK(BM_GenerateStructure)->Arg(1000)->Arg(5000);

// The server reads no keys until a datagram arrives, but its constructor checks them: the
// benchmark needs an installation keys file in HOME (scripts/make-keys).
void BM_StatusDocument(benchmark::State& state)
{
    try {
        CDispServer server;
        server.Execute("gen teams=1 rooms=10 streets=50 houses=1000 lifts=" + std::to_string(state.range(0)));
        for (auto _ : state)
            benchmark::DoNotOptimize(server.StatusDocument());
    } catch (...) {
        state.SkipWithError("no installation keys in $HOME/TAVR/etc");
    }
}
BENCHMARK(BM_StatusDocument)->Arg(5000);

}  // namespace
