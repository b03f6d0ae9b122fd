// Loading a structure of 10,000 lifts (100 teams of 100 lifts, with users and groups)
// against libxml2 parsing the same text alone. Reports the ratio of the two times and the
// resident memory the loaded model costs per lift.

#include "BenchCloud.h"
#include "model/Root.h"
#include "model/Team.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the structure load", "libxml2 parsing the same text alone"), true);

const std::string& Structure()
{
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TAVRCLOUD>";
        char buf[512];
        int id = 1;
        for (int t = 0; t < 100; ++t)
        {
            std::snprintf(buf, sizeof buf,
                          "<PULT Name=\"Team %d\" TimeDriv=\"180\" TimeGGS=\"180\" GUID=\"%08X000000000000000000000000\" "
                          "IntervSTAT=\"1\" AdrLift=\"1\" IdDB=\"%d\">",
                          t, t + 1, t + 1);
            s += buf;
            s += "<DISP Name=\"Room\" TypViewLift=\"5\" SizeLiftGrp=\"32,32\" SpeakGDP=\"1\" FonGrp=\"255,255,255\">";
            for (int st = 0; st < 5; ++st)
            {
                std::snprintf(buf, sizeof buf, "<STREET Name=\"Street %d\" Fon=\"255,255,255\">", st);
                s += buf;
                for (int h = 0; h < 4; ++h)
                {
                    std::snprintf(buf, sizeof buf, "<HOME Name=\"%d\" Lat=\"55.750000\" Long=\"37.620000\">", h + 1);
                    s += buf;
                    for (int l = 0; l < 5; ++l, ++id)
                    {
                        std::snprintf(buf, sizeof buf,
                                      "<LIFT Name=\"Entrance %d\" ID=\"%d\" GUID=\"%08X000000000000000000000001\" "
                                      "Ident=\"%d\" InsContr=\"1\" Owner=\"Housing company\" Model=\"PP-0411\" "
                                      "Speed=\"1\" TotlStop=\"9\" NameFloor=\"1;2;3;4;5;6;7;8;9\" Access=\"3\" "
                                      "IdDB=\"%d\"/>",
                                      l + 1, id, id, id, id);
                        s += buf;
                    }
                    s += "</HOME>";
                }
                s += "</STREET>";
            }
            s += "<GROUP Name=\"Plan\" Number=\"1\" Rect=\"0,0,800,600\" Color=\"255,251,240\">";
            for (int l = 0; l < 100; ++l)
            {
                std::snprintf(buf, sizeof buf, "<LIFT GUID=\"%08X000000000000000000000001\" Point=\"%d,%d\"/>",
                              t * 100 + l + 1, (l % 10) * 40, (l / 10) * 40);
                s += buf;
            }
            s += "</GROUP></DISP><TabUserDisp>";
            for (int u = 0; u < 5; ++u)
            {
                std::snprintf(buf, sizeof buf,
                              "<User IdDB=\"%d\"%s Name=\"user%d\" PassWd=\"x\" Access=\"1,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\"/>",
                              t * 10 + u + 1, u ? " IdDBSrc=\"0\"" : "", u);
                s += buf;
            }
            s += "</TabUserDisp><TabGroupDisp><Group IdDB=\"1\" Number=\"1\" Name=\"North\"/>"
                 "<Group IdDB=\"2\" Number=\"2\" Name=\"South\"/></TabGroupDisp></PULT>";
        }
        s += "</TAVRCLOUD>";
        return s;
    }();
    return text;
}

double ParseOnce()
{
    const std::string& s = Structure();
    auto t0 = std::chrono::steady_clock::now();
    xmlDoc* d = xmlReadMemory(s.data(), static_cast<int>(s.size()), nullptr, nullptr, XML_PARSE_OLD10);
    auto t1 = std::chrono::steady_clock::now();
    xmlFreeDoc(d);
    return std::chrono::duration<double>(t1 - t0).count();
}

double LoadOnce()
{
    const std::string& s = Structure();
    BenchCloud cloud;
    auto t0 = std::chrono::steady_clock::now();
    cloud.XMLLoadStr(s.c_str());
    for (size_t i = 0; i < cloud.TeamCount(); ++i)
        cloud.Team(i)->SetStruct();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_LibxmlParseOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseOnce());
}
BENCHMARK(BM_LibxmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_LoadStructure10000(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadOnce());
}
BENCHMARK(BM_LoadStructure10000)->Unit(benchmark::kMillisecond);

// The figures the target is stated in: best-of-N load time over best-of-N parse time, and
// the resident memory a loaded model (document included) costs per lift.
void BM_LoadVersusParse(benchmark::State& state)
{
    double ratio = 0, perLift = 0;
    for (auto _ : state)
    {
        double parse = 1e9, load = 1e9;
        for (int i = 0; i < 5; ++i)
        {
            parse = std::min(parse, ParseOnce());
            load = std::min(load, LoadOnce());
        }
        ratio = load / parse;
        long before = ResidentKiB();
        {
            BenchCloud cloud;
            cloud.XMLLoadStr(Structure().c_str());
            for (size_t i = 0; i < cloud.TeamCount(); ++i)
                cloud.Team(i)->SetStruct();
            perLift = (ResidentKiB() - before) * 1024.0 / 10000.0;
        }
    }
    state.counters["ratio_load_to_parse"] = ratio;
    state.counters["rss_bytes_per_lift"] = perLift;
    std::printf("load/parse time ratio: %.2f (target <= 2.00); resident memory per lift: %.0f bytes\n", ratio,
                perLift);
}
BENCHMARK(BM_LoadVersusParse)->Iterations(1)->Unit(benchmark::kMillisecond);

// Parking the loaded structure's document in steps, as the console does at idle moments,
// and bringing it back: the time the caller's thread spends in the steps (the check and
// the compression run on a thread of their own), the time until it is parked, and what
// the first save or edit after it waits; beside them the load itself.
void BM_ParkAndWake10000(benchmark::State& state)
{
    BenchCloud cloud;
    cloud.XMLLoadStr(Structure().c_str());
    for (size_t i = 0; i < cloud.TeamCount(); ++i)
        cloud.Team(i)->SetStruct();
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double caller = 1e9, total = 1e9, wake = 1e9;
    size_t parked = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        Clock::duration spent{};
        TAVRCloud::CCloudB::ParkStep step;
        do
        {
            const auto t0 = Clock::now();
            step = cloud.XMLParkStep();
            spent += Clock::now() - t0;
            if (step == TAVRCloud::CCloudB::ParkStep::working)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (step == TAVRCloud::CCloudB::ParkStep::working);
        if (step != TAVRCloud::CCloudB::ParkStep::parked)
        {
            state.SkipWithError("the document was not parked");
            return;
        }
        total = std::min(total, seconds(Clock::now() - start));
        caller = std::min(caller, seconds(spent));
        parked = cloud.XMLParkedSize();
        // The old document is freed meanwhile; a save or edit comes much later.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto t1 = Clock::now();
        cloud.XMLWake();
        wake = std::min(wake, seconds(Clock::now() - t1));
    }
    double load = 1e9;
    for (int i = 0; i < 3; ++i)
        load = std::min(load, LoadOnce());
    state.counters["park_caller_ms"] = caller * 1e3;
    state.counters["park_total_ms"] = total * 1e3;
    state.counters["wake_ms"] = wake * 1e3;
    state.counters["parked_bytes_per_lift"] = static_cast<double>(parked) / 10000.0;
    std::printf("10,000 lifts: parking %.1f ms on the caller's thread (%.1f ms until parked), waking %.1f ms, "
                "loading %.1f ms; parked text %.0f bytes per lift (document text %zu bytes)\n",
                caller * 1e3, total * 1e3, wake * 1e3, load * 1e3, static_cast<double>(parked) / 10000.0,
                Structure().size());
}
BENCHMARK(BM_ParkAndWake10000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
