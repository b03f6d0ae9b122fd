// A flood at every UDP port the running console opens (the server session's and the tools'
// relay's): 20,000 datagrams each of empty ones, garbage, oversized ones, replays of a
// tool's real datagrams and datagrams of a foreign socket. The window thread runs
// meanwhile, as in the program, so a box any thread asks for is met by the script. No box
// is asked for, a lift's new state and a tool's message still take effect afterwards, and
// the error log and the process's memory grow by a bounded amount.
#include "ConsoleWindowsFixture.h"

#include "DispServer.h"
#include "lift/LiftLaunch.h"
#include "ui/MessageBox.h"

#include "net/test_relay_tool.h"
#include "support/Flood.h"

#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

using ConsoleFloodPorts = ConsoleWindows;

}  // namespace

TEST_F(ConsoleFloodPorts, MixedFloodAtEachPortOpensNoBoxAndLeavesTheConsoleWorking)
{
    CLaunch::ClearToolLifts();
    Connect();
    Start();
    // The frame shows what the session brings in on its own timer, as in the program.
    windows->Frame()->BlinkTimer->Start(100);
    ASSERT_GT(relay->Port(), 0);
    CLift* lift = LiftOf(Team()->CurPult());
    ASSERT_NE(lift, nullptr);
    const int id = lift->m_IdDB;
    ASSERT_NE(lift->Icon(), 1);

    // A tool started for the lift talks through the relay: its datagrams are the replays.
    CLaunchCmd started;
    started.program = "true";
    started.relayLift = id;
    ASSERT_TRUE(CLaunch::Start(started));
    BasePoolThread toolPool{"tools"};
    std::mutex sentMutex;
    std::vector<std::vector<std::uint8_t>> sent;
    relaytest::FakeTool tool(&toolPool, relay->Port());
    tool.onSend = [&](const unsigned char* data, int length) {
        std::lock_guard lk(sentMutex);
        sent.emplace_back(data, data + length);
    };
    tool.SendMsg(id, 7, {0x10, 0x20});
    ASSERT_TRUE(Until([&] { return live.server->CountReceived(CMesDisp::mesSendMsg) == 1; }));
    tool.SendMsg(id, 7, {0x11});
    ASSERT_TRUE(Until([&] { return live.server->CountReceived(CMesDisp::mesSendMsg) == 2; }));
    Pump();

    TavrMessageBoxScript boxes;
    tavrtest::FloodRun floods(ZandorPaths::PathLogs() + "bad");
    tavrtest::Flood::Plan plan;
    {
        std::lock_guard lk(sentMutex);
        plan.replay = sent;
    }
    ASSERT_FALSE(plan.replay.empty());
    plan.every1000 = [](int) { zandorgui::PumpOnce(); };
    for (int port : {console->Receiver().BoundPort(), relay->Port()})
    {
        ASSERT_GT(port, 0);
        floods.Send(port, plan);
    }
    // Whatever the threads asked of the window thread meets the script now.
    for (int i = 0; i < 20; ++i)
        Pump();

    // The console still works: the server's call reaches the lift on the screen, and the
    // tool's next message reaches the server.
    ASSERT_EQ(live.server->Execute("call lift=" + std::to_string(id)), "OK");
    EXPECT_TRUE(Until([&] { return lift->Icon() == 1; }));
    const int before = live.server->CountReceived(CMesDisp::mesSendMsg);
    tool.SendMsg(id, 8, {0x30});
    EXPECT_TRUE(Until([&] { return live.server->CountReceived(CMesDisp::mesSendMsg) > before; }));
    Pump();

    std::printf("%s\n", floods.Line("console flood").c_str());
    EXPECT_EQ(boxes.Count(), 0u) << boxes.LastText();
    // The faults stand as a few lines per kind, not one per datagram.
    EXPECT_LT(floods.LogGrowth(), 64u * 1024) << ErrorLog();
    EXPECT_LT(floods.MemoryGrowthKiB(), 64L * 1024);
    EXPECT_LE(relay->Table().Count(), CReceivUtil::s_MaxTools);

    CLaunch::ClearToolLifts();
}
