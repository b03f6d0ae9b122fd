// Discovery of 1,000 devices through the stand-in server of a whole installation: 500 bus
// devices (5 subnets of 10 bus units, 10 devices on each line slot) and 100 V7 units with
// 4 terminal devices each. Each run fetches the server's documents, then times the
// discovery from the first Who until every device has answered, with the program's own
// waits. Prints the time and the datagrams per device that crossed the driver channel and
// the unit port (the loader's requests and the answers).
#include "DeviceAnswers.h"
#include "FileDownloader.h"
#include "FwServer.h"
#include "LoaderSteps.h"
#include "support/OvrellTest.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the device discovery", "no second program, the figure is its own: the discovery's time and datagrams per device"), true);

class NullSink : public AnswerSink
{
public:
    void UpdateDevice(CSlot*) override {}
    void UpdateDevice(CDev*) override {}
    void UpdateDevice(const std::shared_ptr<BaseDevice>&) override {}
    void RoundButtonChanged() override {}
    void RebuildTree() override {}
};

CFwPlan Plan()
{
    CFwPlan plan;
    plan.subnets = 5;
    plan.units = 10;
    plan.devices = 10;
    plan.v7Units = 100;
    plan.terminals = 4;
    return plan;
}

void BM_Discovery1000(benchmark::State& state)
{
    const CFwPlan plan = Plan();
    const int expected = plan.subnets * plan.units * plan.devices + plan.v7Units * (1 + plan.terminals);
    double in = 0, out = 0;
    int devices = 0;
    for (auto _ : state) {
        ovtest::CoreHome home;
        COvrellCore& core = home.core();
        core.timing = OvrellTiming{};
        CFwServer server(plan, home.Path() + "/server");
        server.Start();
        FileDownloader dl;
        const std::string dir = TAVRPath::GetPath(TAVRPath::Etc);
        std::filesystem::create_directories(dir);
        if (!loader::FetchServerDocs(dl, loader::BaseUrl(in6addr_loopback, server.CfgPort()), dir))
            throw std::runtime_error("the server's documents could not be fetched");
        loader::TakeServer(core, in6addr_loopback);
        FirmwareManager fm;
        NullSink sink;
        DeviceAnswers answers(core, fm, sink);
        const long in0 = server.PacketsIn(), out0 = server.PacketsOut();

        const auto start = std::chrono::steady_clock::now();
        loader::StartDiscovery(core);
        loader::Census c;
        // The window thread's part: the queues drained as the answers come in, within the
        // 40 s the program gives the discovery.
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(40)) {
            answers.DrainV5();
            answers.DrainV7();
            c = loader::Count(core);
            if (c.total == expected && c.answered == c.total)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (c.answered != expected)
            state.SkipWithError("not every device answered within 40 s");
        devices = c.answered;
        in = static_cast<double>(server.PacketsIn() - in0);
        out = static_cast<double>(server.PacketsOut() - out0);
        server.Stop();
    }
    state.counters["devices"] = devices;
    state.counters["requests_per_device"] = devices > 0 ? in / devices : 0;
    state.counters["answers_per_device"] = devices > 0 ? out / devices : 0;
    state.counters["packets_per_device"] = devices > 0 ? (in + out) / devices : 0;
}
BENCHMARK(BM_Discovery1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
