// The Disp receiving end on loopback: binding, dispatch by length, stopping, the receive
// loop's handling of signals and oversized datagrams, and the lines of what it drops.

#include "support/DispTestSupport.h"
#include "support/LoopbackSocket.h"

#include "base/DBTime.h"
#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <csignal>
#include <memory>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace disptest;

namespace {

// A plain UDP socket on ::1 that sends test datagrams.
struct Sender
{
    Sender() { m_Socket = ::socket(AF_INET6, SOCK_DGRAM, 0); }
    ~Sender() { ::close(m_Socket); }
    void SendTo(int port, size_t length)
    {
        std::vector<unsigned char> data(length, 0x11);
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        to.sin6_addr = in6addr_loopback;
        to.sin6_port = htons(static_cast<uint16_t>(port));
        ASSERT_EQ(::sendto(m_Socket, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)),
                  static_cast<ssize_t>(length));
    }
    int m_Socket;
};

class DispReceivTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_Receiver.Stop();
        m_Pool.Stop();
    }
    BasePoolThread m_Pool{"test"};
    TestReceiver m_Receiver{&m_Pool};
};

TEST_F(DispReceivTest, PortZeroBindsAPortChosenBySystem)
{
    m_Receiver.Start();
    EXPECT_GT(m_Receiver.BoundPort(), 0);
    EXPECT_TRUE(m_Receiver.IsRunning());
}

TEST_F(DispReceivTest, PortInUseIsReportedAndThrown)
{
    m_Receiver.Start();
    TestReceiver second(&m_Pool);
    second.m_Port = m_Receiver.BoundPort();
    try {
        second.Start();
        FAIL() << "no error";
    } catch (const ErrorXML& e) {
        EXPECT_EQ(e.m_Code, EADDRINUSE);
        EXPECT_TRUE(e.m_Text.empty());
    }
    ASSERT_EQ(second.Bad().size(), 1u);
    EXPECT_EQ(second.Bad()[0], L"CReceivDisp::Bind(): bind() " + std::to_wstring(EADDRINUSE));
    EXPECT_FALSE(second.IsRunning());
}

TEST_F(DispReceivTest, LargeBuffersAreReportedInOrder)
{
    TestReceiver large(&m_Pool, true);
    large.Start();
    auto bad = large.Bad();
    large.Stop();
    ASSERT_EQ(bad.size(), 4u);
    const wchar_t* prefixes[] = {L"CReceivUser::Bind(): SO_RCVBUF ", L"CReceivUser::Bind(): SO_SNDBUF ",
                                 L"CReceivUser::Bind(): SO_RCVBUF ", L"CReceivUser::Bind(): SO_SNDBUF "};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bad[i].rfind(prefixes[i], 0), 0u) << i;
}

TEST_F(DispReceivTest, OnlyDatagramsOfSixBytesOrMoreReachASession)
{
    m_Receiver.Start();
    Sender s;
    s.SendTo(m_Receiver.BoundPort(), 5);
    s.SendTo(m_Receiver.BoundPort(), 6);
    // The receive thread logs a datagram before it looks up its session: both are waited for.
    ASSERT_TRUE(WaitUntil([&] { return m_Receiver.Lengths().size() == 2 && m_Receiver.m_Lookups == 1; }));
    EXPECT_EQ(m_Receiver.Lengths(), (std::vector<int>{5, 6}));
    EXPECT_EQ(m_Receiver.m_Lookups, 1);
}

TEST_F(DispReceivTest, TruncatedDatagramIsReportedAndDropped)
{
    m_Receiver.Start();
    Sender s;
    s.SendTo(m_Receiver.BoundPort(), 600);
    s.SendTo(m_Receiver.BoundPort(), 524);
    // The one that fitted is logged, looked up, counted and told, in that order: its line is
    // waited for.
    ASSERT_TRUE(WaitUntil([&] { return m_Receiver.Lengths().size() == 1 && m_Receiver.Bad().size() >= 2; }));
    EXPECT_EQ(m_Receiver.Lengths(), std::vector<int>{524});
    EXPECT_EQ(m_Receiver.m_Lookups, 1);
    // Anyone can send these: a plain line, never an error report (a program may show
    // those in a box). The datagram that fitted has no session here: dropped as well.
    ASSERT_EQ(m_Receiver.Bad().size(), 2u);
    EXPECT_EQ(m_Receiver.Bad()[0], L"CReceivDisp::WinSockProc recvfrom(): a datagram longer than 524 bytes was dropped");
    EXPECT_EQ(m_Receiver.m_Errors, 0);
    EXPECT_EQ(m_Receiver.Drops().Count(CInputDrops::dropLong), 1u);
    EXPECT_EQ(m_Receiver.Drops().Count(CInputDrops::dropForeign), 1u);
}

void NoOp(int) {}

TEST_F(DispReceivTest, StraySignalDoesNotEndReceiving)
{
    struct sigaction sa{}, old{};
    sa.sa_handler = NoOp;
    sa.sa_flags = 0;  // no SA_RESTART: the waiting receive is interrupted
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old), 0);
    m_Receiver.Start();
    Sender s;
    s.SendTo(m_Receiver.BoundPort(), 8);
    ASSERT_TRUE(WaitUntil([&] { return m_Receiver.m_HaveThread.load(); }));
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(30ms);
        ::pthread_kill(m_Receiver.m_Thread, SIGUSR1);
    }
    std::this_thread::sleep_for(30ms);
    EXPECT_TRUE(m_Receiver.IsRunning());
    s.SendTo(m_Receiver.BoundPort(), 9);
    EXPECT_TRUE(WaitUntil([&] { return m_Receiver.Lengths().size() == 2; }, 5s));
    m_Receiver.Stop();
    ::sigaction(SIGUSR1, &old, nullptr);
}

TEST_F(DispReceivTest, StopWhileWaitingEndsTheProcedureAndStartBindsAnew)
{
    m_Receiver.Start();
    std::this_thread::sleep_for(20ms);
    m_Receiver.Stop();
    EXPECT_FALSE(m_Receiver.IsRunning());
    m_Receiver.Start();
    Sender s;
    s.SendTo(m_Receiver.BoundPort(), 7);
    EXPECT_TRUE(WaitUntil([&] { return m_Receiver.Lengths().size() == 1; }));
}

// Numbered packets that wait on the socket together: every ident is acknowledged exactly
// once. A receiver that answers bursts together puts at most fourteen in one
// acknowledgement and sends the last as soon as nothing more waits, also the idents of a
// link the peer opens again in the middle of the burst; one that does not answers each
// packet alone. A packet that arrives alone is acknowledged at once.
TEST_F(DispReceivTest, BurstIsAcknowledgedEveryIdentOnce)
{
    struct Case
    {
        const char* name;
        bool together;
        int reopenAt;  // position of the packet that opens the link again (ident 1), or 0
    };
    const Case cases[] = {
        {"held together", true, 0},
        {"link opened again after twenty", true, 21},
        {"one by one", false, 0},
    };
    const int burst = 41;
    const unsigned char key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReceiver receiver(&m_Pool);
        receiver.m_Together = c.together;
        receiver.Start();
        Sender s;
        sockaddr_in6 from{};
        from.sin6_family = AF_INET6;
        from.sin6_addr = in6addr_loopback;
        ASSERT_EQ(::bind(s.m_Socket, reinterpret_cast<sockaddr*>(&from), sizeof(from)), 0);
        socklen_t fromLen = sizeof(from);
        ASSERT_EQ(::getsockname(s.m_Socket, reinterpret_cast<sockaddr*>(&from), &fromLen), 0);
        // The session is the sender's, as a receiver's lookup finds it.
        TestSession session(&m_Pool, LocalHostIPv6(), ntohs(from.sin6_port));
        session.UseKey(key);
        receiver.m_Session = &session;

        auto numbered = [&](int ident, bool open) {
            CMesDisp m;
            if (open) {
                const unsigned values[1] = {1};
                m.Create_OpenLinkEx(1, values, 1, 2);
            } else {
                CSostDev sost;
                m.Create_Event(0, static_cast<unsigned long long>(ident), 5, DBTime(2026, 1, 1, 10, 0, 0), 0, 0, 1, 2,
                               3, 4, sost, L"x");
            }
            CPackDisp p(m);
            p.SetIdent(ident);
            return session.Datagram(p);
        };
        auto send = [&](const std::vector<unsigned char>& d) {
            sockaddr_in6 to{};
            to.sin6_family = AF_INET6;
            to.sin6_addr = in6addr_loopback;
            to.sin6_port = htons(static_cast<uint16_t>(receiver.BoundPort()));
            ASSERT_EQ(::sendto(s.m_Socket, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)),
                      static_cast<ssize_t>(d.size()));
        };
        std::vector<int> expected;
        {
            // The receiving thread waits in the first packet's handling while the rest arrive.
            std::unique_lock hold(session.m_Mutex);
            send(numbered(1, false));
            expected.push_back(1);
            ASSERT_TRUE(WaitUntil([&] { return receiver.Lengths().size() == 1; }));
            int ident = 1;
            for (int i = 2; i <= burst; ++i) {
                const bool open = i == c.reopenAt;
                ident = open ? 1 : ident + 1;
                send(numbered(ident, open));
                expected.push_back(ident);
            }
        }
        ASSERT_TRUE(WaitUntil([&] { return session.DataCount() == static_cast<size_t>(burst); }));
        std::vector<int> acked;
        ASSERT_TRUE(WaitUntil([&] {
            acked.clear();
            for (const CPackDisp& a : session.Sent())
                for (int r : Replies(a))
                    acked.push_back(r);
            return acked.size() >= expected.size();
        }));
        std::sort(acked.begin(), acked.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(acked, expected);
        const auto sent = session.Sent();
        for (const CPackDisp& a : sent)
            EXPECT_LE(Replies(a).size(), static_cast<size_t>(c.together ? CReceivDisp::s_HeldReplies : 1));
        if (c.together) {
            EXPECT_LT(sent.size(), static_cast<size_t>(burst) / 2) << "acknowledged one by one";
        }

        send(numbered(100, false));
        ASSERT_TRUE(session.WaitSent(sent.size() + 1));
        EXPECT_EQ(Replies(session.Sent().back()), std::vector<int>{100});
        receiver.Stop();
    }
}

// The line names the peer as a person reads its address: an IPv4 one as IPv4.
TEST_F(DispReceivTest, FailedSendIsReportedWithLengthAndPeer)
{
    m_Receiver.m_BindAddr = in6addr_any;  // both families
    m_Receiver.Start();
    const struct
    {
        in6_addr to;
        const wchar_t* shown;
    } rows[] = {{LocalHostIPv6(), L" ::1|9 "}, {IP6FromStr("127.0.0.1"), L" 127.0.0.1|9 "}};
    std::vector<unsigned char> big(70000, 0);
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(m_Receiver.Send(big.data(), static_cast<int>(big.size()), rows[i].to, 9), -1);
        ASSERT_EQ(m_Receiver.Bad().size(), i + 1);
        EXPECT_EQ(m_Receiver.Bad()[i], L"CReceivDisp::Send sendto() aLen=70000, IP:Port=" + std::wstring(rows[i].shown) +
                                           L" " + std::to_wstring(EMSGSIZE));
    }
}

// Refused datagrams of every kind from an IPv4 sender and an IPv6 one: each line names its
// sender as a person reads the address, never as an IPv4-mapped one; what each run dropped
// after its first lines is told once the sender has been quiet for a minute (at the next
// datagram, whoever sends it), and what came after that when the receiver stops, one line
// per sender each time.
TEST(DispReceivDrops, DropLinesNameTheirSenderAndTheRestIsToldWhenQuietAndAtStop)
{
    const bool english = g_StringENU;
    if (LoadStringFromResourceENU(43952).rfind(L"ENU", 0) == 0)
        TAVRLibENU_rc();
    g_StringENU = true;
    struct RestoreLanguage
    {
        bool was;
        ~RestoreLanguage() { g_StringENU = was; }
    } restore{english};

    const auto& rows = tavrtest::kSenderFamilies;
    // The receiving thread reads the hand clock, and so does the receiver when it stops.
    std::atomic<std::int64_t> now{1700000000};
    BasePoolThread pool("dispdrops");
    TestReceiver recv(&pool);
    recv.m_BindAddr = in6addr_any;  // both families
    recv.Drops().Filter().SetClock([&] { return now.load(); });
    recv.Start();
    struct StopAtEnd
    {
        TestReceiver& r;
        BasePoolThread& p;
        ~StopAtEnd()
        {
            r.Stop();
            p.Stop();
        }
    } stopAtEnd{recv, pool};

    std::uint64_t sent = 0;
    const auto send = [&](const tavrtest::FamilySocket& s, const std::vector<unsigned char>& bytes) {
        ASSERT_TRUE(s.Send(bytes)) << std::strerror(errno);
        ++sent;
    };
    const std::vector<unsigned char> none, shortOne(3, 0x01), stranger(40, 0x33), longOne(600, 0x44);
    const auto flood = [&](const tavrtest::FamilySocket& s) {
        for (const auto* bytes : {&none, &none, &shortOne, &shortOne, &shortOne, &stranger, &stranger, &longOne})
            send(s, *bytes);
    };
    const auto summaries = [&](const std::wstring& head, const std::wstring& tail) {
        int n = 0;
        for (const std::wstring& line : recv.Bad())
            n += line.rfind(head, 0) == 0 && line.ends_with(tail);
        return n;
    };
    // The time as the summary writes it.
    const auto at = [](std::int64_t t) {
        DBString s = DBTime(static_cast<std::time_t>(t)).DatTimString();
        while (!s.empty() && s.back() == L' ')
            s.pop_back();
        return std::wstring(s);
    };

    std::vector<std::unique_ptr<tavrtest::FamilySocket>> sockets;
    for (const auto& r : rows) {
        sockets.push_back(std::make_unique<tavrtest::FamilySocket>(r, recv.BoundPort()));
        ASSERT_GT(sockets.back()->Port(), 0) << r.name << ": " << std::strerror(errno);
        flood(*sockets.back());
    }
    ASSERT_TRUE(WaitUntil([&] { return recv.Drops().Total() >= sent; }));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::wstring who =
            L" " + std::wstring(rows[i].shown) + L"|" + std::to_wstring(sockets[i]->Port()) + L" ";
        const std::vector<std::wstring> bad = recv.Bad();
        const std::wstring ending = who.substr(0, who.size() - 1);  // a line ends in its sender
        EXPECT_EQ(std::count(bad.begin(), bad.end(), L"CReceivDisp::WinSockProc: empty datagram dropped:" + ending),
                  1);
        EXPECT_EQ(std::count(bad.begin(), bad.end(),
                             L"CReceivDisp::WinSockProc: datagram of 3 bytes from" + who +
                                 L"too short for a packet, dropped 01 01 01"),
                  1);
        EXPECT_EQ(std::count(bad.begin(), bad.end(),
                             L"CReceivDisp::WinSockProc: datagram from a peer without a link dropped:" + ending),
                  1);
    }
    for (const std::wstring& line : recv.Bad())
        EXPECT_EQ(line.find(L"::ffff:"), std::wstring::npos) << line;
    EXPECT_EQ(summaries(L"", L")"), 0);  // the runs go on, for all it knows

    // A minute later a third sender's datagram makes the receiver look: both runs are told.
    const std::int64_t start = now;
    now += CInputDrops::s_QuietSeconds;
    const tavrtest::FamilySocket third({"third", "127.0.0.3", "127.0.0.1", L"127.0.0.3"}, recv.BoundPort());
    send(third, none);
    const std::wstring rest = L" (from a sender not listened to: 1, empty: 1, too short: 2)";
    for (const auto& r : rows)
        ASSERT_TRUE(WaitUntil([&] {
            return summaries(L"4 more datagrams dropped from " + std::wstring(r.shown) + L" since " + at(start),
                             rest) == 1;
        })) << r.name;

    // What they drop after that is told when the receiver stops, from its own first datagram.
    now += 5;
    for (const auto& s : sockets)
        flood(*s);
    ASSERT_TRUE(WaitUntil([&] { return recv.Drops().Total() >= sent; }));
    recv.Stop();
    for (const auto& r : rows)
        EXPECT_EQ(summaries(L"8 more datagrams dropped from " + std::wstring(r.shown) + L" since " + at(now),
                            L" (from a sender not listened to: 2, empty: 2, too long: 1, too short: 3)"),
                  1)
            << r.name;
    EXPECT_EQ(summaries(L"", L")"), 4);  // 127.0.0.3 dropped only the one it was told of
    EXPECT_EQ(recv.m_Errors, 0);
}

}  // namespace
