// Fetching and parsing the server's list of 20,000 V7 lift units (GetUnit through the
// configuration-interface client from the stand-in over loopback, then the unit list's
// loading), against libxml2 parsing the same bytes alone. Reports the ratio of the two times.

#include "server/CfgPort.h"
#include "shell/MerovaxLogs.h"
#include "documents/Units.h"

#include "CfgServer.h"

#include "base/AppStart.h"
#include "base/PoolProc.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the lift-unit list", "libxml2 parsing the same bytes of the unit list alone"), true);

const std::string& Units()
{
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Status>";
        char buf[640];
        for (int i = 0; i < 20000; ++i)
        {
            std::snprintf(buf, sizeof buf,
                          "<Unit Ident=\"%d\" Flags=\"%d\" Interface=\"1\" IP=\"%d\" Port=\"%d\" "
                          "LastIP=\"05.03.2024 14:07:%02d\" LastInp=\"06.03.2024 10:%02d:00\" "
                          "Key=\"%032X\" Note=\"Entrance %d, house %d\" Typ=\"14\" TypExt=\"3\" Vers=\"%d\" "
                          "InstalPlace=\"Machine room %d\">%s</Unit>",
                          1000 + i, i % 3 == 0 ? 4 : 0, 0x0100000A + (i << 24), 48000 + i % 100, i % 60, i % 60,
                          // An installation's few keys.
                          0x1F2E3D4C + i % 5,
                          i % 8 + 1, i / 8, 257 + i % 5, i % 4,
                          i % 10 == 0 ? "<Term Addr=\"1\" Typ=\"2\" Flags=\"0\" Vers=\"3\" LastInp=\"01.01.2024 00:00:01\"/>"
                                      : "");
            s += buf;
        }
        s += "</Status>\n";
        return s;
    }();
    return text;
}

// The configurator's side of a fetch: its pool, its error log, the stand-in serving the list.
struct Fixture
{
    Fixture()
    {
        char tmpl[] = "/tmp/tavr-merovax-bench.XXXXXX";
        home = ::mkdtemp(tmpl);
        ::setenv("HOME", home.c_str(), 1);
        log = std::make_unique<CBadLog>(CAppStart::PathLogs("Merovax"));
        log->Open("C", "log");
        pool = std::make_unique<PoolThread>("MerovaxApp", log.get());
        server = std::make_unique<CCfgServer>();
        server->SetDocument("Unit", Units());
        server->Start();
        target.host = "::1";
        target.port = std::to_string(server->Port());
        target.pool = pool.get();
        target.log = log.get();
    }
    ~Fixture()
    {
        server->Stop();
        pool->Stop();
        log->Close();
        std::system(("rm -rf '" + home + "'").c_str());
    }
    std::string home;
    std::unique_ptr<CBadLog> log;
    std::unique_ptr<PoolThread> pool;
    std::unique_ptr<CCfgServer> server;
    CCfgTarget target;
};

Fixture& Fix()
{
    static Fixture f;
    return f;
}

double ParseOnce()
{
    const std::string& s = Units();
    auto t0 = std::chrono::steady_clock::now();
    xmlDoc* d = xmlReadMemory(s.data(), static_cast<int>(s.size()), nullptr, nullptr, XML_PARSE_OLD10);
    auto t1 = std::chrono::steady_clock::now();
    xmlFreeDoc(d);
    return std::chrono::duration<double>(t1 - t0).count();
}

double FetchOnce(size_t& count)
{
    Unit7Array list;
    auto t0 = std::chrono::steady_clock::now();
    CCfgPort port(Fix().target);
    std::string body;
    if (!port.SendRequestGET("GetUnit", body))
        std::abort();
    list.XMLLoadUnit(body);
    auto t1 = std::chrono::steady_clock::now();
    count = list.size();
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_LibxmlParseOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseOnce());
}
BENCHMARK(BM_LibxmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_FetchAndLoadUnits20000(benchmark::State& state)
{
    size_t count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FetchOnce(count));
    state.counters["units"] = static_cast<double>(count);
}
BENCHMARK(BM_FetchAndLoadUnits20000)->Unit(benchmark::kMillisecond);

// The figure the target is stated in: best-of-N fetch and load over best-of-N parse.
void BM_FetchVersusParse(benchmark::State& state)
{
    double ratio = 0, parse = 1e9, fetch = 1e9;
    size_t count = 0;
    for (auto _ : state)
    {
        // Each measured in a run of its own: the one's large frees do not land on the other.
        for (int i = 0; i < 7; ++i)
            parse = std::min(parse, ParseOnce());
        for (int i = 0; i < 7; ++i)
            fetch = std::min(fetch, FetchOnce(count));
        ratio = fetch / parse;
    }
    state.counters["ratio_fetch_to_parse"] = ratio;
    std::printf("%zu units, %zu bytes: fetch and load %.1f ms, libxml2 parse %.1f ms, ratio %.2f (target <= 2.00)\n",
                count, Units().size(), fetch * 1e3, parse * 1e3, ratio);
}
BENCHMARK(BM_FetchVersusParse)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_LoadOnly(benchmark::State& state)
{
    for (auto _ : state)
    {
        Unit7Array list;
        list.XMLLoadUnit(Units());
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);

void BM_FetchOnly(benchmark::State& state)
{
    for (auto _ : state)
    {
        CCfgPort port(Fix().target);
        std::string body;
        port.SendRequestGET("GetUnit", body);
        benchmark::DoNotOptimize(body.size());
    }
}
BENCHMARK(BM_FetchOnly)->Unit(benchmark::kMillisecond);

}  // namespace
