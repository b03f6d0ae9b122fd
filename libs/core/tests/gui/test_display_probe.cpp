// The display check every window program makes before its toolkit starts, against an X
// server that is there but drops a new connection unanswered for a moment (a bare server
// resetting after its last client left): such a server is waited for, and the program gets
// its display. A display where nothing listens is refused.
#include "ui/StartDisplay.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The abstract socket of X display `number`, as clients look for it first.
sockaddr_un XAddress(int number, socklen_t& len)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    std::copy(name.begin(), name.end(), a.sun_path + 1);
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return a;
}

int DisplayNumber(const char* display)
{
    const char* colon = display != nullptr ? std::strchr(display, ':') : nullptr;
    return colon != nullptr ? std::atoi(colon + 1) : -1;
}

// A listening socket for an unused display number, with room for no connection waiting.
int ListenOnFreeDisplay(int& number)
{
    for (number = 990; number < 1100; ++number) {
        if (::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
            continue;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t len = 0;
        const sockaddr_un a = XAddress(number, len);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), len) == 0 && ::listen(fd, 0) == 0)
            return fd;
        ::close(fd);
    }
    return -1;
}

// Copies bytes both ways until either side closes.
void Relay(int a, int b)
{
    char buf[65536];
    for (;;) {
        pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        if (::poll(p, 2, 5000) <= 0)
            return;
        for (int i = 0; i < 2; ++i)
            if (p[i].revents != 0) {
                const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                if (n <= 0 || ::write(p[1 - i].fd, buf, static_cast<size_t>(n)) != n)
                    return;
            }
    }
}

class DisplayEnv
{
public:
    explicit DisplayEnv(const std::string& value) : m_Old(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
    {
        ::setenv("DISPLAY", value.c_str(), 1);
    }
    ~DisplayEnv() { ::setenv("DISPLAY", m_Old.c_str(), 1); }

private:
    std::string m_Old;
};

}  // namespace

// A bare X server resets when its last client leaves (a program that restarts in place was
// that client) and drops the connections that come meanwhile: the probe's first connection is
// dropped unanswered, as in that reset, and the next ones reach the real display.
TEST(DisplayProbe, AServerThatDropsTheFirstConnectionIsWaitedForAndAMissingOneIsRefused)
{
    const int real = DisplayNumber(std::getenv("DISPLAY"));
    if (real < 0 || std::getenv("WAYLAND_DISPLAY") != nullptr)
        GTEST_SKIP() << "no X display";
    int resetting = 0;
    const int listener = ListenOnFreeDisplay(resetting);
    ASSERT_GE(listener, 0);
    std::atomic<int> dropped{0}, served{0};
    std::thread server([&] {
        const int first = ::accept(listener, nullptr, nullptr);
        ++dropped;
        ::close(first);
        const int client = ::accept(listener, nullptr, nullptr);
        const int x = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t len = 0;
        const sockaddr_un a = XAddress(real, len);
        if (client >= 0 && ::connect(x, reinterpret_cast<const sockaddr*>(&a), len) == 0) {
            ++served;
            Relay(client, x);
        }
        ::close(x);
        if (client >= 0)
            ::close(client);
    });
    {
        const DisplayEnv env(":" + std::to_string(resetting));
        const CDisplayProbe probe;
        EXPECT_EQ(probe.Refusal("Zandor", true), "") << "a server that reset is there again";
        EXPECT_EQ(dropped, 1);
        EXPECT_EQ(served, 1);
    }
    ::shutdown(listener, SHUT_RDWR);
    server.join();
    ::close(listener);

    int missing = 0;
    const int none = ListenOnFreeDisplay(missing);
    ASSERT_GE(none, 0);
    ::close(none);
    const DisplayEnv env(":" + std::to_string(missing));
    const CDisplayProbe probe;
    EXPECT_NE(probe.Refusal("Zandor", true).find("does not answer"), std::string::npos) << probe.Refusal("Zandor", true);
}
