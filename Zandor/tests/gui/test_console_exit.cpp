// The console's exit after a service tool it started has died: the tool is a real process
// started through the console's own launcher and talking through its relay; it is killed
// while the server still sends its lift's bus messages, and the console, asked to exit,
// shows no box and is done within 2 seconds. Before, the relay's socket reported the dead
// tool's port as a failure of its own, was closed and bound again (a second without a
// socket), every send meanwhile failed with "Bad file descriptor", and each failure asked
// for a box.
#include "ConsoleWindowsFixture.h"

#include "DispServer.h"
#include "lift/LiftLaunch.h"
#include "frame/ConsoleShutdown.h"
#include "ui/MessageBox.h"

#include <signal.h>

#include <chrono>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

class ConsoleExit : public ConsoleWindows
{
protected:
    void SetUp() override
    {
        ConsoleWindows::SetUp();
        CLaunch::ClearToolLifts();
        m_Path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        ::setenv("PATH", (std::string(ZANDOR_RELAY_TOOL_DIR) + ":" + m_Path).c_str(), 1);
    }
    void TearDown() override
    {
        if (m_Pid > 0)
            ::kill(m_Pid, SIGKILL);
        ::setenv("PATH", m_Path.c_str(), 1);
        CLaunch::ClearToolLifts();
        ConsoleWindows::TearDown();
    }

    // Starts the tool for the lift through the console's launcher; its process id.
    pid_t StartTool(int lift)
    {
        const std::string pidFile = home.Path() + "/tool.pid";
        CLaunchCmd cmd;
        cmd.program = "zandor_relay_tool";
        cmd.args = {"-p" + std::to_string(relay->Port()), "-i" + std::to_string(lift), pidFile};
        cmd.relayLift = lift;
        EXPECT_TRUE(CLaunch::Start(cmd));
        EXPECT_TRUE(Until([&] { return std::filesystem::exists(pidFile); }));
        pid_t pid = 0;
        std::ifstream(pidFile) >> pid;
        return pid;
    }

    std::string m_Path;
    pid_t m_Pid = 0;
};

}  // namespace

TEST_F(ConsoleExit, ExitAfterAStartedToolDiedShowsNoBoxAndEndsWithinTwoSeconds)
{
    Connect();
    Start();
    ASSERT_GT(relay->Port(), 0);
    CLift* lift = LiftOf(Team()->CurPult());
    ASSERT_NE(lift, nullptr);
    const int id = lift->m_IdDB;

    m_Pid = StartTool(id);
    ASSERT_GT(m_Pid, 0);
    // The tool's bus message went through: it has its link in the relay's table and the
    // console is subscribed to its lift.
    ASSERT_TRUE(Until([&] { return live.server->CountReceived(CMesDisp::mesSendMsg) == 1; }));
    ASSERT_EQ(relay->Table().Count(), 1);

    TavrMessageBoxScript boxes;
    ASSERT_EQ(::kill(m_Pid, SIGKILL), 0);
    m_Pid = 0;
    // The server's bus messages of the lift still go to the dead tool's port.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(live.server->Execute("push what=msg lift=" + std::to_string(id) + " data=0A0B0C"), "OK 1");
        const auto until = Clock::now() + std::chrono::milliseconds(200);
        while (Clock::now() < until)
            zandorgui::PumpOnce();
    }

    // Exit as the application does: the windows and the relay, then the session and logs.
    const auto begin = Clock::now();
    StopConsoleParts(windows.get(), relay.get(), *console);
    if (windows->Frame() != nullptr)
        windows->Frame()->Destroy();
    Pump();
    windows.reset();
    relay.reset();
    live.Stop();
    const auto took = Clock::now() - begin;
    // Whatever the threads posted to the window thread meets the script now.
    Pump();

    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(boxes.Count(), 0u) << boxes.LastText();
    const std::string log = ErrorLog();
    EXPECT_EQ(log.find("Bad file descriptor"), std::string::npos) << log;
    EXPECT_EQ(log.find("Connection refused"), std::string::npos) << log;
}
