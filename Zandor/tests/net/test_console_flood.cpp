// A flood of oversized and garbage datagrams at the console's two ports (the server
// session's and the utility relay's) while the server pushes an event: the receiving
// threads keep receiving, nobody is put in front of a box, the event reaches the pump, and
// the error log holds one line per kind of fault instead of one per datagram; and a flood of
// strangers from thousands of senders costs a bounded number of lines.
#include "DispServer.h"

#include "ZandorPaths.h"
#include "connect/ConnectRules.h"
#include "frame/EventPump.h"
#include "frame/FrameHostCore.h"
#include "session/ConsoleCore.h"
#include "session/ConsoleRelay.h"
#include "support/ZandorTestSupport.h"
#include "test_session_support.h"

#include "base/Utils.h"
#include "support/LoopbackSocket.h"
#include "support/TestHome.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using sessiontest::WaitFor;

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct NoEvents : IConsoleEvents
{
    std::atomic<int> clr{0};
    void PostClrConnect(int) override { ++clr; }
    void PostRedraw() override {}
    void PostProgress(void*, long long) override {}
};

// Sends datagrams to one local port from one socket of its own.
class Flooder
{
public:
    explicit Flooder(int port) : m_Fd(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        m_To.sin6_family = AF_INET6;
        m_To.sin6_addr = in6addr_loopback;
        m_To.sin6_port = htons(static_cast<uint16_t>(port));
    }
    ~Flooder() { ::close(m_Fd); }
    void Send(const std::vector<unsigned char>& bytes)
    {
        ::sendto(m_Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&m_To), sizeof(m_To));
    }

private:
    int m_Fd;
    sockaddr_in6 m_To{};
};

// The console logged in to a stand-in server, its utility relay started.
class ConsoleFlood : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(server.Execute("user login=disp password=\"Pass-12\"").substr(0, 2), "OK");
        ASSERT_EQ(server.Execute("gen teams=1 rooms=1 streets=2 houses=4 lifts=20").rfind("OK lifts=20", 0), 0u);
        server.Start();

        const char* argv[] = {"/opt/Zandor"};
        zc.Start(1, argv, "C.UTF-8");
        CServerCFG* e = zc.Connects->AddServer();
        e->Name = L"Main";
        e->TypServer = typServerDisp;
        e->PortServ = server.BoundPort();
        e->PortData = server.DataPort();
        e->IPorDNS.push_back(DBString(L"::1"));
        ASSERT_TRUE(e->ConvertToIP());
        core = std::make_unique<CConsoleCore>(zc, &events);
        CModelHost::Set(core.get());
        core->SetConnectRequest(ConnectPageRules::BuildRequest(*e, 0, L"disp", L"Pass-12"));
        relay = std::make_unique<CConsoleRelay>(zc, *core);
        relay->SetPost([](std::function<void()>) {});
        ASSERT_TRUE(relay->Start());
        core->SetRelay(relay.get());
        ASSERT_TRUE(core->Connect(nullptr));
    }
    void TearDown() override { Stop(); }
    // Ends the console and the server; the error log has every line written then.
    void Stop()
    {
        if (relay)
            relay->Stop();
        if (core) {
            core->SetRelay(nullptr);
            core->Exit();
            core.reset();
        }
        relay.reset();
        CModelHost::Set(nullptr);
        server.Stop();
        if (zc.BadLog)
            zc.BadLog->Close();
        zandortest::ResetStringTables();
    }

    // In the order they are made: the home with its keys, the server, the string tables
    // afresh, the console's core.
    struct Keys
    {
        Keys()
        {
            tavrtest::WriteTestKeys();
            ::unsetenv(CConsoleCore::s_PasswordEnv);
        }
    };
    struct Tables
    {
        Tables() { zandortest::ResetStringTables(); }
    };
    zandortest::TempHome home;
    Keys keys;
    CDispServer server;
    Tables tables;
    CZandorCore zc;
    NoEvents events;
    std::unique_ptr<CConsoleCore> core;
    std::unique_ptr<CConsoleRelay> relay;
};

}  // namespace

TEST_F(ConsoleFlood, OversizedAndGarbageDatagramsNeitherStopTheLinkNorOpenBoxes)
{
    CFrameHostCore frameHost(zc, *core, nullptr, [](int) {});
    CEventPump pump(frameHost);
    // What the connect brought in is pumped first.
    ASSERT_TRUE(WaitFor([&] { return server.CountReceived(CMesDisp::mesRefresh) > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pump.Tick();
    auto* lift = static_cast<CLift*>(core->Model()->m_team->FindLift(1003));
    ASSERT_NE(lift, nullptr);
    ASSERT_NE(lift->Icon(), 1);

    // Every box asked for from now on is recorded, whichever thread asks.
    TavrMessageBoxScript boxes;
    const int sessionPort = core->Receiver().BoundPort();
    const int relayPort = relay->Port();
    ASSERT_GT(sessionPort, 0);
    ASSERT_GT(relayPort, 0);
    std::atomic<bool> flooding{true};
    std::atomic<int> sent{0};
    std::thread flood([&] {
        Flooder toSession(sessionPort), toRelay(relayPort);
        std::mt19937 random(17);
        std::vector<unsigned char> oversized(600), garbage(40);
        while (flooding || sent < 4000)
        {
            for (auto& b : oversized)
                b = static_cast<unsigned char>(random());
            for (auto& b : garbage)
                b = static_cast<unsigned char>(random());
            toSession.Send(oversized);
            toRelay.Send(oversized);
            toSession.Send(garbage);
            toRelay.Send(garbage);
            ++sent;
        }
    });
    ASSERT_TRUE(WaitFor([&] { return sent > 500; }));

    // The server pushes a call in the middle of the flood: the pump shows it. (The wait is
    // on the lift's icon itself: the queue could hold a late record of the connect before
    // the call has come.)
    ASSERT_EQ(server.Execute("call lift=1003"), "OK");
    const bool shown = WaitFor([&] {
        pump.Tick();
        return lift->Icon() == 1;
    });
    flooding = false;
    flood.join();
    EXPECT_TRUE(shown);

    // Nobody was asked to look at a box, the link stands, and each fault is one line.
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(events.clr, 0);
    CServerSession* peer = server.FindSession(L"disp");
    ASSERT_NE(peer, nullptr);
    const int before = peer->m_Received;
    core->SessionObj().SendMes(CMesDisp());
    EXPECT_TRUE(WaitFor([&] { return peer->m_Received > before; }));
    EXPECT_TRUE(WaitFor([&] { return core->SessionObj().m_Loss == 0; }));
    const std::string logs = sessiontest::BadLogs(home.Path());
    // One text for both ports: the log's repeat filter keeps it to one line.
    EXPECT_EQ(Occurrences(logs, "a datagram longer than 524 bytes was dropped"), 1u);
    // One line for each port's receiver, and no line of the console's own besides.
    EXPECT_EQ(Occurrences(logs, "datagram from a peer without a link dropped: ::1|"), 2u);
}

// Strangers by the thousand at the session's port, from many IPv4 addresses and many IPv6
// ports, each sending a datagram no link takes and one too short for a packet: every
// dropped datagram is counted, a sender has at most one first line of each kind, the error
// log's lines stay within the drop filter's bound however many senders came, and an IPv4
// sender is named as IPv4.
TEST_F(ConsoleFlood, AFloodOfStrangersCostsABoundedNumberOfLines)
{
    CReceivRemoteDisp& receiver = core->Receiver();
    const int port = receiver.BoundPort();
    ASSERT_GT(port, 0);
    const std::vector<unsigned char> foreign(40, 0x5A), shortOne{1, 2, 3};
    const int foreignBefore = receiver.Foreign();
    const std::uint64_t droppedBefore = receiver.Drops().Total();
    std::uint64_t sent = 0;
    const auto sendFrom = [&](const tavrtest::SenderFamily& family) {
        const tavrtest::FamilySocket s(family, port);
        ASSERT_GT(s.Port(), 0) << family.from << ": " << std::strerror(errno);
        ASSERT_TRUE(s.Send(foreign));
        ASSERT_TRUE(s.Send(shortOne));
        sent += 2;
    };
    const int strangers4 = 3000, strangers6 = 300;
    std::vector<std::string> addresses;
    for (int i = 0; i < strangers4; ++i)
        addresses.push_back("127.0." + std::to_string(2 + i / 250) + "." + std::to_string(1 + i % 250));
    for (int i = 0; i < strangers4 + strangers6; ++i) {
        // IPv6 has one loopback address: its strangers are many ports of it.
        const bool six = i >= strangers4;
        sendFrom(six ? tavrtest::SenderFamily{"IPv6", "::1", "::1", L"::1"}
                     : tavrtest::SenderFamily{"IPv4", addresses[i].c_str(), "127.0.0.1", L""});
        // The socket's buffer holds a round at a time.
        if (i % 100 == 99) {
            ASSERT_TRUE(WaitFor([&] { return receiver.Drops().Total() - droppedBefore >= sent; }));
        }
    }
    ASSERT_TRUE(WaitFor([&] { return receiver.Drops().Total() - droppedBefore >= sent; }));
    EXPECT_EQ(receiver.Foreign() - foreignBefore, strangers4 + strangers6);
    Stop();

    const std::string logs = sessiontest::BadLogs(home.Path());
    std::istringstream in(logs);
    size_t lines = 0, foreignLines = 0, shortLines = 0;
    std::map<std::string, std::map<std::string, int>> firsts;  // of each sender, by kind
    for (std::string line; std::getline(in, line);) {
        if (line.find("atagram") == std::string::npos)  // "Datagram ..." as well as "... datagram ..."
            continue;
        ++lines;
        EXPECT_EQ(line.find("::ffff:"), std::string::npos) << line;
        EXPECT_EQ(line.find("not from the server"), std::string::npos) << line;
        EXPECT_NE(line.back(), ' ') << line;
        for (const char* kind : {"without a link dropped: ", "too short for a packet"}) {
            const size_t at = line.find(kind);
            if (at == std::string::npos)
                continue;
            const bool isForeign = kind[0] == 'w';
            (isForeign ? foreignLines : shortLines)++;
            // The sender: "... dropped: 127.0.2.5|47233" or "... from 127.0.2.5|47233 too short".
            const size_t from = isForeign ? at + std::strlen(kind) : line.rfind(" from ", at) + 6;
            const std::string who = line.substr(from, line.find('|', from) - from);
            EXPECT_EQ(++firsts[who][kind], 1) << line;
        }
    }
    EXPECT_GT(foreignLines, 0u);
    EXPECT_GT(shortLines, 0u);
    EXPECT_EQ(firsts.count("127.0.2.1"), 1u);  // the first stranger, named as IPv4
    EXPECT_EQ(firsts.count("::1"), 1u) << logs.substr(0, 4000);
    // A first line of each kind for each sender the filter holds and one for the rest of
    // each kind, the summaries of them and the lines of the link itself: nowhere near the
    // 6,600 datagrams.
    EXPECT_LE(lines, 2 * (CInputDrops::s_MaxHosts + 2) + 20) << logs.substr(0, 4000);
}
