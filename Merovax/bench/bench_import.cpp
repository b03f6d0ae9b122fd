// Importing a team file (a console's "PULT" structure file) into the configurator's model,
// as the import page does before it asks for the team's name, against libxml2's parse of
// the same file: ordinary shapes and wide ones, up to 300,000 lifts in one house. Each
// import and each parse runs in a process of its own, the two in turn; per shape the
// medians are printed and the median of the ratios of the pairs (target: at most 2.0, so
// the import grows with the lifts, not with the square of a house's lifts), and beside it
// the time the page then takes to build the text it sends. Every shape is imported with its
// lifts' GUIDs random, numbered at the head, numbered at the tail and sharing a long common
// prefix, as a server's database may make them.

#include "documents/Cloud.h"

#include "BenchCloud.h"
#include "BenchFresh.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the team file import", "libxml2 parsing the same team file alone, each in a fresh process, in turn"), true);

struct Shape
{
    const char* name;
    int streets, houses, lifts;  // in the team's one control room
};

const Shape kShapes[] = {
    {"50,000 lifts, ordinary", 500, 2500, 50000},
    {"20,000 lifts in one house", 1, 1, 20000},
    {"20,000 houses in one street", 1, 20000, 20000},
    {"20,000 streets in one room", 20000, 20000, 20000},
    {"300,000 lifts in one house", 1, 1, 300000},
};

// printf forms of a lift's 32 GUID digits given its number (null: random-looking).
struct Guids
{
    const char* name;
    const char* format;
};

const Guids kGuids[] = {
    {"random", nullptr},
    {"numbered at the head", "%08X000000000000000000000001"},
    {"numbered at the tail", "000000000000000000000001%08X"},
    {"common prefix", "6F9619FF8B86D011B42D00C04F%06X"},
};

std::string Guid(const Guids& g, int n)
{
    char b[40];
    if (g.format != nullptr)
    {
        std::snprintf(b, sizeof b, g.format, static_cast<unsigned>(n));
        return b;
    }
    // SplitMix64 of the number: the same random-looking GUID every run.
    std::uint64_t x = static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ull;
    auto next = [&x] {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    const unsigned long long hi = next(), lo = next();
    std::snprintf(b, sizeof b, "%016llX%016llX", hi, lo);
    return b;
}

const int kRuns = benchpairs::PairsWanted();

// The team file: the lifts spread over the houses, the houses over the streets.
std::string TeamFile(const Shape& s, const Guids& guids)
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<PULT Name=\"Imported\" IdDB=\"1\" GUID=\"0000000100000000000000000000000A\" CRC=\"1\">\n"
                    "  <DISP Name=\"Room\" IdDB=\"100\" TypViewLift=\"6\" SpeakGDP=\"1\" SizeLiftGrp=\"48,48\">\n";
    int lift = 0, house = 0;
    char buf[256];
    for (int st = 0; st < s.streets; ++st)
    {
        std::snprintf(buf, sizeof buf, "    <STREET Name=\"Street %d\" IdDB=\"%d\" Fon=\"255,248,220\">\n", st + 1,
                      10000 + st);
        x += buf;
        const int houses = s.houses / s.streets + (st < s.houses % s.streets ? 1 : 0);
        for (int h = 0; h < houses; ++h, ++house)
        {
            std::snprintf(buf, sizeof buf, "      <HOME Name=\"%d\" IdDB=\"%d\">\n", h + 1, 1000000 + house);
            x += buf;
            const int lifts = s.lifts / s.houses + (house < s.lifts % s.houses ? 1 : 0);
            for (int l = 0; l < lifts; ++l, ++lift)
            {
                std::snprintf(buf, sizeof buf,
                              "        <LIFT Name=\"%d\" ID=\"%d\" IdDB=\"%d\" GUID=\"%s\" "
                              "Typ=\"0\" Access=\"1\" InsContr=\"1\" Ident=\"%d\"/>\n",
                              l + 1, lift + 1, 2000000 + lift, Guid(guids, lift + 1).c_str(), 100 + lift);
                x += buf;
            }
            x += "      </HOME>\n";
        }
        x += "    </STREET>\n";
    }
    x += "  </DISP>\n</PULT>\n";
    return x;
}

double ParseFile(const std::string& path)
{
    const double t0 = benchcloud::ThreadSeconds();
    xmlDoc* d = xmlReadFile(path.c_str(), nullptr, XML_PARSE_OLD10);
    const double t = benchcloud::ThreadSeconds() - t0;
    xmlFreeDoc(d);
    return t;
}

double ImportFile(const std::string& path)
{
    CCloud cloud;
    const double t0 = benchcloud::ThreadSeconds();
    cloud.XMLLoadDispStructFile(path.c_str());
    const double t = benchcloud::ThreadSeconds() - t0;
    return cloud.TeamCount() == 1 ? t : -1;
}

// The import followed by what the page does to send the team: a fresh document built from
// the model and written out as text.
double ImportAndBuild(const std::string& path)
{
    CCloud cloud;
    const double t0 = benchcloud::ThreadSeconds();
    cloud.XMLLoadDispStructFile(path.c_str());
    cloud.XMLRelease();
    cloud.XMLCreate();
    std::string text;
    cloud.XMLStr(text);
    return text.empty() ? -1 : benchcloud::ThreadSeconds() - t0;
}

void BM_ImportTeamFileVersusParse(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("merovax-import-bench-" +
                                                                                  std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    bool allOk = true;
    for (auto _ : state)
    {
        std::printf("\nTeam file import / libxml2 parse of the same file, medians of %d pairs in turn, each run in a "
                    "fresh process (%s):\n",
                    kRuns, benchpairs::Load().c_str());
        for (const Shape& shape : kShapes)
            for (const Guids& guids : kGuids)
            {
                const std::string path = (dir / "TAVRDispStruct.xml").string();
                {
                    std::ofstream f(path, std::ios::binary | std::ios::trunc);
                    f << TeamFile(shape, guids);
                }
                const benchfresh::Pair p =
                    benchfresh::Interleaved(kRuns, [&] { return ImportFile(path); }, [&] { return ParseFile(path); });
                const double build = benchfresh::Median(
                    {benchfresh::InFreshProcess([&] { return ImportAndBuild(path); }),
                     benchfresh::InFreshProcess([&] { return ImportAndBuild(path); }),
                     benchfresh::InFreshProcess([&] { return ImportAndBuild(path); })});
                const bool ok = p.Ratio() > 0 && p.Ratio() <= 2.0;
                allOk = allOk && ok;
                std::printf("  %-28s %-21s import %8.1f ms, parse %7.1f ms, %s; with the text to send built %8.1f ms\n",
                            shape.name, guids.name, p.a * 1e3, p.b * 1e3, p.Verdict(2.0).c_str(), build * 1e3);
                std::fflush(stdout);
            }
    }
    std::filesystem::remove_all(dir);
    state.counters["all_within_target"] = allOk ? 1 : 0;
}
BENCHMARK(BM_ImportTeamFileVersusParse)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
