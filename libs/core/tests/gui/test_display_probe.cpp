// The display check every window program makes before its toolkit starts. A bare X server
// resets when its last client leaves (a program restarting in place was that client) and
// closes the connections it accepted meanwhile; its socket listens all the while. Such a
// server is tried again until it answers; a display where nothing listens is refused at
// once. Which of the two it is comes from the kernel's table of sockets, never from the X
// library's error, which is not the same after every dropped connection.
#include "ui/StartDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xauth.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

TEST(DisplayProbe, OnlyDisplaysOfThisMachinesSocketsHaveANumber)
{
    const struct
    {
        const char* display;
        int number;
    } rows[] = {
        {":0", 0},         {":12", 12},        {":12.1", 12},     {"unix:3", 3},    {"unix:3.0", 3},
        {"host:0", -1},    {"10.0.0.1:0", -1}, {"[::1]:0", -1},   {"", -1},         {":", -1},
        {":x", -1},        {":1x", -1},        {"unix:", -1},     {":99999999", -1}, {nullptr, -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(LocalDisplayNumber(r.display), r.number) << (r.display ? r.display : "(null)");
}

TEST(DisplayProbe, OnlyAListeningStreamSocketOfTheDisplayCountsAsItsServer)
{
    // As the kernel lists them: a server's listening sockets (abstract and file), the server
    // ends of connections it accepted, a client's own socket, another display's.
    const std::string table =
        "Num       RefCount Protocol Flags    Type St Inode Path\n"
        "00000000e8449520: 00000002 00000000 00010000 0001 01 232487 /tmp/.X11-unix/X5\n"
        "0000000093a710e8: 00000002 00000000 00010000 0001 01 231976 @/tmp/.X11-unix/X18\n"
        "00000000f82f5768: 00000003 00000000 00000000 0001 03 240673 @/tmp/.X11-unix/X14\n"
        "000000002815e9a4: 00000002 00000000 00000000 0001 01 208863 @/tmp/.X11-unix/X21\n"
        "000000002815e9a5: 00000002 00000000 00010000 0002 01 208864 /tmp/.X11-unix/X22\n"
        "0000000015273280: 00000002 00000000 00010000 0001 01 229160 /tmp/.X11-unix/X1\n"
        "0000000015273281: 00000002 00000000 00010000 0001 01 229161 /run/user/0/X7\n"
        "0000000015273282: 00000002 00000000 00000000 0001 03 229162\n";
    const struct
    {
        int number;
        bool listening;
    } rows[] = {
        {5, true},    // the file socket
        {18, true},   // the abstract socket
        {14, false},  // connections only: the server has gone, its clients not yet
        {21, false},  // bound, not listening
        {22, false},  // a datagram socket of the name
        {1, true},    {10, false}, {11, false},  // X1 is not X10 or X11, nor the other way
        {7, false},   // the name in another folder
        {0, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(XSocketListening(table, r.number), r.listening) << "X" << r.number;
    EXPECT_FALSE(XSocketListening("", 5));
}

// The abstract socket of X display `number`, where clients look first.
sockaddr_un XAddress(int number, socklen_t& len)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    std::copy(name.begin(), name.end(), a.sun_path + 1);
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return a;
}

// A display number no server and no other test has, its abstract name bound by the socket
// returned (listening or not): the name stays this test's until the socket is closed, so a
// parallel copy of the test or a starting X server takes another. The numbers lie above those
// the suite's own screens are started on.
int TakeDisplay(int& number, bool listen)
{
    for (number = 5000; number < 6000; ++number) {
        struct stat st{};
        const std::string n = std::to_string(number);
        if (::stat(("/tmp/.X" + n + "-lock").c_str(), &st) == 0 || ::stat(("/tmp/.X11-unix/X" + n).c_str(), &st) == 0)
            continue;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t len = 0;
        const sockaddr_un a = XAddress(number, len);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), len) == 0 && (!listen || ::listen(fd, 8) == 0))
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
        if (::poll(p, 2, -1) <= 0)
            return;
        for (int i = 0; i < 2; ++i)
            if (p[i].revents != 0) {
                const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                if (n <= 0 || ::write(p[1 - i].fd, buf, static_cast<size_t>(n)) != n)
                    return;
            }
    }
}

// A server that closes the first `drops` connections it accepts, as a resetting one does,
// and puts each later one through to the real display `real`.
class CResettingServer
{
public:
    CResettingServer(int real, int drops) : m_Real(real), m_Drops(drops)
    {
        m_Listener = TakeDisplay(m_Number, true);
        if (m_Listener >= 0 && ::pipe2(m_Stop, O_CLOEXEC) == 0)
            m_Thread = std::thread([this] { Serve(); });
    }
    ~CResettingServer()
    {
        if (m_Thread.joinable()) {
            const char c = 0;
            (void)!::write(m_Stop[1], &c, 1);
            m_Thread.join();
            ::close(m_Stop[0]);
            ::close(m_Stop[1]);
        }
        if (m_Listener >= 0)
            ::close(m_Listener);
    }
    bool Up() const { return m_Thread.joinable(); }
    std::string Display() const { return ":" + std::to_string(m_Number); }
    int Number() const { return m_Number; }

    std::atomic<int> m_Dropped{0}, m_Served{0};

private:
    void Serve()
    {
        for (;;) {
            pollfd p[2] = {{m_Listener, POLLIN, 0}, {m_Stop[0], POLLIN, 0}};
            if (::poll(p, 2, -1) <= 0 || p[1].revents != 0)
                return;
            const int client = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // Only this process's probe is counted: a client of a parallel test whose X
            // server could not take the name (an Xvfb starting on this number finds the
            // abstract socket held) comes here too.
            ucred peer{};
            socklen_t peerLen = sizeof peer;
            if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &peerLen) != 0 || peer.pid != ::getpid()) {
                ::close(client);
                continue;
            }
            if (m_Dropped < m_Drops) {
                ++m_Dropped;
                ::close(client);
                continue;
            }
            const int x = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            socklen_t len = 0;
            const sockaddr_un a = XAddress(m_Real, len);
            if (::connect(x, reinterpret_cast<const sockaddr*>(&a), len) == 0) {
                ++m_Served;
                Relay(client, x);
            }
            ::close(x);
            ::close(client);
        }
    }

    int m_Real, m_Drops, m_Number = 0, m_Listener = -1;
    int m_Stop[2] = {-1, -1};
    std::thread m_Thread;
};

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

// An X server with access control (xvfb-run's, a desktop's) asks every client for the cookie
// of the display the client named, and the stand-in's number has none in the user's
// authority file. For as long as it lives, this gives the probe a copy of that file with the
// real display's cookies also under the stand-in's number.
class CCookieFor
{
public:
    CCookieFor(int real, int number) : m_Old(std::getenv("XAUTHORITY") ? std::getenv("XAUTHORITY") : "")
    {
        const char* from = XauFileName();
        FILE* in = from != nullptr ? std::fopen(from, "rb") : nullptr;
        if (in == nullptr)
            return;  // no file: the server asks for nothing the probe could give
        char path[] = "/tmp/tavr-xauth.XXXXXX";
        const int fd = ::mkstemp(path);
        FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (out != nullptr) {
            m_Path = path;
            const std::string realNumber = std::to_string(real), newNumber = std::to_string(number);
            while (Xauth* a = XauReadAuth(in)) {
                XauWriteAuth(out, a);
                if (std::string(a->number, a->number_length) == realNumber) {
                    Xauth copy = *a;
                    copy.number = const_cast<char*>(newNumber.c_str());
                    copy.number_length = static_cast<unsigned short>(newNumber.size());
                    XauWriteAuth(out, &copy);
                }
                XauDisposeAuth(a);
            }
            std::fclose(out);
            ::setenv("XAUTHORITY", m_Path.c_str(), 1);
        } else if (fd >= 0) {
            ::close(fd);
        }
        std::fclose(in);
    }
    ~CCookieFor()
    {
        if (m_Path.empty())
            return;
        if (m_Old.empty())
            ::unsetenv("XAUTHORITY");
        else
            ::setenv("XAUTHORITY", m_Old.c_str(), 1);
        ::unlink(m_Path.c_str());
    }
    CCookieFor(const CCookieFor&) = delete;
    CCookieFor& operator=(const CCookieFor&) = delete;

private:
    std::string m_Old, m_Path;
};

int RealDisplay()
{
    return std::getenv("WAYLAND_DISPLAY") != nullptr ? -1 : LocalDisplayNumber(std::getenv("DISPLAY"));
}

}  // namespace

TEST(DisplayProbe, AServerResettingIsWaitedForAndOneThatNeverAnswersIsRefused)
{
    const int real = RealDisplay();
    if (real < 0)
        GTEST_SKIP() << "no X display of this machine's own";
    {
        CResettingServer resetting(real, 1);
        ASSERT_TRUE(resetting.Up());
        const CCookieFor cookie(real, resetting.Number());
        const DisplayEnv env(resetting.Display());
        const CDisplayProbe probe;
        EXPECT_EQ(probe.Refusal("Zandor", true), "") << "a server that reset is there again";
        EXPECT_EQ(resetting.m_Dropped, 1);
        EXPECT_EQ(resetting.m_Served, 1);
    }
    {
        // Its socket listens for good but every connection is closed: tried for the whole
        // wait, then refused.
        CResettingServer broken(real, 1 << 30);
        ASSERT_TRUE(broken.Up());
        const CCookieFor cookie(real, broken.Number());
        const DisplayEnv env(broken.Display());
        const CDisplayProbe probe;
        EXPECT_NE(probe.Refusal("Zandor", true).find("does not answer"), std::string::npos);
        EXPECT_EQ(broken.m_Dropped, CDisplayProbe::s_ResetWaitMs / CDisplayProbe::s_ResetStepMs + 1);
        EXPECT_EQ(broken.m_Served, 0);
    }
}

TEST(DisplayProbe, ADisplayWhereNothingListensIsRefused)
{
    // The name is held, bound but not listening, so that no one else listens there meanwhile.
    int number = 0;
    const int held = TakeDisplay(number, false);
    ASSERT_GE(held, 0);
    const DisplayEnv env(":" + std::to_string(number));
    const CDisplayProbe probe;
    EXPECT_NE(probe.Refusal("Zandor", false).find("не отвечает"), std::string::npos) << probe.Refusal("Zandor", false);
    EXPECT_NE(probe.Refusal("Zandor", true).find("does not answer"), std::string::npos);
    ::close(held);
}
