// The utility relay in the running console, end to end on loopback: a console connected to
// the stand-in dispatch server, its relay open, and fake service tools. The bus message of
// a tool started for a lift reaches the server (and subscribes the console to the lift);
// the server's bus message of that lift comes back to the tool; the refresh after a
// connect renews the subscription; a tool for a lift the console started no tool for is
// refused; the closed tool's link is removed on the window thread and the lift
// unsubscribed.
#include "DispServer.h"

#include "ZandorPaths.h"
#include "lift/LiftLaunch.h"
#include "session/ConsoleCore.h"
#include "session/ConsoleLiftHost.h"
#include "session/ConsoleRelay.h"
#include "connect/ConnectRules.h"
#include "support/ZandorTestSupport.h"

#include "base/Utils.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"
#include "support/TestHome.h"
#include "test_relay_tool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool WaitFor(const std::function<bool()>& cond, int ms = 20000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string AllLogs(const std::string& home)
{
    std::string all;
    for (const auto& f : std::filesystem::recursive_directory_iterator(home + "/TAVR/logs/Zandor/bad"))
        if (f.is_regular_file())
            all += zandortest::ReadFile(f.path().string());
    return all;
}

struct NoEvents : IConsoleEvents
{
    void PostClrConnect(int) override {}
    void PostRedraw() override {}
    void PostProgress(void*, long long) override {}
};

using relaytest::FakeTool;
using relaytest::Received;

// Work the relay hands to the window thread, run when the test says.
class WindowQueue
{
public:
    void Post(std::function<void()> work)
    {
        std::lock_guard lk(m_Mutex);
        m_Work.push_back(std::move(work));
    }
    size_t Size()
    {
        std::lock_guard lk(m_Mutex);
        return m_Work.size();
    }
    void Run()
    {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lk(m_Mutex);
            work.swap(m_Work);
        }
        for (auto& w : work)
            w();
    }

private:
    std::mutex m_Mutex;
    std::vector<std::function<void()>> m_Work;
};

class RelayConsole : public ::testing::Test
{
protected:
    zandortest::TempHome home;
    std::unique_ptr<CDispServer> server;
    std::unique_ptr<CZandorCore> zc;
    NoEvents events;
    std::unique_ptr<CConsoleCore> core;

    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        ::unsetenv(CConsoleCore::s_PasswordEnv);
        CLaunch::ClearToolLifts();
        server = std::make_unique<CDispServer>();
        ASSERT_EQ(server->Execute("user login=disp password=\"Pass-12\"").substr(0, 2), "OK");
        ASSERT_EQ(server->Execute("gen teams=1 rooms=1 streets=2 houses=4 lifts=20").rfind("OK lifts=20", 0), 0u);
        server->Start();

        zandortest::ResetStringTables();
        const char* argv[] = {"/opt/Zandor"};
        zc = std::make_unique<CZandorCore>();
        zc->Start(1, argv, "C.UTF-8");
        CServerCFG* e = zc->Connects->AddServer();
        e->Name = L"Main";
        e->TypServer = typServerDisp;
        e->PortServ = server->BoundPort();
        e->PortData = server->DataPort();
        e->IPorDNS.push_back(DBString(L"::1"));
        ASSERT_TRUE(e->ConvertToIP());
        core = std::make_unique<CConsoleCore>(*zc, &events);
        CModelHost::Set(core.get());
        core->SetConnectRequest(ConnectPageRules::BuildRequest(*e, 0, L"disp", L"Pass-12"));
    }
    void TearDown() override
    {
        CModelHost::Set(nullptr);
        core.reset();
        zc.reset();
        server.reset();
        CLaunch::ClearToolLifts();
        zandortest::ResetStringTables();
    }
    // The program "started" for the lift: the launcher records the relay lift it got.
    static void StartToolFor(int lift)
    {
        CLaunchCmd cmd;
        cmd.program = "true";
        cmd.relayLift = lift;
        ASSERT_TRUE(CLaunch::Start(cmd));
    }
    bool Subscribed(int lift)
    {
        CServerSession* s = server->FindSession(L"disp");
        return s != nullptr && s->Subscriptions().count(lift) != 0;
    }
};

}  // namespace

TEST_F(RelayConsole, ToolTalksToTheServerThroughTheConsoleForItsLiftOnly)
{
    WindowQueue window;
    CConsoleRelay relay(*zc, *core);
    relay.SetPost([&](std::function<void()> work) { window.Post(std::move(work)); });
    ASSERT_TRUE(relay.Start());
    core->SetRelay(&relay);
    ASSERT_TRUE(core->Connect(nullptr));
    // The tools are told the relay's port through the lift host.
    CConsoleLiftHost liftHost(*zc, *core, &relay, [] { return static_cast<wxWindow*>(nullptr); });
    ASSERT_GT(liftHost.RelayPort(), 0);
    EXPECT_EQ(liftHost.ServerAddress(), "::1");

    BasePoolThread toolPool{"tools"};
    {
        StartToolFor(1010);
        FakeTool tool(&toolPool, liftHost.RelayPort());

        // The tool's bus message goes to the server and subscribes the console to the lift.
        tool.SendMsg(1010, 7, {0x10, 0x20});
        ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesSendMsg) == 1; }));
        EXPECT_TRUE(WaitFor([&] { return Subscribed(1010); }));

        // The server's bus message of the lift comes back to the tool.
        ASSERT_EQ(server->Execute("push what=msg lift=1010 data=0A0B0C"), "OK 1");
        ASSERT_TRUE(WaitFor([&] { return !tool.Msgs().empty(); }));
        EXPECT_EQ(tool.Msgs()[0], (Received{1010, {0x0A, 0x0B, 0x0C}}));

        // The refresh after a (re)connect subscribes the console again to its tools' lifts.
        // The connect's own refresh renews the subscriptions and then asks for the refresh:
        // on a slow machine it may end only now, so the counting starts after it.
        ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) >= 1; }));
        const int refreshes = server->CountReceived(CMesDisp::mesRefresh);
        const int subsc = server->CountReceived(CMesDisp::mesSubscMsg);
        core->SessionObj().StartRefresh();
        ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) == refreshes + 1; }));
        EXPECT_EQ(server->CountReceived(CMesDisp::mesSubscMsg), subsc + 1);
        EXPECT_TRUE(Subscribed(1010));

        // A tool naming a lift the console started no tool for is refused: nothing reaches
        // the server and the console does not subscribe.
        FakeTool stranger(&toolPool, liftHost.RelayPort());
        stranger.SendMsg(1011, 7, {0x01});
        ASSERT_TRUE(WaitFor([&] {
            return AllLogs(home.Path()).find("LU=1011: no rights") != std::string::npos;
        }));
        EXPECT_EQ(server->CountReceived(CMesDisp::mesSendMsg), 1);
        EXPECT_FALSE(Subscribed(1011));
        EXPECT_EQ(server->Execute("push what=msg lift=1011 data=01"), "OK 0");
        EXPECT_TRUE(stranger.Msgs().empty());

        // A second message of the started tool still goes through.
        tool.SendMsg(1010, 8, {0x30});
        ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesSendMsg) == 2; }));

        // The tool closes: the lift is unsubscribed and the window thread removes its link.
        const int port = tool.Port();
        ASSERT_NE(relay.Table().Find(port), nullptr);
        tool.Stop();
        ASSERT_TRUE(WaitFor([&] { return window.Size() > 0; }));
        EXPECT_TRUE(WaitFor([&] { return !Subscribed(1010); }));
        window.Run();
        EXPECT_EQ(relay.Table().Find(port), nullptr);
    }

    // At exit: the relay, then the session.
    relay.Stop();
    core->SetRelay(nullptr);
    EXPECT_EQ(liftHost.RelayPort(), 0);
    EXPECT_EQ(relay.Table().Count(), 0);
    core->Exit();
    toolPool.Stop();
}
