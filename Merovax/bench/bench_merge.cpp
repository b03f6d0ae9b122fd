// The three-way merge of a whole structure before a save, for 5000 and 50,000 lifts: one
// HOME holding them all (the widest level) and the same lifts spread over 500 HOMEs. The
// configurator renamed one lift; the other writer added a team and changed another lift.

#include "DocMerge.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Trio
{
    std::string base, mine, theirs;
};

std::string Lift(int i, const char* name)
{
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<LIFT Name=\"%s\" ID=\"%d\" GUID=\"%032d\" Ident=\"%d\" Key=\"00112233445566778899AABBCCDDEEFF\" "
                  "IdDB=\"%d\"/>",
                  name, 10000 + i, i, 10000 + i, 100000 + i);
    return buf;
}

// `lifts` lifts over `homes` HOMEs; lift `renamed` gets `rename`, lift `noted` a note.
std::string Doc(int lifts, int homes, int renamed, const char* rename, int noted, bool newTeam)
{
    std::string s = "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"T\" IdDB=\"10\"><DISP Name=\"D\" IdDB=\"100\">"
                    "<STREET Name=\"S\" IdDB=\"200\">";
    const int per = lifts / homes;
    for (int h = 0; h < homes; ++h)
    {
        s += "<HOME Name=\"H" + std::to_string(h) + "\" IdDB=\"" + std::to_string(5000 + h) + "\">";
        for (int i = h * per; i < (h + 1) * per; ++i)
        {
            const std::string name = i == renamed ? rename : "Lift " + std::to_string(i);
            std::string lift = Lift(i, name.c_str());
            if (i == noted)
                lift.insert(lift.size() - 2, " Note=\"changed\"");
            s += lift;
        }
        s += "</HOME>";
    }
    s += "</STREET></DISP></PULT>";
    if (newTeam)
        s += "<PULT Name=\"New\" IdDB=\"11\"/>";
    return s + "</TAVRCLOUD>";
}

const Trio& Docs(int lifts, int homes)
{
    static std::vector<std::pair<std::pair<int, int>, Trio>> made;
    for (const auto& [key, trio] : made)
        if (key == std::pair{lifts, homes})
            return trio;
    Trio t{Doc(lifts, homes, -1, "", -1, false), Doc(lifts, homes, lifts / 2, "Renamed", -1, false),
           Doc(lifts, homes, -1, "", lifts / 3, true)};
    made.emplace_back(std::pair{lifts, homes}, std::move(t));
    return made.back().second;
}

void BM_Merge(benchmark::State& state)
{
    const Trio& t = Docs(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        std::vector<CMergeClash> clashes;
        benchmark::DoNotOptimize(CDocMerge::Merge(t.base, t.mine, t.theirs, CDocMerge::Side::Theirs, &clashes));
        if (!clashes.empty())
            state.SkipWithError("a question where the writers changed different lifts");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Merge)
    ->Args({5000, 1})
    ->Args({5000, 500})
    ->Args({50000, 1})
    ->Args({50000, 5000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
