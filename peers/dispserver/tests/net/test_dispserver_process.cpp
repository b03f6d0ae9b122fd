// dispserver started as a person starts it (a scenario file, its printed ports), reached on
// 127.0.0.1 and on ::1: a console logs in, the control channel raises a dispatcher call on a
// lift, and the lift's state scan names the state in the server's language from the string
// tables ("Вызов диспетчера", or "Dispatcher call" with -e), never a placeholder, and the
// call's event reads in that language too. The messages expected are written out byte by
// byte from the message layout.
#include "support/DispTestSupport.h"

#include "support/PeerProcess.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

using namespace disptest;

namespace {

using Bytes = std::vector<unsigned char>;

in6_addr Loopback(const std::string& text)
{
    in6_addr a{};
    ::inet_pton(AF_INET6, text == "127.0.0.1" ? "::ffff:127.0.0.1" : text.c_str(), &a);
    return a;
}

// One control command to [::1]:port; its answer.
std::string Control(int port, const std::string& command)
{
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_addr = in6addr_loopback;
    sa.sin6_port = htons(static_cast<uint16_t>(port));
    ::sendto(fd, command.data(), command.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[512];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    ::close(fd);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The text field: a count byte, then UTF-16 code units low byte first.
Bytes Text(const std::u16string& s)
{
    Bytes b{static_cast<unsigned char>(s.size())};
    for (char16_t c : s) {
        b.push_back(static_cast<unsigned char>(c & 0xFF));
        b.push_back(static_cast<unsigned char>(c >> 8));
    }
    return b;
}

struct Case
{
    std::string address;
    bool english;
};

class DispServerProcess : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        const std::string scenario = m_Home.Path() + "/demo.scn";
        tavrtest::WriteFile(scenario, "user login=disp password=secret\n"
                                      "gen teams=1 rooms=1 streets=1 houses=1 lifts=2\n");
        std::vector<std::string> args = {"-s", scenario};
        if (GetParam().english)
            args.push_back("-e");
        m_Peer = std::make_unique<tavrtest::PeerProcess>(TAVR_BINARY_DIR "/peers/dispserver/dispserver", args);
        const std::string line = m_Peer->ReadLineWith("dispserver ");
        ASSERT_FALSE(line.empty()) << m_Peer->ErrorText();
        m_Port = tavrtest::PeerProcess::Field(line, "port");
        m_Control = tavrtest::PeerProcess::Field(line, "control");
        m_Data = tavrtest::PeerProcess::Field(line, "data");
        ASSERT_GT(m_Data, 0);
        ASSERT_GT(m_Port, 0);
        ASSERT_GT(m_Control, 0);
    }

    tavrtest::ScopedHome m_Home;
    std::unique_ptr<tavrtest::PeerProcess> m_Peer;
    int m_Port = 0, m_Control = 0, m_Data = 0;
};

INSTANTIATE_TEST_SUITE_P(Loopback, DispServerProcess,
                         ::testing::Values(Case{"127.0.0.1", false}, Case{"::1", false}, Case{"127.0.0.1", true},
                                           Case{"::1", true}),
                         [](const auto& info) {
                             return std::string(info.param.address == "::1" ? "IPv6" : "IPv4") +
                                    (info.param.english ? "English" : "Russian");
                         });

TEST_P(DispServerProcess, TheStateScanNamesTheStateFromTheStringTables)
{
    BasePoolThread pool("console");
    TestReceiver receiver(&pool);
    receiver.m_BindAddr = Loopback(GetParam().address);
    TestSession session(&pool, Loopback(GetParam().address), m_Port, 2);
    session.m_Receiver = &receiver;
    receiver.m_Session = &session;
    session.Login(L"disp", L"secret");
    session.GenIDConnect();
    receiver.Start();
    session.Start();
    int lifts = 0, flags = 0, bias = 0, count = 0, list[23] = {};
    unsigned crc = 0;
    session.GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    EXPECT_EQ(lifts, 2) << "logged in";

    // The data channel (structure transfers) listens on the same address.
    {
        const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_addr = Loopback(GetParam().address);
        sa.sin6_port = htons(static_cast<uint16_t>(m_Data));
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0) << "data port " << m_Data;
        ::close(fd);
    }

    ASSERT_EQ(Control(m_Control, "alarm lift=1001 icon=1"), "OK");
    // OpenScanState (13) and GetNextState (14) of lift 1001.
    for (const Bytes& wire : {Bytes{0x07, 0x00, 0x0D, 0xE9, 0x03, 0x00, 0x00}, Bytes{0x07, 0x00, 0x0E, 0xE9, 0x03, 0x00, 0x00}}) {
        CMesDisp m;
        ASSERT_TRUE(m.Assign(wire.data(), static_cast<int>(wire.size())));
        session.SendMes(m);
    }
    // NextState (15): lift 1001, end flag 1 (the only state), bit 10, group 0, the name.
    Bytes expected = {0x00, 0x00, 0x0F, 0xE9, 0x03, 0x00, 0x00, 0x01, 0x0A, 0x00};
    const Bytes name = Text(GetParam().english ? u"Dispatcher call" : u"Вызов диспетчера");
    expected.insert(expected.end(), name.begin(), name.end());
    expected[0] = static_cast<unsigned char>(expected.size());
    // The first message of the type that the session has received, once it has come.
    auto received = [&](int type, CMesDisp& out) {
        return WaitUntil([&] {
            std::lock_guard lk(session.m_Mutex);
            for (CPackDisp p : session.m_Data) {
                CMesDisp m;
                p.BegGet();
                while (p.GetMes(m))
                    if (m.TypMes() == type) {
                        out = m;
                        return true;
                    }
            }
            return false;
        });
    };
    CMesDisp next;
    ASSERT_TRUE(received(15, next)) << m_Peer->ErrorText();
    EXPECT_EQ(Bytes(next.Data(), next.Data() + next.Len()), expected);

    // The call's event, pushed to the console, in the server's language too.
    CMesDisp call;
    ASSERT_TRUE(received(7, call));
    int record = 0, lift = 0, eventFlags = 0, extra = 0, icon = 0, num = 0, tbl = 0, key = 0;
    unsigned long long cod = 0;
    DBTime time;
    CSostDev state;
    DBString event;
    ASSERT_TRUE(call.Parse_Event(record, cod, lift, time, eventFlags, extra, icon, num, tbl, key, state, event));
    EXPECT_EQ(event.ToStr().rfind(GetParam().english ? "Call from the cabin - " : "Вызов из кабины - ", 0), 0u)
        << event.ToStr();
    session.Stop();
    receiver.Stop();
    pool.Stop();

    const int status = m_Peer->Stop(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
