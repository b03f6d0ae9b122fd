// The loader against the stand-in server of a whole installation, without windows: the
// server's documents over HTTP, the discovery over the driver channel and the unit port
// until every device has answered, the firmware archive over HTTPS, and the states the
// index gives.
#include "DeviceAnswers.h"
#include "FileDownloader.h"
#include "FwServer.h"
#include "LoaderSteps.h"
#include "support/OvrellTest.h"

#include "bus/Slot.h"
#include "support/WriteFaults.h"
#include "support/V7Packets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

class NullSink : public AnswerSink
{
public:
    void UpdateDevice(CSlot*) override { ++updates; }
    void UpdateDevice(CDev*) override { ++updates; }
    void UpdateDevice(const std::shared_ptr<BaseDevice>&) override { ++updates; }
    void RoundButtonChanged() override {}
    void RebuildTree() override { ++rebuilds; }
    int updates = 0, rebuilds = 0;
};

class Installation : public ::testing::Test
{
protected:
    void Start(const CFwPlan& plan)
    {
        server = std::make_unique<CFwServer>(plan, home.Path() + "/server");
        server->Start();
        ::setenv("SSL_CERT_FILE", server->CaFile().c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("SSL_CERT_FILE");
        if (server)
            server->Stop();
    }

    // The window thread's part: drains the queues until `done` holds.
    bool Pump(DeviceAnswers& answers, const std::function<bool()>& done, int ms = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            answers.DrainV5();
            answers.DrainV7();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void Connect()
    {
        FileDownloader dl;
        std::vector<std::string> errors;
        dl.onError = [&](const std::string& t) { errors.push_back(t); };
        const std::string dir = TAVRPath::GetPath(TAVRPath::Etc);
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(loader::FetchServerDocs(dl, loader::BaseUrl(in6addr_loopback, server->CfgPort()), dir))
            << (errors.empty() ? "" : errors.front());
        loader::TakeServer(home.core(), in6addr_loopback);
    }

    // The installation of `plan`, connected and discovered: every device has answered.
    std::unique_ptr<DeviceAnswers> Discover(const CFwPlan& plan)
    {
        Start(plan);
        Connect();
        COvrellCore& core = home.core();
        loader::StartDiscovery(core);
        auto answers = std::make_unique<DeviceAnswers>(core, fm, sink);
        EXPECT_TRUE(Pump(*answers, [&] { return loader::Count(core).answered == loader::Count(core).total; }));
        return answers;
    }

    ovtest::CoreHome home;
    std::unique_ptr<CFwServer> server;
    FirmwareManager fm;
    NullSink sink;
};

TEST_F(Installation, DiscoveryReachesEveryDeviceAndTheArchiveMakesThemOutdated)
{
    CFwPlan plan;
    plan.subnets = 2;
    plan.units = 2;
    plan.devices = 2;
    plan.v7Units = 2;
    plan.terminals = 2;
    Start(plan);
    Connect();
    COvrellCore& core = home.core();
    EXPECT_EQ(core.serverCfg.UDPDrv, server->DrvPort());
    EXPECT_EQ(core.receiverV7.Keys().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(TAVRPath::GetPath(TAVRPath::Etc) + "ServerCfg.xml"));

    loader::StartDiscovery(core);
    DeviceAnswers answers(core, fm, sink);
    // 8 bus devices, 2 units and their 4 terminals (found through the units' lists).
    ASSERT_TRUE(Pump(answers, [&] {
        const loader::Census c = loader::Count(core);
        return c.total == 14 && c.answered == 14;
    })) << loader::Count(core).answered << " of " << loader::Count(core).total;
    int slots = 0;
    core.devV5.ForEachSlot([&](CSlot* s) {
        if (s->m_Number == 7) {
            ++slots;
            EXPECT_TRUE(Pump(answers, [&] { return SlotParam(s)->state == Link; })) << "slot 7 answers too";
        }
    });
    EXPECT_EQ(slots, 4);
    EXPECT_GE(sink.rebuilds, 1) << "new terminal devices rebuild the tree";

    // The archive over HTTPS with the progress reported.
    FileDownloader dl;
    unsigned long last = 0, total = 0;
    dl.onProgress = [&](unsigned long r, unsigned long t) {
        last = r;
        total = t;
    };
    const std::string zip = TAVRPath::GetPath(TAVRPath::Etc) + "firmware.zip";
    ASSERT_TRUE(dl.Download("https://localhost:" + std::to_string(server->WebPort()) + CFwWeb::s_Path, zip));
    EXPECT_EQ(last, total);
    EXPECT_EQ(std::filesystem::file_size(zip), total);
    ASSERT_TRUE(fm.AddFirmwaresFromArchive(zip, TAVRPath::GetPath(TAVRPath::Etc) + "firmware/"));
    EXPECT_EQ(fm.Count(), 4u);
    answers.UpdateAllDevicesState();
    const loader::Rings r = loader::CountRings(core);
    EXPECT_EQ(r.outdated, 18);  // 14 devices and 4 slots
    EXPECT_EQ(r.errors + r.actual, 0);
}

// Refresh after Refresh, every unit shows the version it runs: one unit updated since the
// discovery, the other not. The stand-in's answers to a unit's requests are the unit's own,
// also once the loader's packet idents have come round (they did not: a unit answered with
// another's, or with its own from before its update).
TEST_F(Installation, EveryRefreshShowsWhatEachUnitRuns)
{
    // Two V7 units without terminals, one bus subnet of one unit with one device.
    const std::unique_ptr<DeviceAnswers> found = Discover(CFwPlan{1, 1, 1, 2, 0});
    ASSERT_FALSE(HasFailure());
    DeviceAnswers& answers = *found;
    COvrellCore& core = home.core();
    auto version = [&](int node) {
        std::lock_guard lk(fm.InfoLock());
        const std::shared_ptr<Device> u = core.devV7.FindLU(CIdentV7(node, 0));
        if (!u || u->info.cpus.count(1) == 0)
            return std::string("none");
        const auto& v = u->info.cpus.at(1).version;
        return std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
    };
    ASSERT_TRUE(Pump(answers, [&] { return version(1001) != "none" && version(1002) != "none"; }));
    const std::string old = version(1002);
    {
        std::lock_guard lk(server->install.mutex);
        CIapDevice* iap = server->install.FindV7(1001, 0);
        ASSERT_NE(iap, nullptr);
        std::lock_guard il(iap->m_Mutex);
        iap->m_Version[1] = 9;
    }
    const std::string updated = old.substr(0, old.find('.')) + ".9" + old.substr(old.find('.', old.find('.') + 1));
    ASSERT_NE(updated, old);
    // Each Refresh sends every unit three requests: 100 of them take the idents round.
    int wrong = 0;
    for (int round = 0; round < 100; ++round) {
        core.devV7.SendWhoToAnswered();
        const bool shown = Pump(answers, [&] { return version(1001) == updated && version(1002) == old; }, 2000);
        wrong += shown ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0) << "1001 shows " << version(1001) << " (runs " << updated << "), 1002 shows "
                        << version(1002) << " (runs " << old << ")";
}

// The loader's V7 links to the units go through the server's unit port: copies of a
// unit's packet and of every acknowledgement, from another port of the server's address, from
// another IPv4 port and from another address, are dropped and leave the unit's link where it
// was; a Refresh after them still reaches the unit and shows what it runs.
TEST_F(Installation, CopiesOfAUnitsPacketsNeverMoveItsLink)
{
    const std::unique_ptr<DeviceAnswers> found = Discover(CFwPlan{1, 1, 1, 2, 0});
    ASSERT_FALSE(HasFailure());
    DeviceAnswers& answers = *found;
    COvrellCore& core = home.core();
    const std::shared_ptr<Device> unit = core.devV7.FindLU(CIdentV7(1001, 0));
    ASSERT_NE(unit, nullptr);
    const std::vector<CKeySys> keys = core.receiverV7.Keys();
    ASSERT_FALSE(keys.empty());
    const int at = tavrtest::LinkPort(unit->sender);
    const tavrtest::WaitUntil wait = [&](const std::function<bool()>& done) { return Pump(answers, done, 10000); };
    tavrtest::ExpectCopiesDropped(core.receiverV7, unit->sender,
                                  tavrtest::UnitStatePacket(unit->sender.m_Ident, core.receiverV7.m_Ident, keys[0], 7),
                                  keys[0], wait);
    EXPECT_EQ(tavrtest::LinkPort(unit->sender), at);
    {
        std::lock_guard lk(fm.InfoLock());
        unit->info.cpus.clear();
    }
    core.devV7.SendWhoToAnswered();
    EXPECT_TRUE(Pump(answers, [&] {
        std::lock_guard lk(fm.InfoLock());
        return unit->info.cpus.count(1) != 0;
    }));
}

// Downloads that must not leave a file behind, each with the reason the operator is told.
TEST_F(Installation, RefusedDownloads)
{
    Start(CFwPlan());
    struct Case
    {
        const char* name;
        CFwWeb::Mode mode;
        FileDownloader::Failure failure;
        const char* report;
    };
    const Case cases[] = {
        {"no length", CFwWeb::Mode::NoLength, FileDownloader::Failure::NoLength, "Content-Length is empty"},
        {"interrupted", CFwWeb::Mode::Interrupt, FileDownloader::Failure::Interrupted, "Connection closed prematurely"},
        {"not found", CFwWeb::Mode::NotFound, FileDownloader::Failure::Status, "HTTP error, status is not 200 OK"},
    };
    const std::string file = home.Path() + "/firmware.zip";
    tavrtest::WriteFile(file, "earlier complete file");
    for (const Case& k : cases) {
        server->m_Web->m_Mode = k.mode;
        FileDownloader dl;
        std::vector<std::string> reports;
        dl.onError = [&](const std::string& t) { reports.push_back(t); };
        EXPECT_FALSE(dl.Download("https://localhost:" + std::to_string(server->WebPort()) + CFwWeb::s_Path, file))
            << k.name;
        EXPECT_EQ(dl.failure, k.failure) << k.name;
        ASSERT_FALSE(reports.empty()) << k.name;
        EXPECT_EQ(reports.back(), k.report) << k.name;
        EXPECT_EQ(tavrtest::ReadFile(file), "earlier complete file") << k.name;
        EXPECT_FALSE(std::filesystem::exists(file + ".part")) << k.name;
    }
    server->m_Web->m_Mode = CFwWeb::Mode::Normal;
    {
        // Cancelled before it began (the window was closed as it started): it ends at once,
        // however well the server would have answered.
        FileDownloader dl;
        std::string report;
        dl.onError = [&](const std::string& t) { report = t; };
        dl.Cancel();
        EXPECT_FALSE(dl.Download("https://localhost:" + std::to_string(server->WebPort()) + CFwWeb::s_Path, file));
        EXPECT_EQ(dl.failure, FileDownloader::Failure::Interrupted);
        EXPECT_EQ(report, "Download cancelled");
        EXPECT_EQ(tavrtest::ReadFile(file), "earlier complete file");
    }
    // A certificate that does not verify: the server's own CA is not trusted.
    ::unsetenv("SSL_CERT_FILE");
    FileDownloader dl;
    std::string report;
    dl.onError = [&](const std::string& t) { report = t; };
    EXPECT_FALSE(dl.Download("https://localhost:" + std::to_string(server->WebPort()) + CFwWeb::s_Path, file));
    EXPECT_EQ(dl.failure, FileDownloader::Failure::Certificate);
    EXPECT_EQ(report.rfind("SSL connect failed:", 0), 0u) << report;
    // A port nobody listens on.
    EXPECT_FALSE(dl.Download("https://localhost:1/x", file));
    EXPECT_EQ(dl.failure, FileDownloader::Failure::Connect);
    EXPECT_EQ(report, "Server refused connection");

    // Servers that take the connection and never finish the handshake: no certificate was
    // refused, so none is blamed. One stays silent (stopped or stuck), one breaks it off; a
    // cancel (the window's close) ends the wait on a silent one long before its time is up,
    // and says it was cancelled.
    struct Stall
    {
        const char* name;
        int connectMs;
        FileDownloader::Failure failure;
        const char* report;  // null: any "SSL connect failed:" text
    };
    const Stall stalls[] = {
        {"silent", 300, FileDownloader::Failure::Timeout, "SSL connect failed:timeout"},
        {"reset", 10000, FileDownloader::Failure::Connect, nullptr},
        {"cancelled", 600000, FileDownloader::Failure::Interrupted, "Download cancelled"},
    };
    for (const Stall& k : stalls) {
        const std::string name = k.name;
        ovtest::SilentServer silent;
        FileDownloader stalled;
        stalled.onError = [&](const std::string& t) { report = t; };
        stalled.m_ConnectMs = k.connectMs;
        std::thread peer;
        if (name == "reset")
            peer = std::thread([&silent] { EXPECT_TRUE(silent.ResetNext(10000)); });
        if (name == "cancelled")
            peer = std::thread([&] {
                while (silent.Connections() == 0)
                    std::this_thread::yield();
                stalled.Cancel();
            });
        EXPECT_FALSE(stalled.Download("https://localhost:" + std::to_string(silent.Port()) + "/x", file)) << k.name;
        if (peer.joinable())
            peer.join();
        EXPECT_EQ(stalled.failure, k.failure) << k.name << ": " << report;
        if (k.report != nullptr)
            EXPECT_EQ(report, k.report) << k.name;
        else
            EXPECT_EQ(report.rfind("SSL connect failed:", 0), 0u) << k.name << ": " << report;
        EXPECT_EQ(tavrtest::ReadFile(file), "earlier complete file") << k.name;
    }
}

TEST_F(Installation, ADownloadThatCannotBeStoredWholeLeavesTheEarlierFile)
{
    Start(CFwPlan());
    const std::string url = "https://localhost:" + std::to_string(server->WebPort()) + CFwWeb::s_Path;
    writefaults::Target t;
    t.name = "firmware.zip";
    t.save = [&url](const std::string& path) {
        FileDownloader dl;
        return dl.Download(url, path) && dl.failure == FileDownloader::Failure::None;
    };
    writefaults::ExpectOldFileKept(t);
    FileDownloader dl;
    std::string report;
    dl.onError = [&](const std::string& text) { report = text; };
    const std::string nowhere = home.Path() + "/missing/firmware.zip";
    EXPECT_FALSE(dl.Download(url, nowhere));
    EXPECT_EQ(dl.failure, FileDownloader::Failure::Write);
    EXPECT_EQ(report, "Cannot open output file" + nowhere + " - the folder does not exist");
}

TEST(DownloaderAddress, PartsOfTheAddressAndTheRequest)
{
    tavrtest::ScopedHome home;
    FileDownloader d;
    d.ParseURL("https://fw.example/upload/firmware/firmware.zip");
    EXPECT_TRUE(d.https);
    EXPECT_EQ(d.port, "443");
    d.ParseURL("http://host:8080");
    EXPECT_FALSE(d.https);
    EXPECT_EQ(d.host, "host");
    EXPECT_EQ(d.port, "8080");
    EXPECT_EQ(d.path, "/");
    d.ParseURL("HTTPS://x/y");
    EXPECT_FALSE(d.https);
    d.ParseURL("http://[fd00::5]:40080/cfg/GetConfig");
    EXPECT_EQ(d.host, "[fd00::5]");
    EXPECT_EQ(d.port, "40080");
    EXPECT_EQ(d.GenerateRequest(),
              "GET /cfg/GetConfig HTTP/1.1\r\nHost: [fd00::5]\r\nConnection: keep-alive\r\nCache-Control: no-cache\r\n\r\n");
    in6_addr v4{};
    v4.s6_addr[10] = v4.s6_addr[11] = 0xFF;
    v4.s6_addr[12] = 10;
    v4.s6_addr[15] = 5;
    EXPECT_EQ(loader::BaseUrl(v4, 40080), "http://10.0.0.5:40080/cfg/");
}

}  // namespace
