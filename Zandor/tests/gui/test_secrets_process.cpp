// The running console keeps no password where other local users can read it: neither the
// "-w" argument nor the environment variable it was started with is left in
// /proc/PID/cmdline or /proc/PID/environ once start-up has read them.
#include "support/ConsoleProcess.h"
#include "support/TestHome.h"
#include "support/ZandorTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool StartLineWritten(const std::string& home)
{
    const std::filesystem::path dir = home + "/TAVR/logs/Zandor/bad";
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(dir, ec))
        if (ReadAll(f.path().string()).find("Start ") != std::string::npos)
            return true;
    return false;
}

TEST(ConsoleProcess, PasswordLeavesTheCommandLineAndTheEnvironment)
{
    zandortest::TempHome home;
    tavrtest::WriteTestKeys();
    ASSERT_TRUE(std::filesystem::exists(zandortest::ConsoleProgram()));
    const pid_t pid = zandortest::StartConsole({"-udemo", "-wArg-S3cret-77"}, "Env-S3cret-88");
    ASSERT_GT(pid, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!StartLineWritten(home.Path()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool started = StartLineWritten(home.Path());
    const std::string cmdline = ReadAll("/proc/" + std::to_string(pid) + "/cmdline");
    const std::string environment = ReadAll("/proc/" + std::to_string(pid) + "/environ");
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);

    ASSERT_TRUE(started);
    ASSERT_NE(cmdline.find("-udemo"), std::string::npos);
    EXPECT_NE(cmdline.find("-w"), std::string::npos);  // the option stays, its value goes
    EXPECT_EQ(cmdline.find("S3cret"), std::string::npos);
    EXPECT_EQ(environment.find("S3cret"), std::string::npos);
}

}  // namespace
