// The console's own cost of a structure too large for the bulk channel, which comes in
// Config parts: the console's connect at 50,000 lifts (from the login to the model loaded,
// cold, without windows) against a bare client that logs in over the same protocol, asks
// the same parameters, receives the same parts and loads their text into the plain model.
// Each runs in a process of its own, the two in turn, against one stand-in server, seven
// rounds at least; the medians are printed and the median of the ratios of the pairs with
// its spread (target at most 1.3), and
// for the bare client its transfer and its load apart. The same at 20,000 lifts, also in
// Config parts, and how each grows from 20,000 to 50,000 (target at most 2.6, linear); and
// the console at 20,000 lifts over the data channel, as an entry with a data port takes them.
#include "BenchConsole.h"

#include "ZandorCore.h"
#include "connect/ConnectRules.h"
#include "disp/ConnectCFG.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"
#include "model/Root.h"
#include "model/Team.h"
#include "session/ConsoleCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the console fetch", "a bare client that logs in over the same protocol, asks the same parameters and loads the same parts into the plain model"), true);

using namespace zbench;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

int ServerPort()
{
    const char* p = std::getenv("ZANDOR_BENCH_PORT");
    return p ? std::atoi(p) : 0;
}

// ---- the bare client --------------------------------------------------------------------

// A session that logs nothing and handles no data: the protocol alone, stamped as the
// console's is.
class BareSession : public CSendDisp
{
public:
    BareSession(BasePoolThread* pool, const in6_addr& addr, int port) : CSendDisp(pool, addr, port, 2, nullptr)
    {
        SetSink(&m_Quiet);
    }
    void LogSend(const in6_addr&, int, const CPackDisp&) override {}
    void LogReceive(const in6_addr&, int, const CPackDisp&) override {}
    int Send(const u8* data, int length, const in6_addr& addr, int port) override
    {
        ++m_Sent;
        return m_Receiver->Send(data, length, addr, port);
    }
    void Disconnect(const in6_addr&, int) override {}
    void HandlingData(CPackDisp&) override {}
    void FragConfig(int, int parts) override
    {
        if (m_Parts.exchange(parts) == 0)
            m_First = Clock::now();
    }
    CReceivDisp* m_Receiver = nullptr;
    std::atomic<int> m_Parts{0};
    std::atomic<int> m_Sent{0};  // datagrams the client sent (its acknowledgements among them)
    Clock::time_point m_First;  // the first part came

private:
    CNullLinkSink m_Quiet;
};

class BareReceiver : public CReceivDisp
{
public:
    BareReceiver(BasePoolThread* pool, BareSession& session) : CReceivDisp(pool, true), m_Session(session)
    {
        SetSink(&m_Quiet);
    }
    CSendDisp* GetSendRemote(const in6_addr&, int port) override { return port == m_Session.m_Port ? &m_Session : nullptr; }
    bool AnswersBurstsTogether() const override { return true; }

private:
    BareSession& m_Session;
    CNullLinkSink m_Quiet;
};

class PlainCloud : public TAVRCloud::CCloudB
{
public:
    ~PlainCloud() override { Clear(); }
    void PutLog(const wchar_t*, bool) override {}
    void PutLogErr(const wchar_t*, int, bool) override {}
};

int BareRole()
{
    BasePoolThread pool("bare");
    const in6_addr server = in6addr_loopback;
    BareSession session(&pool, server, ServerPort());
    BareReceiver receiver(&pool, session);
    session.m_Receiver = &receiver;
    const auto t0 = Clock::now();
    receiver.Start();
    session.Connect(L"disp", L"Pass-12", L"");
    session.GenIDConnect();
    session.Start();
    int lifts = 0, flags = 0, bias = 0, count = 0, list[32] = {};
    unsigned crc = 0;
    std::string text;
    double transfer = 0, load = 0, parts = 0, first = 0;
    try
    {
        session.GetParCfg(lifts, crc, flags, 2, bias, count, list, 32);
        const auto tp = Clock::now();
        session.GetConfig(text);
        parts = Ms(tp);
        first = std::chrono::duration<double, std::milli>(session.m_First - tp).count();
        transfer = Ms(t0);
        // ZANDOR_BENCH_PARTS_ONLY=1: the download alone (a process timed against the plain
        // exchange's).
        const char* only = std::getenv("ZANDOR_BENCH_PARTS_ONLY");
        if (only == nullptr || std::strcmp(only, "1") != 0)
        {
            const auto t1 = Clock::now();
            // The parts as the server sends them: teams side by side, held under the root.
            const size_t body = text.find("?>");
            const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TAVRCLOUD>" +
                                    text.substr(body == std::string::npos ? 0 : body + 2) + "</TAVRCLOUD>";
            std::string().swap(text);
            PlainCloud cloud;
            cloud.XMLLoadStr(doc.c_str());
            for (size_t i = 0; i < cloud.TeamCount(); ++i)
                cloud.Team(i)->SetStruct();
            load = Ms(t1);
            std::printf("lifts=%d\n", cloud.TeamCount() > 0 ? cloud.Team(0)->TotalLift() : 0);
        }
    }
    catch (const std::exception& e)
    {
        std::printf("error=%s\nend\n", e.what());
        return 1;
    }
    const double total = Ms(t0);
    session.Stop();
    receiver.Stop();
    pool.Stop();
    std::printf("ms=%.1f\ntransfer_ms=%.1f\nparts_ms=%.1f\nfirst_part_ms=%.1f\nparts=%d\nsent=%d\nload_ms=%.1f\nend\n",
                total, transfer, parts, first, session.m_Parts.load(), session.m_Sent.load(), load);
    std::fflush(stdout);
    return 0;
}

const bool g_BareRole = RegisterRole("fetch-bare", &BareRole);

// ---- the console ------------------------------------------------------------------------

struct NoEvents : IConsoleEvents
{
    void PostClrConnect(int) override {}
    void PostRedraw() override {}
    void PostProgress(void*, long long) override {}
};

int ConsoleRole()
{
    CZandorCore zc;
    const char* argv[] = {"Zandor", "-udisp"};
    zc.Start(2, argv, "C.UTF-8");
    NoEvents events;
    CConsoleCore core(zc, &events);
    core.SetCommandLine({"Zandor", "-udisp"});
    CModelHost::Set(&core);
    CServerCFG* entry = zc.Connects->FindServer(0);
    if (entry == nullptr || !entry->ConvertToIP())
    {
        std::printf("error=no server entry\nend\n");
        return 1;
    }
    core.SetConnectRequest(ConnectPageRules::BuildRequest(*entry, 0, L"disp", L"Pass-12"));
    std::filesystem::remove(core.NameFileStruct());
    const auto t0 = Clock::now();
    const bool ok = core.Connect(nullptr);
    const double ms = Ms(t0);
    if (!ok || core.Model() == nullptr || core.Model()->m_team == nullptr)
    {
        std::printf("error=connect failed\nend\n");
        return 1;
    }
    std::printf("lifts=%d\nms=%.1f\nend\n", core.Model()->m_team->TotalLift(), ms);
    std::fflush(stdout);
    core.Exit();
    CModelHost::Set(nullptr);
    return 0;
}

const bool g_ConsoleRole = RegisterRole("fetch-console", &ConsoleRole);

std::map<std::string, std::string> Run(const char* role, int port)
{
    return RunChild(role, {"ZANDOR_BENCH_PORT=" + std::to_string(port)}, "the child");
}

void ConsoleFetchVersusBareClient(benchmark::State& state)
{
    MakeHome();
    const int kRuns = benchpairs::PairsWanted();
    // Both sizes come in Config parts, so that 50,000 against 20,000 shows how the parts'
    // path grows (target at most 2.6, linear) in the console and in the bare client alike.
    // Each round runs the bare client and the console at both sizes, which of the two goes
    // first turned about from round to round; every verdict is said of the rounds' median.
    struct Size
    {
        const char* gen;
        std::unique_ptr<Server> server;
        std::vector<double> console, bare, transfer, load, ratio;
    };
    Size sizes[] = {{"gen teams=1 rooms=10 streets=200 houses=1000 lifts=20000", nullptr, {}, {}, {}, {}, {}},
                    {"gen teams=1 rooms=10 streets=200 houses=1000 lifts=50000", nullptr, {}, {}, {}, {}, {}}};
    for (auto _ : state)
    {
        for (Size& size : sizes)
        {
            size.server = std::make_unique<Server>(size.gen);
            if (!size.server->Ok())
            {
                state.SkipWithError("the stand-in server did not start");
                return;
            }
        }
        std::vector<double> growConsole, growBare, growTransfer, growLoad;
        for (int i = 0; i < kRuns; ++i)
        {
            for (Size& size : sizes)
            {
                Server& server = *size.server;
                WriteList(server, false);
                std::map<std::string, std::string> b, c;
                if (i % 2 == 0)
                {
                    b = Run("fetch-bare", server.port);
                    c = Run("fetch-console", server.port);
                }
                else
                {
                    c = Run("fetch-console", server.port);
                    b = Run("fetch-bare", server.port);
                }
                for (auto* r : {&b, &c})
                    if (r->count("error") != 0)
                        std::printf("error: %s\n", (*r)["error"].c_str());
                if (Num(b, "lifts") != server.lifts || Num(c, "lifts") != server.lifts)
                    std::printf("lifts: bare %.0f, console %.0f of %d\n", Num(b, "lifts"), Num(c, "lifts"),
                                server.lifts);
                size.bare.push_back(Num(b, "ms"));
                size.transfer.push_back(Num(b, "transfer_ms"));
                size.load.push_back(Num(b, "load_ms"));
                size.console.push_back(Num(c, "ms"));
                size.ratio.push_back(Num(c, "ms") / Num(b, "ms"));
                std::printf("  %d lifts, round %d: console %.0f ms, bare client %.0f ms (parts %.0f ms, load %.0f ms)\n",
                            server.lifts, i + 1, Num(c, "ms"), Num(b, "ms"), Num(b, "transfer_ms"),
                            Num(b, "load_ms"));
                std::fflush(stdout);
            }
            auto grow = [](const std::vector<double>& big, const std::vector<double>& small) {
                return small.back() > 0 ? big.back() / small.back() : -1;
            };
            growConsole.push_back(grow(sizes[1].console, sizes[0].console));
            growBare.push_back(grow(sizes[1].bare, sizes[0].bare));
            growTransfer.push_back(grow(sizes[1].transfer, sizes[0].transfer));
            growLoad.push_back(grow(sizes[1].load, sizes[0].load));
        }
        std::printf("\n%d rounds in turn (%s)\n", kRuns, benchpairs::Load().c_str());
        for (Size& size : sizes)
        {
            std::printf("Structure of %d lifts in Config parts: console connect %.0f ms, bare client %.0f ms (parts "
                        "%.0f ms, load %.0f ms); console / bare %s\n",
                        size.server->lifts, Median(size.console), Median(size.bare), Median(size.transfer),
                        Median(size.load), benchpairs::VerdictOf(size.ratio, 1.3).c_str());
            state.counters[std::string("console_ms_") + (size.gen + std::strlen(size.gen) - 5)] = Median(size.console);
            state.counters[std::string("bare_ms_") + (size.gen + std::strlen(size.gen) - 5)] = Median(size.bare);
        }
        std::printf("50,000 lifts against 20,000: console connect %s; bare client %s (parts %s, load %s)\n",
                    benchpairs::VerdictOf(growConsole, 2.6).c_str(), benchpairs::Spread(growBare).c_str(),
                    benchpairs::Spread(growTransfer).c_str(), benchpairs::Spread(growLoad).c_str());
        // The console at 20,000 lifts as an entry with a data port fetches it: the whole text
        // over the bulk channel (it fits its 9,999,999 bytes; 50,000 lifts do not).
        std::vector<double> bulk;
        {
            Server& server = *sizes[0].server;
            WriteList(server, true);
            for (int i = 0; i < kRuns && server.Ok(); ++i)
            {
                auto c = Run("fetch-console", server.port);
                if (c.count("error") != 0)
                    std::printf("error: %s\n", c["error"].c_str());
                bulk.push_back(Num(c, "ms"));
            }
        }
        const double b = Median(bulk);
        std::printf("Console connect at 20,000 lifts over the data channel %.0f ms; 50,000 lifts in Config parts "
                    "against it %.2f (the step from the bulk channel to Config parts)\n",
                    b, b > 0 ? Median(sizes[1].console) / b : -1);
        state.counters["growth"] = Median(growConsole);
        for (Size& size : sizes)
            size.server.reset();
    }
}
BENCHMARK(ConsoleFetchVersusBareClient)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
