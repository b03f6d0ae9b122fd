// The built console as a process, started with its password in the environment against a
// server that does not answer yet: each failed connect opens the reconnect dialog, whose
// countdown (the connection list's Reconnect, one second here) restarts the console in its
// own process; once the server is there, the restarted console connects and opens its main
// frame without a key pressed.
#include "DispServer.h"

#include "support/ConsoleProcess.h"
#include "support/LaterPort.h"
#include "support/TestHome.h"
#include "support/ZandorTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ReconnectProcess : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_Pid > 0)
        {
            ::kill(m_Pid, SIGKILL);
            int status = 0;
            ::waitpid(m_Pid, &status, 0);
        }
        if (server)
            server->Stop();
    }

    std::string ErrorLog() const
    {
        std::string all;
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(home.Path() + "/TAVR/logs/Zandor/bad", ec))
            all += zandortest::ReadFile(f.path().string());
        return all;
    }
    bool WaitLog(const std::function<bool(const std::string&)>& done, int seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            if (done(ErrorLog()))
                return true;
            int status = 0;
            if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            {
                m_Pid = 0;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    void Start(int port, int data, const std::string& program = zandortest::ConsoleProgram(), int reconnect = 1)
    {
        tavrtest::WriteTestKeys();
        std::filesystem::create_directories(home.Path() + "/TAVR/etc/Zandor");
        const std::string list = home.Path() + "/TAVR/etc/Zandor/ConnectionList.xml";
        zandortest::WriteFile(list, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ListServers Reconnect=\"" + std::to_string(reconnect) + "\">\n"
                                    "  <Server Name=\"Main\" PortServ=\"" + std::to_string(port) + "\" PortData=\"" +
                                        std::to_string(data) +
                                        "\" TypServer=\"1\" User=\"disp\" IPorDNS=\"::1\" LastConnect=\"1\"/>\n"
                                        "</ListServers>\n");
        std::filesystem::permissions(list, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        ASSERT_TRUE(std::filesystem::exists(program));
        m_Pid = zandortest::StartConsole({"enu", "-rMain", "-udisp"}, "Pass-12", program);
        ASSERT_GT(m_Pid, 0);
    }

    // Two ports for a server that comes later: ports the system would not give another
    // socket meanwhile.
    static void PortsForLater(int& port, int& data)
    {
        port = tavrtest::PortForLater();
        data = tavrtest::PortForLater();
        for (int i = 0; i < 10 && data == port; ++i)
            data = tavrtest::PortForLater();
        ASSERT_GT(port, 0);
        ASSERT_GT(data, 0);
        ASSERT_NE(port, data);
    }

    zandortest::TempHome home;
    pid_t m_Pid = 0;
    std::unique_ptr<CDispServer> server;
};

}  // namespace

TEST_F(ReconnectProcess, FailedConnectsRestartUntilTheServerAnswersThenTheFrameOpens)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    // The server comes half a minute later on these ports.
    int port = 0, data = 0;
    ASSERT_NO_FATAL_FAILURE(PortsForLater(port, data));
    Start(port, data);

    // No server: every connect fails and restarts the console, again and again, in the
    // process the test started.
    ASSERT_TRUE(WaitLog([](const std::string& log) { return Count(log, "Retry connect") >= 2; }, 120))
        << ErrorLog();
    const std::string log = ErrorLog();
    EXPECT_GE(Count(log, "Start v"), 2u);
    EXPECT_NE(log.find("Unidentified user, or unavailable server by addresses: ::1"), std::string::npos) << log;
    EXPECT_GE(Count(log, "PID: " + std::to_string(m_Pid)), 2u) << "restarted in place";
    EXPECT_EQ(log.find("Pass-12"), std::string::npos);

    // The server comes: the console is on its lifts by itself.
    server = std::make_unique<CDispServer>(CDispScenario{}, port, data);
    ASSERT_EQ(server->Execute("user login=disp password=\"Pass-12\""), "OK");
    ASSERT_EQ(server->Execute("gen teams=1 rooms=1 streets=2 houses=3 lifts=6").rfind("OK lifts=6", 0), 0u);
    server->Start();
    EXPECT_TRUE(WaitLog([](const std::string& l) { return l.find("Main frame: 6 lifts") != std::string::npos; }, 90))
        << ErrorLog();
}

// The console's file replaced while it runs (a package upgrade, a rebuild): its restart
// still starts it, in its own process, and the restarted console restarts again.
TEST_F(ReconnectProcess, ARestartStartsTheConsoleWhoseFileWasReplacedMeanwhile)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    int port = 0, data = 0;
    ASSERT_NO_FATAL_FAILURE(PortsForLater(port, data));
    // A console of its own: a link to the built one where the file system allows, else a copy.
    const std::string dir = home.Path() + "/opt";
    std::filesystem::create_directories(dir);
    const std::string program = dir + "/Zandor";
    std::error_code ec;
    std::filesystem::create_hard_link(zandortest::ConsoleProgram(), program, ec);
    if (ec) {
        ASSERT_TRUE(std::filesystem::copy_file(zandortest::ConsoleProgram(), program));
    }
    Start(port, data, program);
    ASSERT_TRUE(WaitLog([](const std::string& log) { return Count(log, "Start v") >= 1; }, 60)) << ErrorLog();
    // Gone from its path while it runs: no file there any more.
    ASSERT_TRUE(std::filesystem::remove(program));
    ASSERT_TRUE(WaitLog([](const std::string& log) { return Count(log, "Start v") >= 3; }, 120)) << ErrorLog();
    const std::string log = ErrorLog();
    EXPECT_EQ(log.find("execv"), std::string::npos) << log;
    EXPECT_EQ(log.find("(deleted)"), std::string::npos) << "the restart is named by the console's path";
    EXPECT_GE(Count(log, "PID: " + std::to_string(m_Pid)), 3u) << "restarted in place";
    int status = 0;
    EXPECT_EQ(::waitpid(m_Pid, &status, WNOHANG), 0) << "the console still runs";
}

namespace {

// The reconnect dialog the console shows now (its title in English), or "" when none.
std::string ShownReconnectDialog()
{
    FILE* p = ::popen("xdotool search --onlyvisible --name '^Reconnection$' 2>/dev/null", "r");
    if (p == nullptr)
        return {};
    char line[64] = {};
    std::string id;
    if (std::fgets(line, sizeof line, p) != nullptr)
        id = line;
    ::pclose(p);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
        id.pop_back();
    return id;
}

}  // namespace

// Cancel in the reconnect dialog ends the console as every other end does, with the stop
// line last in its log: before the first connect as the connect sheet's end ("Stop no
// connection"), once the frame stood as its Exit ("Stop exit"). It ended the process at once,
// the session and the logs left as they were. The dialog's Cancel is pressed with the keys,
// as a person at the console would.
TEST_F(ReconnectProcess, CancelInTheReconnectDialogEndsTheConsoleWithItsStopLine)
{
    // The keys go to whatever window has the focus: on the shared display of the window tests
    // they reached another console's reconnect dialog. It runs on a screen of its own.
    if (std::getenv("DISPLAY") == nullptr || std::getenv("TAVR_OWN_SCREEN") == nullptr)
        GTEST_SKIP() << "needs an X screen of its own";
    for (const bool connected : {false, true})
    {
        SCOPED_TRACE(connected ? "after the link was lost" : "before the first connect");
        int port = 0, data = 0;
        ASSERT_NO_FATAL_FAILURE(PortsForLater(port, data));
        if (connected)
        {
            server = std::make_unique<CDispServer>(CDispScenario{}, port, data);
            ASSERT_EQ(server->Execute("user login=disp password=\"Pass-12\""), "OK");
            ASSERT_EQ(server->Execute("gen teams=1 rooms=1 streets=1 houses=1 lifts=2").rfind("OK lifts=2", 0), 0u);
            server->Start();
        }
        // A countdown longer than the test: only the Cancel ends the dialog.
        Start(port, data, zandortest::ConsoleProgram(), 3600);
        if (connected)
        {
            ASSERT_TRUE(WaitLog([](const std::string& l) { return l.find("Main frame: 2 lifts") != std::string::npos; }, 90))
                << ErrorLog();
            ASSERT_EQ(server->Execute("push what=closelink"), "OK 1");
        }
        std::string dialog;
        for (int i = 0; i < 600 && dialog.empty(); ++i)
        {
            dialog = ShownReconnectDialog();
            if (dialog.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(dialog.empty()) << "no reconnect dialog\n" << ErrorLog();
        // The focus on the dialog, then from its message over the bell's and Connect's
        // buttons to Cancel.
        const std::string keys = "xdotool windowfocus --sync " + dialog + " sleep 0.3 key Tab sleep 0.2 key Tab sleep 0.2 "
                                 "key Tab sleep 0.2 key space";
        ASSERT_EQ(std::system(keys.c_str()), 0);
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 300 && ended == 0; ++i)
        {
            ended = ::waitpid(m_Pid, &status, WNOHANG);
            if (ended == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(ended, m_Pid) << "the console did not end\n" << ErrorLog();
        m_Pid = 0;
        EXPECT_TRUE(WIFEXITED(status)) << status;
        const std::string log = ErrorLog();
        const std::string last = connected ? "Stop exit\n" : "Stop no connection\n";
        ASSERT_GE(log.size(), last.size()) << log;
        EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
        EXPECT_EQ(log.find("Retry connect"), std::string::npos) << "Cancel restarted the console\n" << log;
        if (server)
            server->Stop();
        server.reset();
        std::filesystem::remove_all(home.Path() + "/TAVR/logs");
    }
}
